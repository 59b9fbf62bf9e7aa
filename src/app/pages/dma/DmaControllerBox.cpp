/*
 * Draws one DMA channel as a diagram: request buttons on the left, the channel list in the middle,
 * the memory buffer and its size on the right. The constructor creates the child widgets once at
 * fixed positions derived from the constants below. The wires and the frame are drawn separately
 * by setFlowToPeripheral(), which can be called again to turn the arrows round without touching
 * the children.
 */
#include "pages/dma/DmaControllerBox.h"

#include "dma/DmaRequests.h"
#include "widgets/TypedNumberBox.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>

namespace {

// Geometry of the drawing: the controller's frame round everything, inside it
// left to right the request panel, the channel and the memory.
constexpr int kHeadingTop = 26;
constexpr int kTop = 46;
constexpr int kRequestX = 8;
constexpr int kRequestWidth = 112;
constexpr int kRowHeight = 22;
// The extra 8 leaves 4 units above and below the buttons: seven slots, rb44 to rb50, give 7 * 22 +
// 8 = 162.
constexpr int kRequestHeight = DmaControllerBox::kRequestButtons * kRowHeight + 8;
constexpr int kGap = 16;
constexpr int kControllerX = kRequestX + kRequestWidth + kGap;
constexpr int kControllerWidth = 104;
constexpr int kMemoryX = kControllerX + kControllerWidth + kGap;
constexpr int kMemoryWidth = 124;
constexpr int kBufferPanelHeight = 70;
// Each column starts where the previous one ends plus the gap: the channel at 8 + 112 + 16 = 136,
// the memory at 136 + 104 + 16 = 256, and the total width is 256 + 124 + 8 = 388. Changing one
// width moves everything to its right.
constexpr int kWidth = kMemoryX + kMemoryWidth + 8;
constexpr int kHeight = 270;
const QRect kControllerFrame(2, 2, kWidth - 4, kHeight - 4);

// The wires meet the panels at the height of the first request button.
constexpr int kWireY = kTop + 4 + kRowHeight / 2;

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    named(label, name);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    return label;
}

} // namespace

DmaControllerBox::DmaControllerBox(QWidget* parent) : DiagramCanvas(parent) {
    setDesignSize(QSize(kWidth, kHeight));
    buildRequestPanel();
    buildController();
    buildMemorySide();
    setFlowToPeripheral(true);
    fitToText();
}

void DmaControllerBox::buildRequestPanel() {
    m_peripheralLabel =
        addLabel(this, "lbl123", QStringLiteral("Источник"), {kRequestX, kHeadingTop, kRequestWidth, 18});

    m_requestPanel = new QFrame(this);
    m_requestPanel->setObjectName(QStringLiteral("pnl68"));
    m_requestPanel->setFrameShape(QFrame::StyledPanel);
    m_requestPanel->setFrameShadow(QFrame::Sunken);
    m_requestPanel->setGeometry(kRequestX, kTop, kRequestWidth, kRequestHeight);

    // The window design names the buttons rb44..rb50; the set-up gives them
    // the captions of the chosen channel.
    for (int slot = 0; slot < kRequestButtons; ++slot) {
        auto* button = new QRadioButton(m_requestPanel);
        button->setObjectName(QStringLiteral("rb%1").arg(44 + slot));
        button->setText(slot == 0 ? QStringLiteral("USART1_RX") : QStringLiteral("rb44"));
        // Coordinates are relative to the panel. The first button's centre lies 4 + 11 = 15 below
        // the panel's top, at 46 + 15 = 61 in the diagram, which is exactly kWireY.
        button->setGeometry(6, 4 + slot * kRowHeight, kRequestWidth - 10, kRowHeight);
        // Only the first slot starts checked and enabled; the others are placeholders until they
        // get captions.
        button->setChecked(slot == 0);
        button->setEnabled(slot == 0);
        m_requests[static_cast<std::size_t>(slot)] = button;
        // The set-up names the buttons after the chosen channel's requests.
        reserveText(button, longestRequest(button->fontMetrics()));
    }
}

// Finds the widest caption a button may get over all channels, so the space reserved does not
// depend on the chosen one. Widths are measured in the button's font because a text with more
// letters can still be narrower. The search starts from the caption for no request, so that one
// fits as well.
QString DmaControllerBox::longestRequest(const QFontMetrics& metrics) {
    QString longest = toQString(vornesk::dma::kNoRequest);
    for (int channel = 1; channel <= vornesk::dma::kDmaChannelCount; ++channel)
        for (const std::string_view request : vornesk::dma::DmaRequestsOf(channel))
            if (metrics.horizontalAdvance(toQString(request)) > metrics.horizontalAdvance(longest))
                longest = toQString(request);
    return longest;
}

