#include "components/FrameBoundedLoop.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
// Above this the motion would be no cheaper than the animation driver's own.
constexpr int highestRate = 60;
} // namespace

FrameBoundedLoop::FrameBoundedLoop(QObject* parent) : QObject(parent)
{
    // Precise: even steps look smoother than steps the system may shift by a few milliseconds.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1000 / m_framesPerSecond);
    connect(&m_timer, &QTimer::timeout, this, &FrameBoundedLoop::step);
}

void FrameBoundedLoop::setRunning(bool running)
{
    if (running == isRunning()) {
        return;
    }
    if (running) {
        m_clock.start();
        setProgress(m_easing.valueForProgress(0));
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT runningChanged();
}

void FrameBoundedLoop::setDuration(int ms)
{
    ms = std::max(1, ms);
    if (ms == m_duration) {
        return;
    }
    m_duration = ms;
    Q_EMIT durationChanged();
}

void FrameBoundedLoop::setFramesPerSecond(int rate)
{
    rate = std::clamp(rate, 1, highestRate);
    if (rate == m_framesPerSecond) {
        return;
    }
    m_framesPerSecond = rate;
    m_timer.setInterval(1000 / rate);
    Q_EMIT framesPerSecondChanged();
}

void FrameBoundedLoop::setEasing(const QEasingCurve& easing)
{
    if (easing == m_easing) {
        return;
    }
    m_easing = easing;
    Q_EMIT easingChanged();
}

void FrameBoundedLoop::step()
{
    const qint64 elapsed = m_clock.elapsed() % m_duration;
    setProgress(m_easing.valueForProgress(double(elapsed) / m_duration));
}

void FrameBoundedLoop::setProgress(qreal value)
{
    if (value == m_progress) {
        return;
    }
    m_progress = value;
    Q_EMIT progressChanged();
}

} // namespace quorvane
