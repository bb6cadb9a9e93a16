#pragma once

#include "model/Deployment.h"
#include "store/DeploymentStore.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace quorvane {

class DeploymentActions;
// Cancel and redeploy of the deployment a detail page shows, for QML: DeploymentActions over the
// page's store and deployment. back() is emitted when an action has ended and the page should
// return to the list.
class DetailActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeploymentStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The Deployment the actions are for: the one the page opened with, then as the store's list
    // shows it now, so that a build that ended since no longer offers Cancel.
    Q_PROPERTY(QVariant deployment READ deployment WRITE setDeployment NOTIFY deploymentChanged)
    // An action is running; both controls are disabled.
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    // The deployment has not finished, so it can be canceled; neither action is offered once the
    // store shows another team than the one the deployment came from.
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY offersChanged)
    Q_PROPERTY(bool canRedeploy READ canRedeploy NOTIFY offersChanged)

public:
    explicit DetailActions(QObject* parent = nullptr);
    ~DetailActions() override;

    [[nodiscard]] DeploymentStore* store() const;
    void setStore(DeploymentStore* store);
    [[nodiscard]] QVariant deployment() const { return m_deployment; }
    void setDeployment(const QVariant& deployment);

    [[nodiscard]] bool isPerformingAction() const;
    [[nodiscard]] bool canCancel() const;
    [[nodiscard]] bool canRedeploy() const;

    // Both return at once; nothing happens without a store and a deployment, while another
    // action of this page runs, or when the state does not offer the action.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void redeploy();

Q_SIGNALS:
    void storeChanged();
    void deploymentChanged();
    void isPerformingActionChanged();
    void offersChanged();
    void back();

private:
    // A new DeploymentActions for the current store and deployment.
    void rebuild();
    // Takes the store's newer record of the deployment, when the list has one.
    void followStore();

    QPointer<DeploymentStore> m_store;
    QMetaObject::Connection m_storeConnection;
    QVariant m_deployment;
    DeploymentActions* m_actions = nullptr;
    // The deployment changed while an action ran.
    bool m_rebuildAfterAction = false;
};

} // namespace quorvane
