#pragma once

// The WCAG contrast of colours, and of what a rendered image shows inside a rectangle.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace quorvane::testing {

[[nodiscard]] inline double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

[[nodiscard]] inline double contrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels along the rectangle's edge have: what a glyph or a shape inside it sits on
// (a glyph's box leaves room round the ink).
[[nodiscard]] inline QColor surroundingColor(const QImage& image, QRect r)
{
    r = r.intersected(image.rect());
    QHash<QRgb, int> counts;
    const auto count = [&](int x, int y) { ++counts[image.pixel(x, y) | 0xFF000000u]; };
    for (int x = r.left(); x <= r.right(); ++x) {
        count(x, r.top());
        count(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        count(r.left(), y);
        count(r.right(), y);
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The pixel inside the rectangle that stands out most from the background: the ink of a glyph
// where it covers whole pixels, else the strongest edge of its antialiasing.
[[nodiscard]] inline QColor inkColor(const QImage& image, QRect r, const QColor& background)
{
    r = r.intersected(image.rect());
    QColor ink = background;
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y) | 0xFF000000u);
            const double ratio = contrast(c, background);
            if (ratio > best) {
                best = ratio;
                ink = c;
            }
        }
    }
    return ink;
}

} // namespace quorvane::testing
