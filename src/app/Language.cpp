/*
 * Makes Qt's texts and number formats Russian with two translators: Qt's own catalogue and a small
 * table for words it lacks. Qt asks the translator installed last first, so the table answers
 * before the catalogue does.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace {

// Words of Qt 6.4 that its Russian translation does not hold: the type
// column of the file dialog names folders with them.
class MissingQtWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    // The base class answers from a loaded catalogue; with none loaded here it would call this
    // translator empty.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        static const struct {
            const char* context;
            const char* source;
            const char* russian;
        } kWords[] = {
            {"QAbstractFileIconProvider", "Folder", "Папка"},
            {"QAbstractFileIconProvider", "Drive", "Диск"},
            {"QAbstractFileIconProvider", "Shortcut", "Ссылка"},
            {"QAbstractFileIconProvider", "Unknown", "Неизвестно"},
        };
        if (context == nullptr || sourceText == nullptr)
            return {};
        for (const auto& word : kWords)
            if (std::strcmp(context, word.context) == 0 && std::strcmp(sourceText, word.source) == 0)
                return QString::fromUtf8(word.russian);
        // A null string means "not known here", and Qt goes on to the next translator.
        return {};
    }
};

} // namespace

void UseRussian(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto* qtTexts = new QTranslator(&app);
    // If the catalogue cannot be loaded it is not installed, and the table below still works
    // alone.
    if (qtTexts->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    QCoreApplication::installTranslator(new MissingQtWords(&app));
}
