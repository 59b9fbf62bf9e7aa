/*
 * Declares the widget that holds one DMA channel's settings as plain controls. A page fills it
 * through show() and then uses the accessors to read the controls or connect to their signals; the
 * widget itself keeps no copy of the settings.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace vornesk::dma {
// Declared only, since show() takes a reference; code that builds or reads the settings needs the
// full definition.
struct DmaSettings;
}

// The group boxes with the settings of one DMA channel: data sizes and
// pointer increments of both sides, direction, priority, circular mode and
// interrupts.
class DmaChannelSettings : public QWidget {
    Q_OBJECT

public:
    explicit DmaChannelSettings(QWidget* parent = nullptr);

    // The accessors lend the controls: Qt's parent chain owns them, so callers must not delete
    // them. They are non-null once the constructor has finished.
    QComboBox* peripheralSize() const { return m_peripheralSize; }
    QComboBox* memorySize() const { return m_memorySize; }
    QCheckBox* peripheralIncrement() const { return m_peripheralIncrement; }
    QCheckBox* memoryIncrement() const { return m_memoryIncrement; }
    QRadioButton* fromPeripheral() const { return m_fromPeripheral; }
    QRadioButton* fromMemory() const { return m_fromMemory; }
    QComboBox* priority() const { return m_priority; }
    QCheckBox* circular() const { return m_circular; }
    QCheckBox* halfTransfer() const { return m_halfTransfer; }
    QCheckBox* transferComplete() const { return m_transferComplete; }
    QCheckBox* transferError() const { return m_transferError; }

    // Shows the settings without signalling.
    void show(const vornesk::dma::DmaSettings& settings);

private:
    // size and increment are references to pointers, through which the builder fills the matching
    // members.
    QWidget* buildSideBox(const char* boxName, const QString& title, const char* labelName, QComboBox*& size,
                          const char* sizeName, QCheckBox*& increment, const char* incrementName);
    QWidget* buildDirectionBox();
    QWidget* buildPriorityBox();
    QWidget* buildCircularBox();
    QWidget* buildInterruptBox();

    QComboBox* m_peripheralSize = nullptr;
    QComboBox* m_memorySize = nullptr;
    QCheckBox* m_peripheralIncrement = nullptr;
    QCheckBox* m_memoryIncrement = nullptr;
    QRadioButton* m_fromPeripheral = nullptr;
    QRadioButton* m_fromMemory = nullptr;
    QComboBox* m_priority = nullptr;
    QCheckBox* m_circular = nullptr;
    QCheckBox* m_halfTransfer = nullptr;
    QCheckBox* m_transferComplete = nullptr;
    QCheckBox* m_transferError = nullptr;
};
