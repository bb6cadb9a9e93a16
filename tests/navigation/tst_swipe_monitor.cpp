#include "views/navigation/SwipeEventMonitor.h"
#include "views/navigation/SwipeRecognizer.h"

#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <memory>

using namespace Qt::StringLiterals;
using quorvane::SwipeEventMonitor;
using quorvane::SwipeRecognizer;

namespace {

using P = SwipeRecognizer::Phase;
using Route = SwipeRecognizer::Route;

struct Step
{
    SwipeRecognizer::Input input;
    bool onListPage = false;
    SwipeRecognizer::Decision expected;
};

SwipeRecognizer::Input phase(int p, double dx = 0, double dy = 0)
{
    return {.phase = p, .deltaX = dx, .deltaY = dy};
}

SwipeRecognizer::Input momentum(int p, double dx = 0, double dy = 0)
{
    return {.momentumPhase = p, .deltaX = dx, .deltaY = dy};
}

const SwipeRecognizer::Decision deliver{};
const SwipeRecognizer::Decision swallow{.deliver = false};

SwipeRecognizer::Decision page(double dx, int p)
{
    return {.deliver = false, .route = Route::Page, .deltaX = dx, .phase = p};
}

SwipeRecognizer::Decision row(double dx, int p)
{
    return {.deliver = false, .route = Route::Row, .deltaX = dx, .phase = p};
}

const char* routeName(Route route)
{
    switch (route) {
    case Route::None:
        return "none";
    case Route::Page:
        return "page";
    case Route::Row:
        return "row";
    }
    return "?";
}

QByteArray describe(const SwipeRecognizer::Decision& d)
{
    return QByteArray(d.deliver ? "deliver" : "swallow") + " route=" + routeName(d.route) +
           " dx=" + QByteArray::number(d.deltaX) + " phase=" + QByteArray::number(d.phase);
}

// A window that records the wheel events that reach it, as the scene's items would get them.
class RecordingWindow : public QWindow
{
public:
    struct Seen
    {
        Qt::ScrollPhase phase;
        QPoint pixelDelta;
        QPoint angleDelta;
    };
    QList<Seen> seen;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        seen.append({event->phase(), event->pixelDelta(), event->angleDelta()});
        event->accept();
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class SwipeMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void recognizer_data();
    void recognizer();

    void mouseWheelPassesUntouched();
    void x11TouchpadGestureEndsAfterPause_data();
    void x11TouchpadGestureEndsAfterPause();
    void x11TouchpadVerticalScrollsTheViews();
    void waylandHorizontalSwipeIsSwallowed();
    void waylandVerticalScrollGetsItsBeginBack();
    void waylandTouchWithoutMovementReachesNobody();
    void momentumAfterHorizontalIsSwallowed();
    void startTwiceInstallsOneFilter();
    void stopAndDestructionLetEventsThrough();
    void followsANewWindow();

private:
    void send(Qt::ScrollPhase phase, QPoint pixelDelta, QPoint angleDelta, const QPointingDevice* device);
    void touchpad(QPoint angleDelta) { send(Qt::NoScrollPhase, {}, angleDelta, m_touchpad.get()); }
    void wayland(Qt::ScrollPhase phase, QPoint pixelDelta = {})
    {
        // Wayland's angle follows the pixels, as Qt's Wayland client makes it.
        send(phase, pixelDelta, pixelDelta * 12, m_touchpad.get());
    }

