#pragma once

// A seeded random walk over the real window: page switches, clicks on every
// reachable radio button and check box, picks from lists, and texts both valid
// and invalid typed into the editable lists. After every action the window is
// checked for the things a user relies on: generated code that is whole, an
// error message instead of half a function, read-outs that read as numbers, and
// pages that regenerate on showing still showing their current text.

#include "ProjectModel.h"
#include "app/WindowTest.h"

#include "base/Result.h"
#include "project/ProjectTexts.h"
#include "text/MessageText.h"
#include "text/NumberText.h"
#include "widgets/CodeView.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QRegularExpression>
#include <QSpinBox>

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace soak {

// The message carries the step number, the broken check and the recent actions, so it can be
// printed as it stands.
struct Failure {
    QString what;
};

// A number the walk is told in the environment (its seed, its length): unset,
// it is `fallback`; set, it must be a decimal whole number from 0 to `max`
// and nothing else. A seed that is not read as given would replay another
// walk than the one reported, so anything else (empty, a sign, blanks, a
// fraction, trailing text, too large) is refused, with the variable and its
// text.
inline vornesk::Result<std::uint64_t> NumberSetting(const char* variable, const char* text,
                                                    std::uint64_t fallback, std::uint64_t max) {
    if (!text)
        return fallback;
    const std::string_view given(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), value);
    if (given.empty() || error != std::errc() || end != given.data() + given.size() || value > max)
        return vornesk::Result<std::uint64_t>::failure(
            std::string(variable) + "=\"" + vornesk::text::Shown(given, 60) +
            "\" cannot be read: give a decimal whole number from 0 to " + std::to_string(max));
    return value;
}

