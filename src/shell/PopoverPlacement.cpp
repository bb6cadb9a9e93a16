#include "shell/PopoverPlacement.h"

#include <algorithm>

namespace quorvane {

namespace {
constexpr int gap = 4;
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

} // namespace quorvane
