#include "views/screens/StoreSession.h"

#include "model/Account.h"
#include "store/DeploymentStore.h"

namespace quorvane {

StoreSession::StoreSession(QObject* parent) : QObject(parent) {}

DeploymentStore* StoreSession::store() const
{
    return m_store.data();
}

void StoreSession::setStore(DeploymentStore* store)
{
    m_store = store;
    Q_EMIT storeChanged();
}

void StoreSession::signIn(const QString& token)
{
    if (m_store.isNull()) {
        Q_EMIT signInFinished(false);
        return;
    }
    // Dropping the unfinished task lets it run on and free itself when it ends.
    [[maybe_unused]] QCoro::Task<> running = runSignIn(QPointer(this), m_store, token);
}

QCoro::Task<> StoreSession::runSignIn(QPointer<StoreSession> self, QPointer<DeploymentStore> store,
                                      QString token)
{
    const bool accepted = co_await store->signIn(std::move(token));
    if (!self.isNull()) {
        Q_EMIT self->signInFinished(accepted);
    }
}

void StoreSession::signOut()
{
    if (!m_store.isNull()) {
        m_store->signOut();
    }
}

void StoreSession::selectTeam(const QVariant& team)
{
    if (m_store.isNull()) {
        return;
    }
    if (team.canConvert<Team>()) {
        m_store->selectTeam(team.value<Team>());
    } else {
        m_store->selectTeam(std::nullopt);
    }
}

} // namespace quorvane
