#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// The one clock that every slow motion and every once-a-second text of the popup steps on. With a
// timer each, three building rows would change the scene at three moments and the window would
// draw three times as often; stepped together, any number of them cost the frames of one.
//
// It runs only while something uses it: at 15 steps a second while a motion does, at one a second
// while only seconds are counted. While frames run, `second` comes on the first frame a second after
// the last one.
class FrameClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int framesPerSecond = 15;

    // The GUI thread's clock, owned by the application.
    static FrameClock& shared();

    void addFrameUser();
    void removeFrameUser();
    void addSecondUser();
    void removeSecondUser();

Q_SIGNALS:
    void frame();
    void second();

private:
    explicit FrameClock(QObject* parent);
    void tick();
    void reschedule();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastSecond = 0;
    int m_frameUsers = 0;
    int m_secondUsers = 0;
};

// A timer that triggers once a second on the shared clock, and once at its start; for a text that
// counts seconds, like a build's time.
class SecondTicker : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    explicit SecondTicker(QObject* parent = nullptr);
    ~SecondTicker() override;

    [[nodiscard]] bool isRunning() const { return m_running; }
    void setRunning(bool running);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void runningChanged();
    void triggered();

private:
    void attach(bool on);

    QPointer<FrameClock> m_clock; // while attached
    bool m_running = false;
    bool m_complete = false;
};

} // namespace quorvane
