#pragma once

#include "components/FrameClock.h"

#include <QEasingCurve>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// A timeline that runs from 0 to 1 over `duration` and starts over, stepped by the shared frame
// clock at a bounded rate instead of by Qt Quick's animation driver, which steps at the display's
// rate.
//
// For slow, soft motion only: a dot's ring that grows by a few points a second moves less than a
// pixel between steps at 15 a second, which the eye can't tell from 60, and the window draws a quarter
// of the frames; however many loops run, they step together. Every step reads the clock, so a late
// step is dropped instead of slowing the motion down.
class FrameBoundedLoop : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    // One pass, in milliseconds.
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(QEasingCurve easing READ easing WRITE setEasing NOTIFY easingChanged)
    // The eased position in the current pass, 0 at its start; stays where it was while stopped.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

public:
    explicit FrameBoundedLoop(QObject* parent = nullptr);
    ~FrameBoundedLoop() override;

    [[nodiscard]] bool isRunning() const { return m_frames != nullptr; }
    // Starting begins a new pass at 0.
    void setRunning(bool running);
    [[nodiscard]] int duration() const { return m_duration; }
    void setDuration(int ms);
    [[nodiscard]] QEasingCurve easing() const { return m_easing; }
    void setEasing(const QEasingCurve& easing);
    [[nodiscard]] qreal progress() const { return m_progress; }

Q_SIGNALS:
    void runningChanged();
    void durationChanged();
    void easingChanged();
    void progressChanged();

private:
    void step();
    void setProgress(qreal value);
    void detach();

    QPointer<FrameClock> m_frames; // while running
    QElapsedTimer m_clock;
    QEasingCurve m_easing{QEasingCurve::Linear};
    int m_duration = 1000;
    qreal m_progress = 0;
};

} // namespace quorvane