    std::unique_ptr<RecordingWindow> m_window;
    std::unique_ptr<QPointingDevice> m_touchpad;
    std::unique_ptr<QPointingDevice> m_mouse;
};

void SwipeMonitorTest::init()
{
    m_window = std::make_unique<RecordingWindow>();
    m_window->resize(380, 500);
    if (!m_touchpad) {
        m_touchpad = std::make_unique<QPointingDevice>(
            u"touchpad"_s, 7, QInputDevice::DeviceType::TouchPad, QPointingDevice::PointerType::Finger,
            QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 5, 2);
        m_mouse = std::make_unique<QPointingDevice>(
            u"mouse"_s, 8, QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic,
            QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 1, 3);
    }
}

void SwipeMonitorTest::send(Qt::ScrollPhase phase, QPoint pixelDelta, QPoint angleDelta,
                            const QPointingDevice* device)
{
    QWheelEvent event(QPointF(190, 250), QPointF(190, 250), pixelDelta, angleDelta, Qt::NoButton,
                      Qt::NoModifier, phase, false, Qt::MouseEventNotSynthesized, device);
    QCoreApplication::sendEvent(m_window.get(), &event);
}

void SwipeMonitorTest::recognizer_data()
{
    QTest::addColumn<QList<Step>>("steps");

    QTest::newRow("horizontal on a page: every phase to the page, none to the views")
        << QList<Step>{{phase(P::Began, 5, 1), false, page(5, P::Began)},
                       // The first event decides: turning vertical later changes nothing.
                       {phase(P::Changed, 2, 30), false, page(2, P::Changed)},
                       {phase(P::Stationary), false, page(0, P::Stationary)},
                       {phase(P::Ended), false, page(0, P::Ended)}};
    QTest::newRow("horizontal on the list: to the rows")
        << QList<Step>{{phase(P::Began, -6, 2), true, row(-6, P::Began)},
                       {phase(P::Changed, -9, 0), true, row(-9, P::Changed)},
                       {phase(P::Cancelled), true, row(0, P::Cancelled)}};
    QTest::newRow("leftward and larger than the vertical delta is horizontal")
        << QList<Step>{{phase(P::Began, -4, 3), false, page(-4, P::Began)}};
    QTest::newRow("the page is asked at each dispatch")
        << QList<Step>{{phase(P::Began, 5, 0), false, page(5, P::Began)},
                       {phase(P::Changed, 5, 0), true, row(5, P::Changed)}};
    QTest::newRow("equal deltas are vertical")
        << QList<Step>{{phase(P::Began, 3, -3), false, deliver},
                       {phase(P::Changed, 40, 0), false, deliver},
                       {phase(P::Ended), false, deliver},
                       // No momentum is swallowed after a vertical gesture.
                       {momentum(P::Changed, 10, 0), false, deliver}};
    QTest::newRow("both deltas zero is vertical")
        << QList<Step>{{phase(P::Began), false, deliver}, {phase(P::Changed, 40, 0), false, deliver}};
    QTest::newRow("vertical first, sideways later stays with the views")
        << QList<Step>{{phase(P::Began, 1, 8), true, deliver}, {phase(P::Changed, 50, 0), true, deliver}};
    QTest::newRow("momentum swallowed up to and with its end, delivered after")
        << QList<Step>{{phase(P::Began, 8, 0), false, page(8, P::Began)},
                       {phase(P::Ended), false, page(0, P::Ended)},
                       {momentum(P::Began, 20, 0), false, swallow},
                       {momentum(P::Changed, 12, 0), false, swallow},
                       {momentum(P::Ended), false, swallow},
                       {momentum(P::Changed, 3, 0), false, deliver}};
    QTest::newRow("a cancelled horizontal gesture swallows its momentum too")
        << QList<Step>{{phase(P::Began, 8, 0), true, row(8, P::Began)},
                       {phase(P::Cancelled), true, row(0, P::Cancelled)},
                       {momentum(P::Changed, 4, 0), true, swallow}};
    QTest::newRow("a new gesture's began clears leftover momentum")
        << QList<Step>{{phase(P::Began, 8, 0), false, page(8, P::Began)},
                       {phase(P::Ended), false, page(0, P::Ended)},
                       {phase(P::Began, 0, 6), false, deliver},
                       {momentum(P::Changed, 5, 0), false, deliver}};
    QTest::newRow("events without a phase (wheels) always pass, even mid-swipe")
        << QList<Step>{{phase(P::None, 0, 120), false, deliver},
                       {phase(P::Began, 8, 0), false, page(8, P::Began)},
                       {phase(P::None, 120, 0), false, deliver},
                       {phase(P::Changed, 4, 0), false, page(4, P::Changed)}};
    QTest::newRow("movement without a began reaches the views")
        << QList<Step>{{phase(P::Changed, 30, 0), false, deliver},
                       {phase(P::MayBegin, 30, 0), false, deliver},
                       {phase(P::Ended), false, deliver}};
    QTest::newRow("may-begin inside a horizontal gesture is dispatched with its phase")
        << QList<Step>{{phase(P::Began, 8, 0), false, page(8, P::Began)},
                       {phase(P::MayBegin, 1, 0), false, page(1, P::MayBegin)}};
}

void SwipeMonitorTest::recognizer()
{
    QFETCH(QList<Step>, steps);
    SwipeRecognizer recognizer;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        const SwipeRecognizer::Decision actual = recognizer.handle(step.input, step.onListPage);
        QVERIFY2(actual == step.expected,
                 QByteArray("step " + QByteArray::number(i) + ": " + describe(actual) + " instead of " +
                            describe(step.expected))
                     .constData());
    }
}

