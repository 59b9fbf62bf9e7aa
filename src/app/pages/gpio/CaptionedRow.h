#pragma once

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

// A caption line with a row of controls under it: the n-th control sits
// centred under the n-th word of the caption. The caption of the port letters
// spaces them with blanks; placing the controls from the caption's own font
// metrics keeps them lined up in any font.
class CaptionedRow : public QWidget {
    Q_OBJECT

public:
    explicit CaptionedRow(const QString& caption, QWidget* parent = nullptr);

    // The control goes under the next word of the caption.
    void addControl(QWidget* control);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Placement {
        int captionX = 0;
        std::vector<QRect> controls;
        QSize size;
    };
    const Placement& placement() const;
    void invalidatePlacement();
    void placeControls();

    QLabel* m_caption = nullptr;
    std::vector<QWidget*> m_controls;
    // Worked out on demand and kept until a control, the font or the style
    // changes: measuring the caption is the costly part.
    mutable std::optional<std::vector<int>> m_wordCentres;
    mutable std::optional<Placement> m_placement;
};
