#pragma once

#include "project/PinMap.h"

#include <QString>
#include <QWidget>

#include <span>

class ProjectModel;

// The window's pages, in tab order: those of the subjects' table
// (WindowPages in ProjectSubjects.h) that have their class here. A page is
// one class that takes the project model and draws itself from it.
struct PageKind {
    const char* objectName; // the tab's page widget
    const char* caption;    // the tab's text
    QWidget* (*make)(ProjectModel& model, QWidget* parent);
};

std::span<const PageKind> Pages();

// The page shown when the window opens ("Тактирование").
inline constexpr int kStartPage = 1;

// The page that sets pins of this kind, by its objectName.
const char* PageObjectName(vornesk::project::PinPage page);

// Brings the page of the window that `from` is in to the front.
void ShowPage(QWidget* from, vornesk::project::PinPage page);
void ShowPage(QWidget* from, const char* objectName);

// "Справка", the page of the pin map.
inline constexpr const char* kPinMapPage = "ts7";
