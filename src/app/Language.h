#pragma once

class QCoreApplication;

// The window speaks Russian whatever the desktop's language: Qt's own texts
// (the file dialog, the memo's context menu) from Qt's Russian translation,
// with the few words that translation lacks, and numbers and dates of Qt's
// controls in the Russian form ("0,75 МГц"). The translators belong to `app`.
void UseRussian(QCoreApplication& app);
