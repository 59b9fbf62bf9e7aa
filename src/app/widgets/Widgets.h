#pragma once

// Small helpers every page uses to build and wire its controls.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// A core text (UTF-8) as Qt text.
inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The widget, given its objectName: the name tests and the window design use.
template <class Widget> Widget* named(Widget* widget, const char* objectName) {
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// Checks or clears buttons as code does: no handler runs.
inline void setCheckedQuietly(std::initializer_list<std::pair<QAbstractButton*, bool>> buttons) {
    for (const auto& [button, checked] : buttons) {
        const QSignalBlocker blocker(button);
        button->setChecked(checked);
    }
}

// Runs `handler` when the button becomes checked, by the user or by code,
// and not when it is released by a neighbour or clicked while checked.
template <class Handler> void onChecked(QAbstractButton* button, QObject* receiver, Handler handler) {
    QObject::connect(button, &QAbstractButton::toggled, receiver,
                     [handler = std::move(handler)](bool checked) {
                         if (checked)
                             handler();
                     });
}

// The same for any button of an exclusive group.
template <class Handler> void onChecked(QButtonGroup* group, QObject* receiver, Handler handler) {
    QObject::connect(group, &QButtonGroup::idToggled, receiver,
                     [handler = std::move(handler)](int, bool checked) {
                         if (checked)
                             handler();
                     });
}

// A link in red, for a conflict the user can follow: "<a href=…>PA9: …</a>".
inline QString RedLink(const QString& href, const QString& text) {
    return QStringLiteral("<a href=\"%1\" style=\"color: red\">%2</a>").arg(href, text);
}

// A radio button drawn on a diagram's light switch: its disc stays light with
// a dark dot in any desktop theme. With a dark palette's base the empty disc
// would look like a solid dot and the chosen one like a ring.
inline void drawOnLightSwitch(QAbstractButton* button) {
    QPalette pal = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, Qt::white);
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::WindowText, Qt::black);
    }
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    button->setPalette(pal);
}
