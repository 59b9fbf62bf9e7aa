#pragma once

#include "widgets/DiagramCanvas.h"

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;
class TypedNumberBox;

// The drawn "Контроллер DMA": the requests of the chosen channel on the
// peripheral side, the channel list in the controller, and the memory buffer
// with its size on the other side. Wires run from the source to the
// destination and turn round with the direction.
class DmaControllerBox : public DiagramCanvas {
    Q_OBJECT

public:
    static constexpr int kRequestButtons = 7;

    explicit DmaControllerBox(QWidget* parent = nullptr);

    QRadioButton* requestButton(int slot) const { return m_requests[static_cast<std::size_t>(slot)]; }
    QComboBox* channelList() const { return m_channel; }
    TypedNumberBox* bufferSizeBox() const { return m_bufferSize; }
    QLabel* peripheralLabel() const { return m_peripheralLabel; }
    QLabel* memoryLabel() const { return m_memoryLabel; }
    QLabel* bufferPanel() const { return m_bufferPanel; }

    // Points the wires from memory to the peripheral (a transmit request) or
    // the other way round.
    void setFlowToPeripheral(bool toPeripheral);

private:
    void buildRequestPanel();
    void buildController();
    void buildMemorySide();
    // The widest caption a request button can get.
    static QString longestRequest(const QFontMetrics& metrics);

    std::array<QRadioButton*, kRequestButtons> m_requests{};
    QFrame* m_requestPanel = nullptr;
    QComboBox* m_channel = nullptr;
    TypedNumberBox* m_bufferSize = nullptr;
    QLabel* m_peripheralLabel = nullptr;
    QLabel* m_memoryLabel = nullptr;
    QLabel* m_bufferPanel = nullptr;
};
