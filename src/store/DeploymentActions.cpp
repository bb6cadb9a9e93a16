#include "store/DeploymentActions.h"

#include "api/VercelAPI.h"
#include "store/DeploymentStore.h"

namespace quorvane {

DeploymentActions::DeploymentActions(DeploymentStore& store, Deployment deployment,
                                     std::function<void()> onBack, QObject* parent)
    : QObject(parent), m_store(store), m_deployment(std::move(deployment)),
      m_scope(store.scopeOf(m_deployment.uid)), m_onBack(std::move(onBack))
{
    connect(&store, &DeploymentStore::shownScopeChanged, this, &DeploymentActions::offersChanged);
}

DeploymentActions::~DeploymentActions() = default;

bool DeploymentActions::offersCancel(DeploymentState state)
{
    return isUnfinished(state);
}

bool DeploymentActions::offersRedeploy(DeploymentState /*state*/)
{
    return true;
}

bool DeploymentActions::isShown() const
{
    return m_scope && *m_scope == m_store.shownScope();
}

void DeploymentActions::cancel()
{
    if (canCancel()) {
        start(Action::Cancel);
    }
}

void DeploymentActions::redeploy()
{
    if (canRedeploy()) {
        start(Action::Redeploy);
    }
}

void DeploymentActions::start(Action action)
{
    if (m_isPerformingAction) {
        return;
    }
    setIsPerformingAction(true);
    // Dropping the unfinished task lets it run on and free itself when it ends.
    [[maybe_unused]] QCoro::Task<> running = run(QPointer(this), m_store, *m_scope, m_deployment, action, m_onBack);
}

QCoro::Task<> DeploymentActions::run(QPointer<DeploymentActions> self, DeploymentStore& store, Scope scope,
                                     Deployment deployment, Action action, std::function<void()> onBack)
{
    std::optional<ClientError> failure;
    if (action == Action::Cancel) {
        auto result = co_await store.api().cancelDeployment(scope, deployment.uid);
        if (!result) {
            failure = result.error();
        }
    } else {
        auto result = co_await store.api().redeploy(scope, deployment);
        if (!result) {
            failure = result.error();
        }
    }

    // Nothing is changed locally: the list shows what the service reports afterwards.
    if (failure) {
        store.handleError(*failure);
    } else {
        co_await store.loadDeployments();
    }

    if (self) {
        self->setIsPerformingAction(false);
    }
    if (onBack) {
        onBack();
    }
}

void DeploymentActions::setIsPerformingAction(bool value)
{
    m_isPerformingAction = value;
    Q_EMIT isPerformingActionChanged();
}

} // namespace quorvane
