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

} // namespace quorvane
