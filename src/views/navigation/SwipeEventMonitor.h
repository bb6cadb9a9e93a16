#pragma once

#include "views/navigation/SwipeRecognizer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

class QWheelEvent;

namespace quorvane {

// Watches the wheel events of one window and turns two-finger horizontal touchpad swipes into page
// or row swipes, which it swallows; vertical scrolls and mouse wheels reach the views untouched.
//
// Qt gives gesture phases only where the platform has them: on Wayland a touchpad scroll arrives
// as ScrollBegin (without a delta), ScrollUpdate..., ScrollEnd; on X11 every event has no phase, so
// a touchpad's events (device type TouchPad) are made into a gesture by timing: the first event
// begins it, a pause ends it. Deltas are pixels; where a touchpad gives only angles, an eighth of
// the angle, which is what the X11 input driver's scroll distance comes to.
class SwipeEventMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The window whose wheel events are watched (the popup's scene).
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // The list page is current: swipes go to the rows rather than to page navigation.
    Q_PROPERTY(bool isOnListPage READ isOnListPage WRITE setIsOnListPage NOTIFY isOnListPageChanged)
    // The monitor was started and not stopped since.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    // The gesture phases the swipe signals carry.
    enum Phase
    {
        None = SwipeRecognizer::None,
        Began = SwipeRecognizer::Began,
        Stationary = SwipeRecognizer::Stationary,
        Changed = SwipeRecognizer::Changed,
        Ended = SwipeRecognizer::Ended,
        Cancelled = SwipeRecognizer::Cancelled,
        MayBegin = SwipeRecognizer::MayBegin,
    };
    Q_ENUM(Phase)

    // A touchpad without gesture phases that sends nothing for this long has lifted its fingers.
    static constexpr std::chrono::milliseconds gesturePause{150};

    explicit SwipeEventMonitor(QObject* parent = nullptr);
    ~SwipeEventMonitor() override;

    // Longer only where the moments between events can't be kept, as under a loaded test run.
    void setGesturePause(std::chrono::milliseconds pause) { m_pause.setInterval(pause); }

    [[nodiscard]] QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    [[nodiscard]] bool isOnListPage() const { return m_isOnListPage; }
    void setIsOnListPage(bool value);
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Starting twice installs one filter.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    [[nodiscard]] const SwipeRecognizer& recognizer() const { return m_recognizer; }

Q_SIGNALS:
    void windowChanged();
    void isOnListPageChanged();
    void runningChanged();
    // A horizontal swipe while a page other than the list is current; phase as SwipeRecognizer::Phase.
    void pageSwipe(double deltaX, int phase);
    // A horizontal swipe on the list page.
    void rowSwipe(double deltaX, int phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the event should reach the window's items.
    bool handleWheel(const QWheelEvent& event);
    bool feed(const SwipeRecognizer::Input& input);
    void endTimedGesture();
    void install();
    void uninstall();
    void forgetGesture();

    QPointer<QWindow> m_window;
    QPointer<QWindow> m_filtered;
    bool m_isOnListPage = false;
    bool m_running = false;
    SwipeRecognizer m_recognizer;
    // A gesture of a touchpad without phases is under way; the timer ends it.
    bool m_timedGesture = false;
    QTimer m_pause;
    // A ScrollBegin without a delta, held until the first movement shows which way the gesture goes.
    std::unique_ptr<QWheelEvent> m_heldBegin;
    bool m_replaying = false;
};

} // namespace quorvane
