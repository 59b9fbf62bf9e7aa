/*
 * Collects the program's icon from the pictures built into its resources and fills the "О
 * программе" box, which showAbout() puts over the window given to it.
 */
#include "About.h"

#include <QDir>
#include <QMessageBox>

QIcon programIcon() {
    QIcon icon;
    // Each picture is named after its side, so none is read before it is drawn.
    for (const QFileInfo& picture : QDir(QStringLiteral(":/icons/program")).entryInfoList(QDir::Files)) {
        // baseName() drops the extension, so a picture called 48.png is registered as 48 by 48.
        const int side = picture.baseName().toInt();
        icon.addFile(picture.filePath(), QSize(side, side));
    }
    return icon;
}

QString aboutText() {
    // %1 is the version compiled in; %2 is what the Qt library loaded at run time reports, which
    // may be newer than the one built against.
    return QStringLiteral("<h3>Ворнеск</h3>"
                          "<p>Версия %1</p>"
                          "<p>Код на C уровня регистров для микроконтроллеров STM32F100xx и STM32F103xx: "
                          "порты, тактирование, USART, DMA1, RTC.</p>"
                          "<p>Лицензия: MIT<br>© 2026 разработчики Ворнеска</p>"
                          "<p>Qt %2</p>")
        .arg(QStringLiteral(VORNESK_VERSION), QString::fromLatin1(qVersion()));
}

void showAbout(QWidget* parent) {
    QMessageBox::about(parent, QStringLiteral("О программе Ворнеск"), aboutText());
}