void DmaControllerBox::buildController() {
    // This rectangle is not drawn; it only positions the channel list.
    const QRect box(kControllerX, kTop, kControllerWidth, kRequestHeight);
    addLabel(this, "lbl116", QStringLiteral("Контроллер DMA"),
             {kControllerFrame.left(), 6, kControllerFrame.width(), 18}, Qt::AlignCenter);

    m_channel = new QComboBox(this);
    m_channel->setObjectName(QStringLiteral("cbb35"));
    for (int channel = 1; channel <= 7; ++channel)
        m_channel->addItem(QStringLiteral("Канал %1").arg(channel));
    // Channels count from 1 and list indexes from 0, so index 3 is channel 4.
    m_channel->setCurrentIndex(3);
    // The wires run through the channel list: the channel carries the request.
    m_channel->setGeometry(box.left() + 10, kWireY - 12, box.width() - 20, 24);
}

void DmaControllerBox::buildMemorySide() {
    m_memoryLabel =
        addLabel(this, "lbl124", QStringLiteral("Приемник"), {kMemoryX, kHeadingTop, kMemoryWidth, 18});

    // The panel's own text is the buffer's name and size; "Память" names it.
    m_bufferPanel = new QLabel(QStringLiteral("BuffTxd[32]  "), this);
    m_bufferPanel->setObjectName(QStringLiteral("pnl67"));
    m_bufferPanel->setFrameShape(QFrame::StyledPanel);
    m_bufferPanel->setFrameShadow(QFrame::Raised);
    m_bufferPanel->setAlignment(Qt::AlignCenter);
    m_bufferPanel->setGeometry(kMemoryX, kTop, kMemoryWidth, kBufferPanelHeight);
    // The caption is a child of the panel, so its position is relative to the panel's corner and
    // it sits above the centred buffer text.
    addLabel(m_bufferPanel, "lbl121", QStringLiteral("Память"), {2, 4, kMemoryWidth - 4, 18},
             Qt::AlignCenter);

    const int sizeTop = kTop + kBufferPanelHeight + 8;
    addLabel(this, "lblDmaBufferSize", QStringLiteral("Размер буфера"),
             {kMemoryX, sizeTop, kMemoryWidth, 18});
    // What the user types is the size, letter for letter.
    QStringList sizes;
    // Doubling from 2 to 2048 gives eleven sizes, which fit within the twelve visible items set
    // below, so the list opens without scrolling.
    for (int size = 2; size <= 2048; size *= 2)
        sizes << QString::number(size);
    m_bufferSize = new TypedNumberBox(sizes, 4, this);
    m_bufferSize->setObjectName(QStringLiteral("cbb39"));
    m_bufferSize->setMaxVisibleItems(12);
    m_bufferSize->setGeometry(kMemoryX, sizeTop + 18, 90, 24);
    // The message gets the space left under the size box: sizeTop is 46 + 70 + 8 = 124, so it
    // starts at 170 and is 270 - 124 - 48 = 98 high, ending at 268, on the edge of the frame.
    m_bufferSize->createMessageLabel(this, "lblDmaBufferSizeError")
        ->setGeometry(kMemoryX, sizeTop + 46, kMemoryWidth, kHeight - sizeTop - 48);
}

void DmaControllerBox::setFlowToPeripheral(bool toPeripheral) {
    // The old wires must go first, or arrow heads of both directions would pile up. This also
    // removes the frame, so it is added again.
    clearDrawing();
    addDottedFrame(kControllerFrame);

    const int requestEdge = kRequestX + kRequestWidth;
    const int channelLeft = kControllerX + 10;
    const int channelRight = kControllerX + kControllerWidth - 10;
    addWire({requestEdge, kWireY, channelLeft, kWireY});
    addWire({channelRight, kWireY, kMemoryX, kWireY});

    // Arrow heads at the destination end of both wires.
    const auto arrowHead = [this](int x, int direction) {
        // The tip is at x, and both strokes run back from it by 6 across and 4 up or down. A
        // direction of 1 points right, -1 left: arrowHead(120, -1) draws from (120, 61) to (126,
        // 57) and (126, 65).
        addWire({x, kWireY, x - 6 * direction, kWireY - 4});
        addWire({x, kWireY, x - 6 * direction, kWireY + 4});
    };
    // Towards the peripheral the tips touch the request panel and the channel's right side;
    // towards memory they touch the channel's left side and the memory panel.
    if (toPeripheral) {
        arrowHead(requestEdge, -1);
        arrowHead(channelRight, -1);
    } else {
        arrowHead(channelLeft, 1);
        arrowHead(kMemoryX, 1);
    }
}
