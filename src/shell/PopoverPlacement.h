#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvane {

// Where the popup's top-left corner goes: centred on the anchor (the tray icon, or a point under
// the pointer), below it when the anchor is in the upper half of the screen and above it
// otherwise, and always inside the screen's available area.
[[nodiscard]] QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& available);

} // namespace quorvane
