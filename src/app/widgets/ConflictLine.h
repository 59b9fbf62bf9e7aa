#pragma once

#include "project/PinMap.h"

#include <QHash>
#include <QLabel>

#include <utility>
#include <vector>

class ProjectModel;

// The pin conflicts a page's settings take part in, in red beside its
// controls: "PA9: также вывод на странице Порты", then the board's warnings
// of the page. A click on a conflict shows the page that sets the pin's other
// user. Hidden while there is none; it
// follows every change of the project.
class ConflictLine : public QLabel {
    Q_OBJECT

public:
    ConflictLine(ProjectModel& model, vornesk::project::PinPage page, QWidget* parent = nullptr);

    // QLabel's own figures, kept for each text the line has shown.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showConflicts();

    // QLabel measures a wrapped rich text by laying the whole text out a
    // dozen times (each width it tries, and back to its own), anew after
    // every change of the text: that was most of what a click cost that
    // showed the line. A conflict comes and goes as a pin is ticked and
    // unticked, so the measures of the texts shown last are kept. They hold
    // while the font, the style and the margins do; the wrapping never
    // changes.
    struct Measures {
        QSize hint;
        QSize minimum;
        std::vector<std::pair<int, int>> heights; // width, height for that width
    };
    Measures& measures() const;

    ProjectModel& m_model;
    vornesk::project::PinPage m_page;
    std::vector<vornesk::project::ConflictNote> m_notes; // what the line shows
    mutable QHash<QString, Measures> m_measures;
};
