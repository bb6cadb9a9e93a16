#include "views/list/SpringCurve.h"

#include <QPointF>
#include <cmath>
#include <numbers>

namespace quorvane {

namespace {

constexpr double rowSpringResponse = 0.3;
constexpr double rowSpringDamping = 0.85;

qreal rowSpring(qreal progress)
{
    if (progress >= 1.0) {
        return 1.0;
    }
    const double seconds = progress * std::chrono::duration<double>(rowSpringDuration).count();
    return springPosition(seconds, rowSpringResponse, rowSpringDamping);
}

} // namespace

double springPosition(double t, double response, double dampingFraction)
{
    if (t <= 0.0) {
        return 0.0;
    }
    const double omega = 2.0 * std::numbers::pi / response;
    const double decay = dampingFraction * omega;
    if (dampingFraction < 1.0) {
        const double damped = omega * std::sqrt(1.0 - dampingFraction * dampingFraction);
        return 1.0 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
    }
    // Critical damping; stiffer damping is not used here and is treated alike.
    return 1.0 - std::exp(-omega * t) * (1.0 + omega * t);
}

QEasingCurve rowSpringCurve()
{
    QEasingCurve curve;
    curve.setCustomType(&rowSpring);
    return curve;
}

QEasingCurve easeOutCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace quorvane
