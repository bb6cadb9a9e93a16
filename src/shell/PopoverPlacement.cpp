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
    const bool below = anchor.center().y() < available.center().y();
    int x = anchor.center().x() - size.width() / 2;
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height();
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
