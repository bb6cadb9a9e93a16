#include "views/navigation/SwipeEventMonitor.h"

#include <QCoreApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QWheelEvent>

namespace quorvane {

namespace {

bool fromTouchpad(const QWheelEvent& event)
{
    const QPointingDevice* device = event.pointingDevice();
    return device != nullptr && device->type() == QInputDevice::DeviceType::TouchPad;
}

QPointF pixels(const QWheelEvent& event)
{
    if (!event.pixelDelta().isNull()) {
        return {event.pixelDelta()};
    }
    return QPointF(event.angleDelta()) / 8.0;
}

} // namespace

SwipeEventMonitor::SwipeEventMonitor(QObject* parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(gesturePause);
    connect(&m_pause, &QTimer::timeout, this, &SwipeEventMonitor::endTimedGesture);
}

SwipeEventMonitor::~SwipeEventMonitor()
{
    stop();
}

void SwipeEventMonitor::setWindow(QWindow* window)
{
    if (m_window == window) {
        return;
    }
    uninstall();
    m_window = window;
    if (m_running) {
        install();
    }
    Q_EMIT windowChanged();
}

void SwipeEventMonitor::setIsOnListPage(bool value)
{
    if (m_isOnListPage == value) {
        return;
    }
    m_isOnListPage = value;
    Q_EMIT isOnListPageChanged();
}

void SwipeEventMonitor::start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    install();
    Q_EMIT runningChanged();
}

void SwipeEventMonitor::stop()
{
    if (!m_running) {
        return;
    }
    m_running = false;
    uninstall();
    forgetGesture();
    Q_EMIT runningChanged();
}

void SwipeEventMonitor::install()
{
    if (!m_window.isNull() && m_filtered != m_window) {
        m_window->installEventFilter(this);
        m_filtered = m_window;
    }
}

void SwipeEventMonitor::uninstall()
{
    if (!m_filtered.isNull()) {
        m_filtered->removeEventFilter(this);
    }
    m_filtered = nullptr;
}

void SwipeEventMonitor::forgetGesture()
{
    m_pause.stop();
    m_timedGesture = false;
    m_heldBegin.reset();
}

bool SwipeEventMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched == m_filtered && !m_replaying) {
        return !handleWheel(*static_cast<QWheelEvent*>(event));
    }
    return QObject::eventFilter(watched, event);
}

bool SwipeEventMonitor::handleWheel(const QWheelEvent& event)
{
    using P = SwipeRecognizer::Phase;
    const QPointF delta = pixels(event);
    switch (event.phase()) {
    case Qt::NoScrollPhase:
        if (!fromTouchpad(event)) {
            // A mouse wheel.
            return true;
        }
        m_pause.start();
        if (!m_timedGesture) {
            m_timedGesture = true;
            return feed({.phase = P::Began, .deltaX = delta.x(), .deltaY = delta.y()});
        }
        return feed({.phase = P::Changed, .deltaX = delta.x(), .deltaY = delta.y()});
    case Qt::ScrollBegin:
        if (delta.isNull()) {
            m_heldBegin.reset(static_cast<QWheelEvent*>(event.clone()));
            return false;
        }
        m_heldBegin.reset();
        return feed({.phase = P::Began, .deltaX = delta.x(), .deltaY = delta.y()});
    case Qt::ScrollUpdate: {
        if (!m_heldBegin) {
            return feed({.phase = P::Changed, .deltaX = delta.x(), .deltaY = delta.y()});
        }
        // The first movement begins the gesture; a vertical one gets its held ScrollBegin first, so
        // the scroll views see a whole gesture.
        std::unique_ptr<QWheelEvent> begin = std::move(m_heldBegin);
        const bool deliver = feed({.phase = P::Began, .deltaX = delta.x(), .deltaY = delta.y()});
        if (deliver && !m_filtered.isNull()) {
            m_replaying = true;
            QCoreApplication::sendEvent(m_filtered, begin.get());
            m_replaying = false;
        }
        return deliver;
    }
    case Qt::ScrollEnd:
        if (m_heldBegin) {
            // Fingers down and up without moving: nobody saw the beginning, nobody needs the end.
            m_heldBegin.reset();
            return false;
        }
        return feed({.phase = P::Ended, .deltaX = delta.x(), .deltaY = delta.y()});
    case Qt::ScrollMomentum:
        return feed({.momentumPhase = P::Changed, .deltaX = delta.x(), .deltaY = delta.y()});
    }
    return true;
}

void SwipeEventMonitor::endTimedGesture()
{
    if (!m_timedGesture) {
        return;
    }
    m_timedGesture = false;
    feed({.phase = SwipeRecognizer::Ended});
}

bool SwipeEventMonitor::feed(const SwipeRecognizer::Input& input)
{
    const SwipeRecognizer::Decision decision = m_recognizer.handle(input, m_isOnListPage);
    switch (decision.route) {
    case SwipeRecognizer::Route::Page:
        Q_EMIT pageSwipe(decision.deltaX, decision.phase);
        break;
    case SwipeRecognizer::Route::Row:
        Q_EMIT rowSwipe(decision.deltaX, decision.phase);
        break;
    case SwipeRecognizer::Route::None:
        break;
    }
    return decision.deliver;
}

} // namespace quorvane
