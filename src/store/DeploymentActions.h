#pragma once

#include "model/Deployment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>

namespace quorvane {

class DeploymentStore;

// Cancel and redeploy of the deployment a detail page shows.
//
// An action asks the service, then reloads the list on success or reports the failure through
// the store, and returns the user to the list either way. It runs on even when the page that
// started it is gone, so the list still shows its outcome.
class DeploymentActions : public QObject
{
    Q_OBJECT
    // An action is running; both controls are disabled.
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    // The deployment has not finished, so it can be canceled.
    Q_PROPERTY(bool canCancel READ canCancel CONSTANT)
    // Every deployment can be deployed again.
    Q_PROPERTY(bool canRedeploy READ canRedeploy CONSTANT)

public:
    // deployment: the record as it was when the page opened; it is not read again.
    DeploymentActions(DeploymentStore& store, Deployment deployment, std::function<void()> onBack,
                      QObject* parent = nullptr);
    ~DeploymentActions() override;

    static bool offersCancel(DeploymentState state);
    static bool offersRedeploy(DeploymentState state);

    [[nodiscard]] bool isPerformingAction() const { return m_isPerformingAction; }
    [[nodiscard]] bool canCancel() const { return offersCancel(m_deployment.state); }
    [[nodiscard]] bool canRedeploy() const { return offersRedeploy(m_deployment.state); }
    [[nodiscard]] const Deployment& deployment() const { return m_deployment; }

    // Both return at once; nothing happens while another action runs or when the state does not
    // offer the action.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void redeploy();

Q_SIGNALS:
    void isPerformingActionChanged();

private:
    enum class Action
    {
        Cancel,
        Redeploy
    };

    void start(Action action);
    static QCoro::Task<> run(QPointer<DeploymentActions> self, DeploymentStore& store, Deployment deployment,
                             Action action, std::function<void()> onBack);
    void setIsPerformingAction(bool value);

    DeploymentStore& m_store;
    Deployment m_deployment;
    std::function<void()> m_onBack;
    bool m_isPerformingAction = false;
};

} // namespace quorvane
