#pragma once

#include "store/DeploymentStore.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// Runs the store's refresh for the header's refresh button and says while it runs, so the view can
// show a spinner for exactly that long. Refreshes started elsewhere (the timer) are not its own.
class ManualRefresh : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The store whose refresh runs.
    Q_PROPERTY(DeploymentStore* store READ store WRITE setStore NOTIFY storeChanged)
    // A refresh started here has not finished.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    explicit ManualRefresh(QObject* parent = nullptr);

    [[nodiscard]] DeploymentStore* store() const;
    void setStore(DeploymentStore* store);
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Starts a refresh unless one started here still runs, or there is no store; true when started.
    Q_INVOKABLE bool start();

Q_SIGNALS:
    void storeChanged();
    void runningChanged();
    // The refresh started here has returned, whatever its outcome.
    void finished();

private:
    void setRunning(bool running);

    QPointer<DeploymentStore> m_store;
    bool m_running = false;
};

} // namespace quorvane
