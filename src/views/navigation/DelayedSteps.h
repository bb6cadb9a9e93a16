#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// Runs functions a given time from now on the main thread. A step, once scheduled, is never
// cancelled by later ones; it is dropped only when this object goes away, which holds its owner
// weakly.
class DelayedSteps : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DelayedSteps(QObject* parent = nullptr);

    // Calls step (a function) ms milliseconds from now.
    Q_INVOKABLE void after(int ms, const QJSValue& step);
    // Steps scheduled and not yet run.
    [[nodiscard]] Q_INVOKABLE int pending() const { return m_pending; }

private:
    int m_pending = 0;
};

} // namespace quorvane
