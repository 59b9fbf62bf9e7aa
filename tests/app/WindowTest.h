#pragma once

// Shared support for the window tests: the test main that forces the offscreen
// platform, and helpers that act on the real MainWindow as a person would.

#include "Language.h"
#include "MainWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace ui {

// The widget with this objectName; fails the test when there is none.
template <class T> T* find(const QWidget* root, const QString& name) {
    T* widget = root->findChild<T*>(name);
    if (!widget)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return widget;
}

// The objectName of the port page's box of a pin: the boxes are numbered
// from the left, pins 14 down to 1, with the outer two (pins 15 and 0) last.
inline QString pinBox(int pin) {
    if (pin == 15)
        return QStringLiteral("chk15");
    if (pin == 0)
        return QStringLiteral("chk16");
    return QStringLiteral("chk%1").arg(15 - pin);
}

// Opens the main page with this objectName by clicking its tab.
inline void showPage(MainWindow& window, const QString& pageName) {
    auto* tabs = find<QTabWidget>(&window, QStringLiteral("PageControl1"));
    const int index = tabs->indexOf(find<QWidget>(&window, pageName));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    QCOMPARE_EQ(tabs->currentIndex(), index);
}

// Opens a sub-page of a QTabWidget by clicking its tab.
inline void showTab(QTabWidget* tabs, int index) {
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
}

// Clicks a radio button or check box where a person would: on its indicator.
inline void click(QAbstractButton* button) {
    QPoint at = button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    if (qobject_cast<QCheckBox*>(button))
        at = button->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, button).center();
    else if (qobject_cast<QRadioButton*>(button))
        at = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Picks an item of a drop-down list as a person does: opens the list and
// clicks the item (also the one already shown). The list is opened from the
// keyboard: a popup opened by a mouse press ignores a release that follows
// within the double-click interval.
inline void pick(QComboBox* combo, int index) {
    if (!combo->isEnabled() || !combo->isVisible())
        qFatal("%s cannot be picked from: it is disabled or hidden", qPrintable(combo->objectName()));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = combo->view();
    if (!view->isVisible())
        qFatal("the list of %s did not open", qPrintable(combo->objectName()));
    const QModelIndex item = combo->model()->index(index, combo->modelColumn());
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    if (combo->currentIndex() != index || view->isVisible())
        qFatal("could not pick item %d of %s", index, qPrintable(combo->objectName()));
}

// Picks a row of a list as a person does: a click on it.
inline void pickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    if (!item || !list->isVisible() || !list->isEnabled())
        qFatal("row %d of %s cannot be picked", row, qPrintable(list->objectName()));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    if (list->currentRow() != row)
        qFatal("could not pick row %d of %s", row, qPrintable(list->objectName()));
}

inline void pick(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("%s has no item %s", qPrintable(combo->objectName()), qPrintable(text));
    pick(combo, index);
}

// Types a text key by key; letters outside ASCII (Cyrillic) arrive as key
// events that carry only their text, as a keyboard layout sends them.
inline void typeKeys(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(target, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

// Replaces the text of an editable list by typing, key by key.
inline void typeInto(QComboBox* combo, const QString& text) {
    QLineEdit* edit = combo->lineEdit();
    if (!edit)
        qFatal("%s is not editable", qPrintable(combo->objectName()));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeKeys(edit, text);
}

inline QString memoText(const QWidget* root, const QString& name) {
    return find<QPlainTextEdit>(root, name)->toPlainText();
}

// A generated text as the memo shows it: lines joined by "\n", no final newline.
inline QString fixtureAsMemo(const QString& fixtureName) {
    QFile file(QStringLiteral(VORNESK_FIXTURES_DIR "/") + fixtureName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(fixtureName));
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// A MainWindow shown on the offscreen screen, as the program opens it.
struct OpenWindow {
    MainWindow window;
    OpenWindow() {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }
};

} // namespace ui

// One main for every window test program: always the offscreen platform.
#define VORNESK_WINDOW_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char* argv[]) {                                                                       \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QApplication app(argc, argv);                                                                        \
        QApplication::setApplicationName(QStringLiteral("Ворнеск"));                                         \
        UseRussian(app);                                                                                     \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
