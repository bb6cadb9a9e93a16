#include "views/screens/DetailActions.h"

#include "store/DeploymentActions.h"
#include "store/DeploymentStore.h"

#include <algorithm>

namespace quorvane {

DetailActions::DetailActions(QObject* parent) : QObject(parent) {}

DetailActions::~DetailActions() = default;

DeploymentStore* DetailActions::store() const
{
    return m_store.data();
}

void DetailActions::setStore(DeploymentStore* store)
{
    disconnect(m_storeConnection);
    m_store = store;
    if (m_store)
        m_storeConnection =
            connect(m_store, &DeploymentStore::deploymentsChanged, this, &DetailActions::followStore);
    rebuild();
    Q_EMIT storeChanged();
    followStore();
}

void DetailActions::followStore()
{
    if (m_store.isNull() || !m_deployment.canConvert<Deployment>())
        return;
    const Deployment shown = m_deployment.value<Deployment>();
    const QList<Deployment>& listed = m_store->deployments();
    const auto found = std::ranges::find(listed, shown.uid, &Deployment::uid);
    // One that left the list keeps what it was last seen as.
    if (found != listed.cend() && *found != shown)
        setDeployment(QVariant::fromValue(*found));
}

void DetailActions::setDeployment(const QVariant& deployment)
{
    const bool same = deployment.canConvert<Deployment>() && m_deployment.canConvert<Deployment>() &&
                      deployment.value<Deployment>() == m_deployment.value<Deployment>();
    m_deployment = deployment;
    if (same) {
        return;
    }
    // A running action finishes with the record it started with; the new one takes over after.
    if (isPerformingAction()) {
        m_rebuildAfterAction = true;
    } else {
        rebuild();
    }
    Q_EMIT deploymentChanged();
    followStore();
}

bool DetailActions::isPerformingAction() const
{
    return m_actions != nullptr && m_actions->isPerformingAction();
}

bool DetailActions::canCancel() const
{
    return m_actions != nullptr && m_actions->canCancel();
}

bool DetailActions::canRedeploy() const
{
    return m_actions != nullptr && m_actions->canRedeploy();
}

void DetailActions::cancel()
{
    if (m_actions != nullptr) {
        m_actions->cancel();
    }
}

void DetailActions::redeploy()
{
    if (m_actions != nullptr) {
        m_actions->redeploy();
    }
}

void DetailActions::rebuild()
{
    m_rebuildAfterAction = false;
    const bool wasPerforming = isPerformingAction();
    if (m_actions != nullptr) {
        disconnect(m_actions, nullptr, this, nullptr);
        // Later: this may run inside its own signal. One still running goes on without it (its
        // task holds it only weakly) and still returns to the list.
        m_actions->deleteLater();
        m_actions = nullptr;
    }

    if (!m_store.isNull() && m_deployment.canConvert<Deployment>()) {
        const QPointer<DetailActions> self(this);
        m_actions = new DeploymentActions(
            *m_store, m_deployment.value<Deployment>(),
            [self] {
                if (!self.isNull()) {
                    Q_EMIT self->back();
                }
            },
            this);
        connect(m_actions, &DeploymentActions::offersChanged, this, &DetailActions::offersChanged);
        connect(m_actions, &DeploymentActions::isPerformingActionChanged, this, [this] {
            Q_EMIT isPerformingActionChanged();
            if (m_rebuildAfterAction && !isPerformingAction()) {
                rebuild();
                Q_EMIT deploymentChanged();
            }
        });
    }
    if (wasPerforming != isPerformingAction()) {
        Q_EMIT isPerformingActionChanged();
    }
    Q_EMIT offersChanged();
}

} // namespace quorvane
