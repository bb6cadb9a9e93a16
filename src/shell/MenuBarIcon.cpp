#include "shell/MenuBarIcon.h"

#include "components/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvane::menubaricon {

QColor foregroundColor(bool darkPanel)
{
    return darkPanel ? QColor(Qt::white) : QColor(Qt::black);
}

bool panelKnownDark(QStringView currentDesktop)
{
    bool gnome = false;
    for (const QStringView name : currentDesktop.split(u':')) {
        if (name.compare(u"GNOME-Classic", Qt::CaseInsensitive) == 0
            || name.compare(u"GNOME-Flashback", Qt::CaseInsensitive) == 0) {
            return false;
        }
        gnome = gnome || name.compare(u"GNOME", Qt::CaseInsensitive) == 0;
    }
    return gnome;
}

bool drawForDarkPanel(TrayIconColor preference, bool knownDarkPanel, bool darkAppearance)
{
    switch (preference) {
    case TrayIconColor::Light:
        return true;
    case TrayIconColor::Dark:
        return false;
    case TrayIconColor::Auto:
        break;
    }
    return knownDarkPanel || darkAppearance;
}

QImage makeMenuBarImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // 16 x 14 points scaled to the canvas; the spare height is split above and below.
    const qreal scale = side / 16.0;
    const qreal height = 14.0 * scale;
    const qreal top = (side - height) / 2.0;
    QPainterPath triangle;
    triangle.moveTo(side / 2.0, top);
    triangle.lineTo(side, top + height);
    triangle.lineTo(0, top + height);
    triangle.closeSubpath();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, Qt::black);
    return image;
}

QImage tinted(const QImage& image, const QColor& color)
{
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(copy.rect(), color);
    return copy;
}

QColor colorFor(MenuBarIconState state, bool dynamicIcon, bool darkPanel)
{
    if (dynamicIcon && state == MenuBarIconState::Building) {
        return colorFromHex(orangeHex);
    }
    if (dynamicIcon && state == MenuBarIconState::Error) {
        return colorFromHex(redHex);
    }
    return foregroundColor(darkPanel);
}

QIcon iconInColor(const QColor& color)
{
    QIcon icon;
    // Panels ask for 16 to 24 pixels, twice that on high-density screens; drawn per size, never
    // scaled from one bitmap, so the edges stay sharp.
    for (const int side : {16, 22, 24, 32, 44, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(tinted(makeMenuBarImage(side), color)));
    }
    return icon;
}

} // namespace quorvane::menubaricon