void SwipeMonitorTest::mouseWheelPassesUntouched()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.start();
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);
    QSignalSpy rows(&monitor, &SwipeEventMonitor::rowSwipe);

    // A tilt wheel sideways, and one that scrolls in pixels: neither is a touchpad.
    send(Qt::NoScrollPhase, {}, QPoint(120, 0), m_mouse.get());
    send(Qt::NoScrollPhase, QPoint(30, 0), QPoint(240, 0), m_mouse.get());
    QTest::qWait(int(SwipeEventMonitor::gesturePause.count()) + 50);

    QCOMPARE(m_window->seen.size(), 2);
    QCOMPARE(m_window->seen.at(0).angleDelta, QPoint(120, 0));
    QCOMPARE(m_window->seen.at(1).pixelDelta, QPoint(30, 0));
    QCOMPARE(pages.size() + rows.size(), 0);
}

void SwipeMonitorTest::x11TouchpadGestureEndsAfterPause_data()
{
    QTest::addColumn<bool>("onListPage");
    QTest::newRow("page") << false;
    QTest::newRow("list") << true;
}

void SwipeMonitorTest::x11TouchpadGestureEndsAfterPause()
{
    QFETCH(bool, onListPage);
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.setIsOnListPage(onListPage);
    // Ten times the pause, and gaps of six tenths of it: a busy machine that runs the test late
    // still keeps each gap shorter than the pause, and the two together are longer, so a pause
    // counted from the gesture's start instead of from its last event ends it too early.
    const auto pause = SwipeEventMonitor::gesturePause * 10;
    const int gap = int(pause.count()) * 6 / 10;
    monitor.setGesturePause(pause);
    monitor.start();
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);
    QSignalSpy rows(&monitor, &SwipeEventMonitor::rowSwipe);
    QSignalSpy& swipes = onListPage ? rows : pages;
    QSignalSpy& others = onListPage ? pages : rows;

    // Angles only, as X11 gives them; an eighth of the angle in pixels.
    touchpad(QPoint(80, -8));
    QTest::qWait(gap);
    touchpad(QPoint(160, 0));
    QTest::qWait(gap);
    touchpad(QPoint(-40, 24));
    // Gaps shorter than the pause keep one gesture going.
    QCOMPARE(swipes.size(), 3);
    QCOMPARE(swipes.at(0), (QVariantList{10.0, int(P::Began)}));
    QCOMPARE(swipes.at(1), (QVariantList{20.0, int(P::Changed)}));
    QCOMPARE(swipes.at(2), (QVariantList{-5.0, int(P::Changed)}));

    QVERIFY(swipes.wait(int(pause.count()) * 4));
    QCOMPARE(swipes.size(), 4);
    QCOMPARE(swipes.at(3), (QVariantList{0.0, int(P::Ended)}));
    QVERIFY(m_window->seen.isEmpty());
    QCOMPARE(others.size(), 0);

    // After the pause the next movement is a gesture of its own, classified afresh.
    touchpad(QPoint(0, -120));
    touchpad(QPoint(200, 0));
    QCOMPARE(swipes.size(), 4);
    QCOMPARE(m_window->seen.size(), 2);
}

void SwipeMonitorTest::x11TouchpadVerticalScrollsTheViews()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.start();
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);

    // A driver that reports pixels as well: those are the deltas.
    send(Qt::NoScrollPhase, QPoint(0, -12), QPoint(0, -96), m_touchpad.get());
    send(Qt::NoScrollPhase, QPoint(40, -2), QPoint(320, -16), m_touchpad.get());
    QTest::qWait(int(SwipeEventMonitor::gesturePause.count()) + 80);
    QCOMPARE(m_window->seen.size(), 2);
    QCOMPARE(m_window->seen.at(0).pixelDelta, QPoint(0, -12));
    QCOMPARE(m_window->seen.at(0).phase, Qt::NoScrollPhase);
    QCOMPARE(pages.size(), 0);
    QVERIFY(!monitor.recognizer().isTracking());
}

void SwipeMonitorTest::waylandHorizontalSwipeIsSwallowed()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.start();
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);

    // Qt's Wayland client opens a finger scroll with a ScrollBegin that has no delta yet.
    wayland(Qt::ScrollBegin);
    QCOMPARE(pages.size(), 0);
    wayland(Qt::ScrollUpdate, QPoint(12, 3));
    wayland(Qt::ScrollUpdate, QPoint(7, 9));
    wayland(Qt::ScrollEnd);

    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages.at(0), (QVariantList{12.0, int(P::Began)}));
    QCOMPARE(pages.at(1), (QVariantList{7.0, int(P::Changed)}));
    QCOMPARE(pages.at(2), (QVariantList{0.0, int(P::Ended)}));
    QVERIFY(m_window->seen.isEmpty());

    // A begin that carries its delta is classified on itself.
    wayland(Qt::ScrollBegin, QPoint(-5, 1));
    QCOMPARE(pages.size(), 4);
    QCOMPARE(pages.at(3), (QVariantList{-5.0, int(P::Began)}));
    QVERIFY(m_window->seen.isEmpty());
}

