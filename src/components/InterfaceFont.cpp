#include "components/InterfaceFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace quorvane {

void useInterfaceFont()
{
    const QString family = QString::fromLatin1(interfaceFontFamily);
    if (!QFontDatabase::hasFamily(family)) {
        return;
    }
    QFont font = QGuiApplication::font();
    const QString desktopFamily = font.family();
    font.setFamilies(desktopFamily == family ? QStringList{family} : QStringList{family, desktopFamily});
    QGuiApplication::setFont(font);
}

} // namespace quorvane
