#include "components/FrameClock.h"

#include <QCoreApplication>

namespace quorvane {

FrameClock& FrameClock::shared()
{
    // Owned by the application, so it goes before the event loop's thread data does; a test that
    // makes a second application gets a second clock.
    static QPointer<FrameClock> clock;
    if (!clock) {
        clock = new FrameClock(QCoreApplication::instance());
    }
    return *clock;
}

FrameClock::FrameClock(QObject* parent) : QObject(parent)
{
    // Precise: even steps look smoother than steps the system may shift by a few milliseconds.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::tick);
}

void FrameClock::addFrameUser()
{
    ++m_frameUsers;
    reschedule();
}

void FrameClock::removeFrameUser()
{
    Q_ASSERT(m_frameUsers > 0);
    --m_frameUsers;
    reschedule();
}

void FrameClock::addSecondUser()
{
    ++m_secondUsers;
    reschedule();
}

void FrameClock::removeSecondUser()
{
    Q_ASSERT(m_secondUsers > 0);
    --m_secondUsers;
    reschedule();
}

void FrameClock::reschedule()
{
    if (m_frameUsers == 0 && m_secondUsers == 0) {
        m_timer.stop();
        return;
    }
    if (!m_clock.isValid()) {
        m_clock.start();
    }
    const int interval = m_frameUsers > 0 ? 1000 / framesPerSecond : 1000;
    if (!m_timer.isActive() || m_timer.interval() != interval) {
        m_timer.start(interval);
    }
}

void FrameClock::tick()
{
    if (m_frameUsers > 0) {
        Q_EMIT frame();
    }
    // Half a frame early counts, so that at one step a second every step is a second. A late step
    // skips seconds rather than sending them in a burst.
    const qint64 now = m_clock.elapsed();
    if (now - m_lastSecond >= 1000 - 500 / framesPerSecond) {
        m_lastSecond = now;
        if (m_secondUsers > 0) {
            Q_EMIT second();
        }
    }
}

SecondTicker::SecondTicker(QObject* parent) : QObject(parent) {}

SecondTicker::~SecondTicker()
{
    attach(false);
}

void SecondTicker::setRunning(bool running)
{
    if (running == m_running) {
        return;
    }
    m_running = running;
    if (m_complete) {
        attach(running);
    }
    Q_EMIT runningChanged();
}

void SecondTicker::componentComplete()
{
    m_complete = true;
    attach(m_running);
}

void SecondTicker::attach(bool on)
{
    if (on) {
        if (m_clock) {
            return;
        }
        m_clock = &FrameClock::shared();
        connect(m_clock, &FrameClock::second, this, &SecondTicker::triggered);
        m_clock->addSecondUser();
        Q_EMIT triggered();
    } else if (m_clock) {
        // Gone with the application, the clock has nobody to stop for.
        disconnect(m_clock, &FrameClock::second, this, &SecondTicker::triggered);
        m_clock->removeSecondUser();
        m_clock = nullptr;
    }
}

} // namespace quorvane
