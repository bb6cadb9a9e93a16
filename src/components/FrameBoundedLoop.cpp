#include "components/FrameBoundedLoop.h"

#include <algorithm>

namespace quorvane {

FrameBoundedLoop::FrameBoundedLoop(QObject* parent) : QObject(parent) {}

FrameBoundedLoop::~FrameBoundedLoop()
{
    detach();
}

void FrameBoundedLoop::setRunning(bool running)
{
    if (running == isRunning()) {
        return;
    }
    if (running) {
        m_clock.start();
        setProgress(m_easing.valueForProgress(0));
        m_frames = &FrameClock::shared();
        connect(m_frames, &FrameClock::frame, this, &FrameBoundedLoop::step);
        m_frames->addFrameUser();
    } else {
        detach();
    }
    Q_EMIT runningChanged();
}

void FrameBoundedLoop::detach()
{
    if (!m_frames) {
        return;
    }
    disconnect(m_frames, &FrameClock::frame, this, &FrameBoundedLoop::step);
    m_frames->removeFrameUser();
    m_frames = nullptr;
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
