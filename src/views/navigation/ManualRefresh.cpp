#include "views/navigation/ManualRefresh.h"

#include "store/DeploymentStore.h"

#include <QCoroTask>
#include <QTimer>
#include <functional>

namespace quorvane {

namespace {

// Arguments by value: the caller's frame is gone when the refresh returns.
QCoro::Task<> refreshThen(QPointer<DeploymentStore> store, QPointer<ManualRefresh> owner,
                          std::function<void()> done)
{
    if (!store.isNull()) {
        co_await store->refresh();
    }
    if (!owner.isNull()) {
        // On a later turn of the event loop, as a separate step after the refresh.
        QTimer::singleShot(0, owner.get(), std::move(done));
    }
}

} // namespace

ManualRefresh::ManualRefresh(QObject* parent) : QObject(parent) {}

DeploymentStore* ManualRefresh::store() const
{
    return m_store.get();
}

void ManualRefresh::setStore(DeploymentStore* store)
{
    if (m_store == store) {
        return;
    }
    m_store = store;
    Q_EMIT storeChanged();
}

bool ManualRefresh::start()
{
    if (m_running || m_store.isNull()) {
        return false;
    }
    setRunning(true);
    // Dropping an unfinished task lets it run on and free itself when it ends.
    [[maybe_unused]] QCoro::Task<> running = refreshThen(m_store, this, [this] {
        setRunning(false);
        Q_EMIT finished();
    });
    return true;
}

void ManualRefresh::setRunning(bool running)
{
    if (m_running == running) {
        return;
    }
    m_running = running;
    Q_EMIT runningChanged();
}

} // namespace quorvane
