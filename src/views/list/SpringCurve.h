#pragma once

#include <QEasingCurve>
#include <chrono>

namespace quorvane {

// Where a damped spring released at rest at 0 stands t seconds later on its way to 1.
// response is the period of the undamped spring in seconds, dampingFraction 1 is critical damping.
[[nodiscard]] double springPosition(double t, double response, double dampingFraction);

// How long the row spring (response 0.3 s, damping 0.85) runs before it is taken as settled: by
// then it stays within a thousandth of its travel.
inline constexpr std::chrono::milliseconds rowSpringDuration{500};

// The row spring as an easing curve over rowSpringDuration; it ends exactly at 1.
[[nodiscard]] QEasingCurve rowSpringCurve();

// The platform's ease-out: the cubic curve (0, 0) (0.58, 1).
[[nodiscard]] QEasingCurve easeOutCurve();

} // namespace quorvane
