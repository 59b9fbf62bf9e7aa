#pragma once

#include "dma/GenDmaCode.h"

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
    ~DmaPage() override;

    // Fills the request choices of the chosen channel, resets the channel
    // settings for its request and writes its code.
    void setUpDmaPage();

    // The channel, its request, the buffer size as typed and the channel settings.
    vornesk::dma::DmaSettings settings() const;
    // Shows the settings without running a handler, then writes the code once.
    void setSettings(const vornesk::dma::DmaSettings& settings);

    // "1".."7" and the caption of the selected request, as of the last set-up.
    const QString& dmaChannel() const { return m_dmaChannel; }
    const QString& dmaRequest() const { return m_dmaRequest; }

signals:
    // The user changed a control of the page.
    void settingsChanged();

private:
    void connectControls();
    void fillDmaRequests();
    void readDmaRequest();
    // The channel settings, and what a USART request fixes: which side is
    // source and destination, and the one direction it allows.
    void showChannelSettings(const vornesk::dma::DmaSettings& settings);
    void genDmaCode();

    DmaControllerBox* m_controller = nullptr;
    DmaChannelSettings* m_settings = nullptr;
    CodeView* m_memo = nullptr;
    QString m_dmaChannel;
    QString m_dmaRequest;
};
