#pragma once

#include <QString>
#include <QWidget>

class CodeView;
class DmaChannelSettings;
class DmaControllerBox;

// The "DMA1" page: one channel of DMA1 set up for a USART transfer. The
// channel, its request and the buffer size reset the channel settings to what
// suits the request; every change of a setting rewrites the code.
class DmaPage : public QWidget {
    Q_OBJECT

public:
    explicit DmaPage(QWidget* parent = nullptr);

    // Fills the request choices of the chosen channel, resets the channel
    // settings for its request and writes its code.
    void setUpDmaPage();

    // "1".."7" and the caption of the selected request, as of the last set-up.
    const QString& dmaChannel() const { return m_dmaChannel; }
    const QString& dmaRequest() const { return m_dmaRequest; }

private:
    void connectControls();
    void fillDmaRequests();
    void readDmaRequest();
    void resetForUsartRequest();
    void genDmaCode();

    // The channel, a request or the buffer size changed: set everything up anew.
    void cbb35Change() { setUpDmaPage(); }
    // A channel setting changed: only rewrite the code.
    void cbb38Change() { genDmaCode(); }

    DmaControllerBox* m_controller = nullptr;
    DmaChannelSettings* m_settings = nullptr;
    CodeView* m_memo = nullptr;
    QString m_dmaChannel;
    QString m_dmaRequest;
};
