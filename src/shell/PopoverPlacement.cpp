#include "shell/PopoverPlacement.h"

#include <algorithm>

namespace quorvane {

namespace {
constexpr int gap = 4;
// Panels are at most this tall; a click farther from the edge is not on one.
constexpr int panelReach = 64;
} // namespace

QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& available)
{
    const QPoint centre = anchor.center();
    const int fromLeft = centre.x() - available.left();
    const int fromRight = available.right() - centre.x();
    const int fromSide = std::min(fromLeft, fromRight);
    int x = 0;
    int y = 0;
    if (fromSide < panelReach && fromSide < std::min(centre.y() - available.top(), available.bottom() - centre.y())) {
        // On a panel along the left or right edge, whose width the anchor does not tell: an icon is
        // about the middle of it, as a click is.
        x = fromLeft <= fromRight ? available.left() + 2 * fromLeft + 1 + gap
                                  : available.right() - 2 * fromRight - gap - size.width();
        y = centre.y() - size.height() / 2;
    } else {
        const bool below = centre.y() < available.center().y();
        x = centre.x() - size.width() / 2;
        y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height();
    }
    // A popup wider or taller than the screen keeps its top-left corner on it.
    x = std::max(available.left(), std::min(x, available.right() + 1 - size.width()));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - size.height()));
    return {x, y};
}

QRect anchorForClick(QPoint point, const QRect& screen)
{
    if (!screen.isValid() || !screen.contains(point)) {
        return {point, QSize(1, 1)};
    }
    const int fromTop = point.y() - screen.top();
    const int fromBottom = screen.bottom() - point.y();
    if (fromTop < panelReach && fromTop <= fromBottom) {
        return {QPoint(point.x(), screen.top()), QSize(1, 2 * fromTop + 1)};
    }
    if (fromBottom < panelReach) {
        return {QPoint(point.x(), screen.bottom() - 2 * fromBottom), QSize(1, 2 * fromBottom + 1)};
    }
    return {point, QSize(1, 1)};
}

} // namespace quorvane