// The walk's random engine from a 64-bit seed. A seed below 2^32 seeds it as
// it always has, so a walk reported before seeds were 64 bits replays; a
// larger one seeds it with both its halves, so no two seeds share a walk.
inline std::mt19937 SeededEngine(std::uint64_t seed) {
    if (seed <= std::numeric_limits<std::uint32_t>::max())
        return std::mt19937(static_cast<std::uint32_t>(seed));
    std::seed_seq halves{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
    return std::mt19937(halves);
}

class Walker {
public:
    Walker(MainWindow& window, std::uint64_t seed) : m_window(window), m_rng(SeededEngine(seed)) {
        // Ticking "Автогенерация" writes nothing; the clock memo follows the
        // diagram again from the next generation on.
        m_autoGenerateToggled =
            QObject::connect(ui::find<QAbstractButton>(&m_window, QStringLiteral("chk23")),
                             &QAbstractButton::toggled, [this] { m_clockMemoFollows = false; });
    }
    ~Walker() { QObject::disconnect(m_autoGenerateToggled); }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Runs `actions` steps; returns the first broken check, or nothing.
    std::optional<Failure> run(int actions) {
        for (m_step = 0; m_step < actions; ++m_step) {
            act();
            if (auto failure = check())
                return failure;
        }
        return std::nullopt;
    }

    // Holds at most the latest 40 actions, oldest first.
    const QStringList& log() const { return m_log; }

    // Every action of the walk so far, as one number: two walks that give
    // the same one made the same actions in the same order.
    std::uint64_t trace() const { return m_trace; }

    // How many actions of each kind the walk made, as "click 1200, pick 900, ...".
    QString tally() const {
        // QMap iterates in key order, so the kinds come out sorted by name, not by count.
        QStringList parts;
        for (auto it = m_tally.cbegin(); it != m_tally.cend(); ++it)
            parts.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
        return parts.join(QStringLiteral(", "));
    }

private:
    template <class T> QList<T*> reachable() const {
        QList<T*> found;
        QWidget* page = pages()->currentWidget();
        for (T* widget : page->findChildren<T*>()) {
            // isVisibleTo leaves out widgets on sub-pages that are not showing, which findChildren
            // still returns.
            if (!widget->isVisibleTo(&m_window) || !widget->isEnabled())
                continue;
            // Only what a person can hit: nothing else drawn over its centre.
            const QPoint centre = widget->mapTo(&m_window, widget->rect().center());
            // childAt gives the deepest widget at that point, often an inner part such as a spin
            // box's line edit, so a descendant counts as a hit too. A centre outside the window
            // gives null, and one scrolled out of its area gives some other widget; both are left
            // out.
            QWidget* top = m_window.childAt(centre);
            if (top && (top == widget || widget->isAncestorOf(top)))
                found.append(widget);
        }
        return found;
    }

    QTabWidget* pages() const { return ui::find<QTabWidget>(&m_window, QStringLiteral("PageControl1")); }

    // An empty list gives null and draws no random number, so callers test the pointer before
    // using it.
    template <class T> T* any(const QList<T*>& list) {
        if (list.isEmpty())
            return nullptr;
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(m_rng)];
    }

    // Uniform over 0 to n - 1; n must be at least 1, which is why callers test counts that may be
    // zero first.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    void note(const QString& action) {
        // FNV-1a over every action, the values picked and texts typed included.
        for (const QChar c : action + u'\n')
            m_trace = (m_trace ^ c.unicode()) * 0x100000001B3u;
        ++m_tally[action.section(u' ', 0, 0)];
        m_log.append(QStringLiteral("%1: %2").arg(m_step).arg(action));
        if (m_log.size() > 40)
            m_log.removeFirst();
    }

    void act() {
        const int kind = below(100);
        if (kind < 8) {
            const int index = below(pages()->count());
            note(QStringLiteral("page %1").arg(pages()->widget(index)->objectName()));
            ui::showTab(pages(), index);
        } else if (kind < 15) {
            QList<QTabWidget*> tabs = reachable<QTabWidget>();
            if (QTabWidget* sub = any(tabs)) {
                const int index = below(sub->count());
                note(QStringLiteral("sub-page %1 of %2").arg(index).arg(sub->objectName()));
                ui::showTab(sub, index);
            }
        } else if (kind < 18) {
            // A page's instances (groups of pins, USARTs, channels): pick one.
            if (QListWidget* list = any(reachable<QListWidget>()); list && list->count() > 0) {
                const int row = below(list->count());
                note(QStringLiteral("pick row %1 of %2").arg(row).arg(list->objectName()));
                list->setCurrentRow(row);
            }
        } else if (kind < 55) {
            QList<QAbstractButton*> buttons;
            for (QAbstractButton* b : reachable<QAbstractButton>())
                if (qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b) ||
                    b->objectName().endsWith(QLatin1String("PinGroup")) ||
                    (b->objectName().startsWith(QLatin1String("lst")) &&
                     (b->objectName().endsWith(QLatin1String("Add")) ||
                      b->objectName().endsWith(QLatin1String("Remove")))) ||
                    b->objectName().startsWith(QLatin1String("btnApply")))
                    buttons.append(b);
            if (QAbstractButton* button = any(buttons)) {
                note(QStringLiteral("click %1").arg(button->objectName()));
                ui::click(button);
            }
        } else if (kind < 85) {
            if (QComboBox* combo = any(reachable<QComboBox>())) {
                // A greyed item (a USART or channel another entry holds) cannot be clicked.
                QList<int> offered;
                for (int i = 0; i < combo->count(); ++i)
                    if (combo->model()->flags(combo->model()->index(i, combo->modelColumn())) &
                        Qt::ItemIsEnabled)
                        offered.append(i);
                if (!offered.isEmpty()) {
                    const int index = offered[below(static_cast<int>(offered.size()))];
                    note(QStringLiteral("pick %1 of %2").arg(index).arg(combo->objectName()));
                    ui::pick(combo, index);
                }
            }
        } else if (kind < 95) {
            QList<QComboBox*> editable;
            for (QComboBox* combo : reachable<QComboBox>())
                if (combo->isEditable())
                    editable.append(combo);
            if (QComboBox* combo = any(editable)) {
                const QString text = typedText();
                note(QStringLiteral("type '%1' into %2").arg(text.left(20), combo->objectName()));
                ui::typeInto(combo, text);
            }
        } else {
            if (QSpinBox* spin = any(reachable<QSpinBox>())) {
                const int value = spin->minimum() + below(spin->maximum() - spin->minimum() + 1);
                note(QStringLiteral("spin %1 to %2").arg(spin->objectName()).arg(value));
                spin->setFocus();
                QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(spin, QString::number(value));
                QTest::keyClick(spin, Qt::Key_Enter);
            }
        }
    }

    QString typedText() {
        static const QStringList texts{QString(),
                                       QStringLiteral("abc"),
                                       QStringLiteral("0"),
                                       QStringLiteral("-5"),
                                       QStringLiteral("09600"),
                                       QStringLiteral("9600"),
                                       QStringLiteral("115200"),
                                       QStringLiteral("1.5"),
                                       QStringLiteral(" 9600"),
                                       QStringLiteral("65535"),
                                       QStringLiteral("65536"),
                                       QStringLiteral("100"),
                                       QStringLiteral("1"),
                                       QStringLiteral("99999999999999999999999"),
                                       QString(300, QLatin1Char('9')),
                                       QStringLiteral("пятьсот"),
                                       QStringLiteral("12 34"),
                                       QStringLiteral("0x10"),
                                       QStringLiteral("2400"),
                                       QStringLiteral("64")};
        return texts[below(static_cast<int>(texts.size()))];
    }

    std::optional<Failure> fail(const QString& what) const {
        return Failure{
            QStringLiteral("step %1: %2\nlast actions:\n%3").arg(m_step).arg(what, m_log.join(u'\n'))};
    }

    std::optional<Failure> check() {
        for (auto* memo : m_window.findChildren<QPlainTextEdit*>()) {
            const QString text = memo->toPlainText();
            if (text.count(u'{') != text.count(u'}'))
                return fail(QStringLiteral("%1 holds unbalanced braces:\n%2").arg(memo->objectName(), text));
        }
        if (auto failure = checkReadouts())
            return failure;
        if (auto failure = checkPickedInstance())
            return failure;
        return checkRegeneratesToTheSameText();
    }

    std::optional<Failure> checkReadouts() const {
        static const QStringList frequencies{
            QStringLiteral("lbl39"),    QStringLiteral("lbl42"),    QStringLiteral("lbl43"),
            QStringLiteral("lbl40"),    QStringLiteral("lbl13"),    QStringLiteral("lbl41"),
            QStringLiteral("lbl44"),    QStringLiteral("lbl45"),    QStringLiteral("lbl48"),
            QStringLiteral("lbl49"),    QStringLiteral("lbl51"),    QStringLiteral("lbl73"),
            QStringLiteral("lbl77"),    QStringLiteral("lbl74"),    QStringLiteral("lbl55"),
            QStringLiteral("lbl75"),    QStringLiteral("lbl78"),    QStringLiteral("lbl79"),
            QStringLiteral("lblPCLK1"), QStringLiteral("lblPCLK2"), QStringLiteral("lbl82"),
            QStringLiteral("lbl99"),    QStringLiteral("lbl111")};
        for (const QString& name : frequencies) {
            if (auto* label = m_window.findChild<QLabel*>(name)) {
                if (!vornesk::text::FreqTextToMHz(label->text().toStdString()))
                    return fail(QStringLiteral("read-out %1 shows '%2'").arg(name, label->text()));
            }
        }
        if (auto* brr = m_window.findChild<QLabel*>(QStringLiteral("lbl108"))) {
            static const QRegularExpression hex(QStringLiteral("^0x[0-9A-F]{4}$"));
            if (!hex.match(brr->text()).hasMatch())
                return fail(QStringLiteral("USART_BRR label shows '%1'").arg(brr->text()));
        }
        if (auto* error = m_window.findChild<QLabel*>(QStringLiteral("lbl114"))) {
            if (!vornesk::text::ParseDecimal(error->text().toStdString()))
                return fail(QStringLiteral("baud error label shows '%1'").arg(error->text()));
        }
        return std::nullopt;
    }

    // A page of a list shows the picked instance's text, byte for byte what
    // the project gives for it (a second buffer named after its channel, the
    // refusal of its own rate), and with none picked no code at all.
    std::optional<Failure> checkPickedInstance() const {
        const QString name = pages()->currentWidget()->objectName();
        const vornesk::project::ProjectTexts texts = vornesk::project::GenerateProject(m_window.project());
        using Lines = std::vector<std::string>;
        // Each page of a list: its list, its memo and the project's texts of its instances.
        std::vector<vornesk::Result<Lines>> instances;
        QString listName, memoName;
        if (name == QStringLiteral("ts6")) {
            listName = QStringLiteral("lstUsarts");
            memoName = QStringLiteral("mmo7");
            for (const auto& code : texts.usarts)
                instances.push_back(code ? vornesk::Result<Lines>(code->lines)
                                         : vornesk::Result<Lines>::failure(code.error()));
        } else if (name == QStringLiteral("ts8")) {
            listName = QStringLiteral("lstDmaChannels");
            memoName = QStringLiteral("mmo5");
            for (const auto& code : texts.dmaChannels)
                instances.push_back(code ? vornesk::Result<Lines>(code->lines)
                                         : vornesk::Result<Lines>::failure(code.error()));
        } else if (name == QStringLiteral("tsTIM")) {
            listName = QStringLiteral("lstTimers");
            memoName = QStringLiteral("mmoTimer");
            instances = texts.timers;
        } else {
            return std::nullopt;
        }
        const auto* list = ui::find<QListWidget>(&m_window, listName);
        const auto* memo = ui::find<CodeView>(&m_window, memoName);
        const std::size_t count = instances.size();
        if (static_cast<std::size_t>(list->count()) != count)
            return fail(QStringLiteral("%1 lists %2 entries, the project has %3")
                            .arg(list->objectName())
                            .arg(list->count())
                            .arg(count));
        const int row = list->currentRow();
        if (row < 0) {
            if (count != 0 || memo->holdsCode())
                return fail(QStringLiteral("%1 shows code with no entry of %2 picked")
                                .arg(memo->objectName(), list->objectName()));
            return std::nullopt;
        }
        const vornesk::Result<Lines>& code = instances[static_cast<std::size_t>(row)];
        QString expected;
        if (code) {
            QStringList lines;
            for (const std::string& line : *code)
                lines.append(QString::fromStdString(line));
            expected = lines.join(u'\n');
        } else {
            expected = QString::fromStdString(code.error());
        }
        if (memo->toPlainText() != expected)
            return fail(
                QStringLiteral("%1 does not show entry %2 of %3:\n--- shown\n%4\n--- the project's\n%5")
                    .arg(memo->objectName())
                    .arg(row)
                    .arg(list->objectName(), memo->toPlainText(), expected));
        return std::nullopt;
    }

    // A memo that follows every change must already hold the text a fresh
    // generation gives: the USART, RTC and timers pages rewrite their code
    // whenever they are shown, and with "Автогенерация" ticked (once a generation has
    // run since) the clock page's button writes the same InitClk that every
    // change has written.
    std::optional<Failure> checkRegeneratesToTheSameText() {
        if (below(10) != 0)
            return std::nullopt;
        const QString name = pages()->currentWidget()->objectName();
        QString memoName;
        std::function<void()> regenerate;
        if (name == QStringLiteral("ts6") || name == QStringLiteral("ts3") ||
            name == QStringLiteral("tsTIM")) {
            memoName = name == QStringLiteral("ts6")   ? QStringLiteral("mmo7")
                       : name == QStringLiteral("ts3") ? QStringLiteral("mmo8")
                                                       : QStringLiteral("mmoTimer");
            regenerate = [this] {
                const int here = pages()->currentIndex();
                ui::showTab(pages(), here == 0 ? 1 : 0);
                ui::showTab(pages(), here);
            };
        } else if (name == QStringLiteral("tsCLK") &&
                   ui::find<QAbstractButton>(&m_window, QStringLiteral("chk23"))->isChecked()) {
            memoName = QStringLiteral("mmo4");
            regenerate = [this] {
                QTest::mouseClick(ui::find<QAbstractButton>(&m_window, QStringLiteral("btn3")),
                                  Qt::LeftButton);
            };
            if (!m_clockMemoFollows) {
                regenerate();
                m_clockMemoFollows = true;
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        // Leaving the page ends a number being typed, which settles it
        // ("09600" becomes 9600): compare the texts of one project.
        m_window.model().finishTyping();
        QApplication::processEvents();
        const QString before = ui::memoText(&m_window, memoName);
        regenerate();
        const QString after = ui::memoText(&m_window, memoName);
        if (before != after)
            return fail(QStringLiteral("%1 changed when generated again:\n--- before\n%2\n--- after\n%3")
                            .arg(memoName, before, after));
        return std::nullopt;
    }

    MainWindow& m_window;
    std::mt19937 m_rng;
    int m_step = 0;
    QStringList m_log;
    std::uint64_t m_trace = 0xCBF29CE484222325u;
    QMap<QString, int> m_tally;
    // True once btn3 has been pressed by the check with chk23 ticked and the box has not been
    // toggled since.
    bool m_clockMemoFollows = false;
    QMetaObject::Connection m_autoGenerateToggled;
};

} // namespace soak
