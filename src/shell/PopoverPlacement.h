#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvane {

// Where the popup's top-left corner goes: centred on the anchor (the tray icon, or a point under
// the pointer), below it when the anchor is in the upper half of the screen and above it
// otherwise; beside it, past the panel, when the anchor is on a panel along the left or right
// edge; always inside the screen's available area.
[[nodiscard]] QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& available);

// The rectangle to place the popup against for a click at point on a screen, when the host gives
// the click but not the icon's rectangle: within a panel's reach of the screen's top or bottom
// edge it spans from that edge to twice the click's distance from it (a click is about the
// middle of the panel), so the popup opens just past the panel; elsewhere it is the point.
[[nodiscard]] QRect anchorForClick(QPoint point, const QRect& screen);

} // namespace quorvane
