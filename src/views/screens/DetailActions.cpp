#include "views/screens/DetailActions.h"

#include "store/DeploymentActions.h"
#include "store/DeploymentStore.h"

namespace quorvane {

DetailActions::DetailActions(QObject* parent) : QObject(parent) {}

DetailActions::~DetailActions() = default;

QObject* DetailActions::store() const
{
    return m_store.data();
}

void DetailActions::setStore(QObject* store)
{
    m_store = qobject_cast<DeploymentStore*>(store);
    rebuild();
    Q_EMIT storeChanged();
}

void DetailActions::setDeployment(const QVariant& deployment)
{
    m_deployment = deployment;
    rebuild();
    Q_EMIT deploymentChanged();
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
    const bool wasPerforming = isPerformingAction();
    if (m_actions != nullptr) {
        disconnect(m_actions, nullptr, this, nullptr);
        if (m_actions->isPerformingAction()) {
            // Its task holds it only weakly; it must outlive the task to clear its own flag, so
            // it frees itself once the action is over.
            m_actions->setParent(nullptr);
            connect(m_actions, &DeploymentActions::isPerformingActionChanged, m_actions,
                    &QObject::deleteLater);
        } else {
            delete m_actions;
        }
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
        connect(m_actions, &DeploymentActions::isPerformingActionChanged, this,
                &DetailActions::isPerformingActionChanged);
    }
    if (wasPerforming != isPerformingAction()) {
        Q_EMIT isPerformingActionChanged();
    }
}

} // namespace quorvane
