#pragma once

#include "model/Deployment.h"
#include "model/Scope.h"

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
// started it is gone, so the list still shows its outcome. It reaches the scope (team) whose list
// delivered the deployment, never the one chosen since; once that scope is no longer shown, the
// deployment offers no action.
class DeploymentActions : public QObject
{
    Q_OBJECT
    // An action is running; both controls are disabled.
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    // The deployment has not finished, so it can be canceled.
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY offersChanged)
    // Every deployment of the shown scope can be deployed again.
    Q_PROPERTY(bool canRedeploy READ canRedeploy NOTIFY offersChanged)

public:
    // deployment: the record as it was when the page opened; it is not read again.
    DeploymentActions(DeploymentStore& store, Deployment deployment, std::function<void()> onBack,
                      QObject* parent = nullptr);
    ~DeploymentActions() override;

    static bool offersCancel(DeploymentState state);
    static bool offersRedeploy(DeploymentState state);

    [[nodiscard]] bool isPerformingAction() const { return m_isPerformingAction; }
    [[nodiscard]] bool canCancel() const { return isShown() && offersCancel(m_deployment.state); }
    [[nodiscard]] bool canRedeploy() const { return isShown() && offersRedeploy(m_deployment.state); }
    // The scope whose list delivered the deployment; none when no shown list held it.
    [[nodiscard]] const std::optional<Scope>& scope() const { return m_scope; }
    [[nodiscard]] const Deployment& deployment() const { return m_deployment; }

    // Both return at once; nothing happens while another action runs or when the state does not
    // offer the action.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void redeploy();

Q_SIGNALS:
    void isPerformingActionChanged();
    void offersChanged();

private:
    enum class Action
    {
        Cancel,
        Redeploy
    };

    // The deployment's scope is the one the store shows.
    [[nodiscard]] bool isShown() const;
    void start(Action action);
    static QCoro::Task<> run(QPointer<DeploymentActions> self, DeploymentStore& store, Scope scope,
                             Deployment deployment, Action action, std::function<void()> onBack);
    void setIsPerformingAction(bool value);

    DeploymentStore& m_store;
    Deployment m_deployment;
    std::optional<Scope> m_scope;
    std::function<void()> m_onBack;
    bool m_isPerformingAction = false;
};

} // namespace quorvane