void SwipeMonitorTest::waylandVerticalScrollGetsItsBeginBack()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.start();
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);

    wayland(Qt::ScrollBegin);
    QVERIFY(m_window->seen.isEmpty());
    wayland(Qt::ScrollUpdate, QPoint(2, -14));
    wayland(Qt::ScrollUpdate, QPoint(30, 0));
    wayland(Qt::ScrollEnd);

    // The scroll views see the whole gesture, in order, the held begin first.
    QCOMPARE(m_window->seen.size(), 4);
    QCOMPARE(m_window->seen.at(0).phase, Qt::ScrollBegin);
    QCOMPARE(m_window->seen.at(1).phase, Qt::ScrollUpdate);
    QCOMPARE(m_window->seen.at(1).pixelDelta, QPoint(2, -14));
    QCOMPARE(m_window->seen.at(2).pixelDelta, QPoint(30, 0));
    QCOMPARE(m_window->seen.at(3).phase, Qt::ScrollEnd);
    QCOMPARE(pages.size(), 0);
}

void SwipeMonitorTest::waylandTouchWithoutMovementReachesNobody()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.start();
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);

    wayland(Qt::ScrollBegin);
    wayland(Qt::ScrollEnd);
    QVERIFY(m_window->seen.isEmpty());
    QCOMPARE(pages.size(), 0);

    // And it leaves nothing behind for the next gesture.
    wayland(Qt::ScrollBegin);
    wayland(Qt::ScrollUpdate, QPoint(0, 10));
    QCOMPARE(m_window->seen.size(), 2);
    QCOMPARE(m_window->seen.at(0).phase, Qt::ScrollBegin);
}

void SwipeMonitorTest::momentumAfterHorizontalIsSwallowed()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    monitor.start();

    wayland(Qt::ScrollBegin, QPoint(10, 0));
    wayland(Qt::ScrollEnd);
    wayland(Qt::ScrollMomentum, QPoint(6, 0));
    QVERIFY(m_window->seen.isEmpty());
    QVERIFY(monitor.recognizer().consumesMomentum());

    // A vertical gesture clears it: its momentum scrolls the views.
    wayland(Qt::ScrollBegin, QPoint(0, 10));
    wayland(Qt::ScrollEnd);
    wayland(Qt::ScrollMomentum, QPoint(0, 6));
    QCOMPARE(m_window->seen.size(), 3);
    QCOMPARE(m_window->seen.at(2).phase, Qt::ScrollMomentum);
}

void SwipeMonitorTest::startTwiceInstallsOneFilter()
{
    SwipeEventMonitor monitor;
    monitor.setWindow(m_window.get());
    QSignalSpy running(&monitor, &SwipeEventMonitor::runningChanged);
    monitor.start();
    monitor.start();
    QCOMPARE(running.size(), 1);
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);

    wayland(Qt::ScrollBegin, QPoint(10, 0));
    QCOMPARE(pages.size(), 1);
    // Stopped once, nothing is left filtering.
    monitor.stop();
    wayland(Qt::ScrollUpdate, QPoint(10, 0));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(m_window->seen.size(), 1);
}

void SwipeMonitorTest::stopAndDestructionLetEventsThrough()
{
    auto monitor = std::make_unique<SwipeEventMonitor>();
    monitor->setWindow(m_window.get());
    // Not started: nothing is watched.
    wayland(Qt::ScrollBegin, QPoint(10, 0));
    QCOMPARE(m_window->seen.size(), 1);

    monitor->start();
    touchpad(QPoint(80, 0));
    QCOMPARE(m_window->seen.size(), 1);
    // Stopping mid-gesture drops the pending end: no late signal.
    QSignalSpy pages(monitor.get(), &SwipeEventMonitor::pageSwipe);
    monitor->stop();
    QTest::qWait(int(SwipeEventMonitor::gesturePause.count()) + 80);
    QCOMPARE(pages.size(), 0);

    monitor->start();
    monitor.reset();
    wayland(Qt::ScrollBegin, QPoint(10, 0));
    QCOMPARE(m_window->seen.size(), 2);
}

void SwipeMonitorTest::followsANewWindow()
{
    SwipeEventMonitor monitor;
    monitor.start();
    // Started before it has a window: it watches the window once it gets one.
    monitor.setWindow(m_window.get());
    QSignalSpy pages(&monitor, &SwipeEventMonitor::pageSwipe);
    wayland(Qt::ScrollBegin, QPoint(10, 0));
    QCOMPARE(pages.size(), 1);

    RecordingWindow other;
    monitor.setWindow(&other);
    wayland(Qt::ScrollBegin, QPoint(10, 0));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(m_window->seen.size(), 1);
    monitor.setWindow(nullptr);
}

QTEST_MAIN(SwipeMonitorTest)
#include "tst_swipe_monitor.moc"
