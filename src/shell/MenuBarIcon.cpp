#include "shell/MenuBarIcon.h"

#include "components/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>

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

namespace {

// The triangle's corners on a square canvas: 16 x 14 points scaled to it, the spare height split
// above and below, the apex at the top centre.
std::array<QPointF, 3> corners(int side)
{
    const qreal height = 14.0 * side / 16.0;
    const qreal top = (side - height) / 2.0;
    return {QPointF(side / 2.0, top), QPointF(side, top + height), QPointF(0, top + height)};
}

QPainterPath pathThrough(const std::array<QPointF, 3>& points)
{
    QPainterPath path;
    path.moveTo(points[0]);
    path.lineTo(points[1]);
    path.lineTo(points[2]);
    path.closeSubpath();
    return path;
}

// The triangle shrunk towards its incentre so that every side moves inwards by inset.
std::array<QPointF, 3> inset(const std::array<QPointF, 3>& p, qreal by)
{
    const auto length = [](QPointF v) { return std::hypot(v.x(), v.y()); };
    const qreal a = length(p[1] - p[2]);
    const qreal b = length(p[0] - p[2]);
    const qreal c = length(p[0] - p[1]);
    const qreal perimeter = a + b + c;
    const QPointF centre = (a * p[0] + b * p[1] + c * p[2]) / perimeter;
    const qreal twiceArea = std::abs((p[1].x() - p[0].x()) * (p[2].y() - p[0].y())
                                     - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y()));
    const qreal inradius = twiceArea / perimeter;
    const qreal k = std::max(0.0, (inradius - by) / inradius);
    return {centre + k * (p[0] - centre), centre + k * (p[1] - centre), centre + k * (p[2] - centre)};
}

} // namespace

QImage makeMenuBarImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(pathThrough(corners(side)), Qt::black);
    return image;
}

QImage withEdge(int side, const QColor& fill, const QColor& edge)
{
    QImage image = tinted(makeMenuBarImage(side), edge);
    // A point wide at 16 px and up; a pixel is the least that still reads.
    const qreal rim = std::max(1.0, side / 16.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillPath(pathThrough(inset(corners(side), rim)), fill);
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

QList<QImage> iconImages(const QColor& color, const QColor& edge)
{
    QList<QImage> images;
    // Panels ask for 16 to 24 pixels, twice that on high-density screens; drawn per size, never
    // scaled from one bitmap, so the edges stay sharp.
    for (const int side : {16, 22, 24, 32, 44, 48, 64}) {
        images << (edge.isValid() ? withEdge(side, color, edge) : tinted(makeMenuBarImage(side), color));
    }
    return images;
}

QIcon iconInColor(const QColor& color, const QColor& edge)
{
    QIcon icon;
    for (const QImage& image : iconImages(color, edge)) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

Look lookFor(MenuBarIconState state, bool dynamicIcon, TrayIconColor preference, bool darkPanel)
{
    const QColor color = colorFor(state, dynamicIcon, darkPanel);
    const bool plain = !dynamicIcon || state == MenuBarIconState::Normal;
    if (!plain || preference != TrayIconColor::Auto) {
        // Orange, red and a colour the user chose are drawn as they are, by every host.
        return {QString(), color, QColor()};
    }
    // The panel's colour is only a guess: hosts that know it draw the symbolic icon in their text
    // colour; the others get the guess with a rim of the opposite colour.
    return {symbolicIconName.toString(), color, foregroundColor(!darkPanel)};
}

} // namespace quorvane::menubaricon
