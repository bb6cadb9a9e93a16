#pragma once

#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>

namespace quorvane {

// The tray's triangle. Linux trays do not tint template images, so the plain triangle is drawn in
// the panel's foreground colour; the coloured states fill it with orange or red.
namespace menubaricon {

inline constexpr QStringView orangeHex{u"FF9500"};
inline constexpr QStringView redHex{u"FF3B30"};
// The plain triangle by name, for hosts that look it up and draw it in their own text colour.
inline constexpr QStringView symbolicIconName{u"com.quorvane.app-symbolic"};

// The plain triangle's colour for a dark or a light panel.
[[nodiscard]] QColor foregroundColor(bool darkPanel);

// The desktop (XDG_CURRENT_DESKTOP's colon-separated names) draws its panel dark in either
// appearance: GNOME Shell's top bar. Its Classic mode and GNOME Flashback follow the theme.
[[nodiscard]] bool panelKnownDark(QStringView currentDesktop);

// The plain triangle is drawn for a dark panel (white): forced by the preference, else where the
// panel is known to be dark, else when the appearance is dark.
[[nodiscard]] bool drawForDarkPanel(TrayIconColor preference, bool knownDarkPanel, bool darkAppearance);

// The triangle (16 points wide, 14 high) in black, centred on a square canvas of side pixels:
// trays ask for square icons. Its apex is at the top centre.
[[nodiscard]] QImage makeMenuBarImage(int side);

// The same image with every triangle pixel recoloured, the transparent rest left transparent.
[[nodiscard]] QImage tinted(const QImage& image, const QColor& color);

// The triangle's colour for a state: orange for building and red for error when the dynamic icon is
// on, else the panel's foreground.
[[nodiscard]] QColor colorFor(MenuBarIconState state, bool dynamicIcon, bool darkPanel);

// The same image with a rim of edge's colour along the triangle's inside (about a point wide),
// the rest in fill: a guess of the panel's colour that is wrong still leaves the rim to read.
[[nodiscard]] QImage withEdge(int side, const QColor& fill, const QColor& edge);

// The icon drawn per usual tray size (16 to 64 pixels), never scaled from one bitmap; with an edge
// colour, each has that rim.
[[nodiscard]] QList<QImage> iconImages(const QColor& color, const QColor& edge = QColor());

// The tray icon in one colour, with crisp pixmaps for the usual tray sizes.
[[nodiscard]] QIcon iconInColor(const QColor& color, const QColor& edge = QColor());

// What the tray item shows for a state: an icon name for hosts that draw by name (empty for the
// coloured states and a forced colour), and the bitmaps for the others.
struct Look
{
    QString iconName;
    QColor color;
    QColor edge; // invalid: none

    friend bool operator==(const Look&, const Look&) = default;
};
[[nodiscard]] Look lookFor(MenuBarIconState state, bool dynamicIcon, TrayIconColor preference, bool darkPanel);

} // namespace menubaricon
} // namespace quorvane
