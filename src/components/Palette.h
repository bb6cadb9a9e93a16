#pragma once

#include <QColor>
#include <QStringView>

namespace quorvane {

// A hex colour text to an sRGB colour. Never fails: text it cannot read gives black or, for an
// unexpected length, an almost transparent near-black.
[[nodiscard]] QColor colorFromHex(QStringView hex);

// One colour for a light and one for a dark appearance; an unknown appearance takes the light one.
struct AdaptiveColor
{
    QColor light;
    QColor dark;

    [[nodiscard]] QColor resolved(bool isDark) const { return isDark ? dark : light; }
};

[[nodiscard]] AdaptiveColor adaptiveColor(QStringView light, QStringView dark);

// The colours shared across the interface, created on first use.
[[nodiscard]] const AdaptiveColor& actionBlue();
[[nodiscard]] const AdaptiveColor& accentBlue();
[[nodiscard]] const AdaptiveColor& successGreen();
[[nodiscard]] const AdaptiveColor& errorRed();
[[nodiscard]] const AdaptiveColor& warningAmber();

// Colours chosen for contrast: each stands at least 3 : 1 against what surrounds it (a control or
// its edge) or 4.5 : 1 against its fill (a label), in both appearances.
// The track of a switch that is off, on a card.
[[nodiscard]] const AdaptiveColor& switchTrackOff();
// The edge of a native menu and the lines between its sections, against the menu's fill.
[[nodiscard]] const AdaptiveColor& menuLine();
// The label of a button filled with errorRed.
[[nodiscard]] const AdaptiveColor& errorButtonLabel();
// The dots of a spinner, on the page or a card.
[[nodiscard]] QColor spinnerDot();
// The keyboard focus ring, on the page, a card or a highlighted row.
[[nodiscard]] const AdaptiveColor& focusRing();

} // namespace quorvane
