#pragma once

#include "api/APIError.h"
#include "model/Account.h"
#include "model/Deployment.h"
#include "model/Scope.h"
#include "storage/MessageCenter.h"
#include "store/AccountSession.h"
#include "store/ChangeDetector.h"
#include "store/DeploymentFeed.h"
#include "store/MenuBarStatus.h"
#include "store/RefreshSchedule.h"
#include "store/ScopeWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace quorvane {

class KeychainManager;
class NotificationManager;
class SettingsManager;
class VercelAPI;

// The one observable application state, and what ties its parts together: the session
// (AccountSession), the team and project chosen with their projects, the deployments of that
// choice (one DeploymentFeed, replaced at every change of team or project), the refresh timer
// (RefreshSchedule), the notifications (ChangeDetector) and the tray icon's state (MenuBarStatus).
//
// Lives on the main thread; every property is written there and signals on every assignment,
// also of an equal value. Operations that talk to the service are coroutines that ask, wait, then
// apply the answer only if the tickets they took before asking (AnswerGuard) are still current;
// there is no lock and no queue.
class DeploymentStore : public QObject
{
    Q_OBJECT
    // The C++ getters below carry the precise types; these properties give QML the same values in
    // forms it can read: a missing record or cursor is null, a missing text is empty.

    // A token is stored and the user is signed in.
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    // At start, until the keychain has answered whether it holds a token: a slow or stopped secret
    // store must not look like a signed-out user.
    Q_PROPERTY(bool isWaitingForKeychain READ isWaitingForKeychain NOTIFY isWaitingForKeychainChanged)
    // The signed-in user (a User); null until the user request succeeded, always null for a scoped token.
    Q_PROPERTY(QVariant currentUser READ qmlCurrentUser NOTIFY currentUserChanged)
    // The token may not read the user (it is limited to a team or project).
    Q_PROPERTY(bool isScopedToken READ isScopedToken NOTIFY isScopedTokenChanged)
    // The user's teams (Team), in the service's order; empty for a scoped token.
    Q_PROPERTY(QVariantList teams READ qmlTeams NOTIFY teamsChanged)
    // The chosen team; null is the personal account.
    Q_PROPERTY(QVariant selectedTeam READ qmlSelectedTeam NOTIFY selectedTeamChanged)
    // Projects (Project) of the chosen account, the first page only.
    Q_PROPERTY(QVariantList projects READ qmlProjects NOTIFY projectsChanged)
    // The chosen project; null is all projects.
    Q_PROPERTY(QVariant selectedProject READ qmlSelectedProject NOTIFY selectedProjectChanged)
    // The loaded deployments (Deployment) of the chosen team and project, newest first: the latest
    // first page, then older pages. Empty after a change of team or project until its first answer.
    Q_PROPERTY(QVariantList deployments READ qmlDeployments NOTIFY deploymentsChanged)
    // Cursor of the next older page; null when there is none.
    Q_PROPERTY(QVariant nextPage READ qmlNextPage NOTIFY nextPageChanged)
    // A request for an older page is running.
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    // The last request for an older page failed.
    Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY loadMoreFailedChanged)
    // The initial load or a sign-in is running.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The chosen team and project have asked for their first page and had no answer yet.
    Q_PROPERTY(bool isAwaitingFirstPage READ isAwaitingFirstPage NOTIFY isAwaitingFirstPageChanged)
    // "All Teams" is chosen: deployments is every scope's list merged, newest first.
    Q_PROPERTY(bool isAllTeams READ isAllTeams NOTIFY isAllTeamsChanged)
    // The teams "All Teams" leaves out because they refuse the token, by name; empty when none.
    Q_PROPERTY(QStringList refusedTeams READ refusedTeams NOTIFY isAllTeamsChanged)
    // Message of the last failure; empty when there is none.
    Q_PROPERTY(QString error READ qmlError NOTIFY errorChanged)
    // Why the user was signed out without asking, for the sign-in page; empty when not.
    Q_PROPERTY(QString signedOutReason READ qmlSignedOutReason NOTIFY signedOutReasonChanged)
    // Uids of the deployments that serve their project's production domain, one per project.
    Q_PROPERTY(QStringList currentProductionDeploymentIds READ qmlCurrentProductionDeploymentIds NOTIFY
                   currentProductionDeploymentIdsChanged)

public:
    static constexpr int pageSize = DeploymentFeed::pageSize;
    static constexpr std::chrono::milliseconds refreshPeriod = RefreshSchedule::refreshPeriod;
    // The longest the store waits when the service asks it to (a rate limit, an outage).
    static constexpr std::chrono::milliseconds longestWait = RefreshSchedule::longestWait;
    // The English source of the forced sign-out's reason; the store sets its translation.
    static constexpr QLatin1StringView tokenExpiredMessage{QT_TRANSLATE_NOOP(
        "DeploymentStore", "Your access token expired or was revoked. Create a new token to sign back in.")};

    // The process-wide store over the shared client, token store, notifications and preferences.
    // Created on first use on the main thread, never destroyed; creation starts loading.
    static DeploymentStore& shared();

    // Starts at once: reads the token and, when there is one, runs the initial load.
    // The collaborators must outlive the store and every task it started.
    DeploymentStore(VercelAPI& api, KeychainManager& keychain, NotificationManager& notifications,
                    SettingsManager& settings, MessageCenter& messages, QObject* parent = nullptr);
    ~DeploymentStore() override;

    [[nodiscard]] bool isAuthenticated() const { return m_account.isAuthenticated(); }
    [[nodiscard]] bool isWaitingForKeychain() const { return m_account.isWaitingForKeychain(); }
    [[nodiscard]] const std::optional<User>& currentUser() const { return m_account.currentUser(); }
    [[nodiscard]] bool isScopedToken() const { return m_account.isScopedToken(); }
    [[nodiscard]] const QList<Team>& teams() const { return m_account.teams(); }
    [[nodiscard]] const std::optional<Team>& selectedTeam() const { return m_selectedTeam; }
    [[nodiscard]] const QList<Project>& projects() const { return m_projects; }
    [[nodiscard]] const std::optional<Project>& selectedProject() const { return m_selectedProject; }
    [[nodiscard]] const QList<Deployment>& deployments() const
    {
        return isAllTeams() ? m_merged : m_feed->deployments();
    }
    [[nodiscard]] std::optional<qint64> nextPage() const;
    [[nodiscard]] bool isLoadingMore() const { return isAllTeams() ? m_isLoadingMoreMerged : m_feed->isLoadingMore(); }
    [[nodiscard]] bool loadMoreFailed() const { return !isAllTeams() && m_feed->loadMoreFailed(); }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isAwaitingFirstPage() const
    {
        return isAllTeams() ? m_merged.isEmpty() && m_everyScope.pendingTasks() > 0 : m_feed->isAwaitingFirstPage();
    }
    [[nodiscard]] bool isAllTeams() const { return m_everyScope.isRunning(); }
    [[nodiscard]] QStringList refusedTeams() const;
    // The team a shown deployment belongs to, for its row while "All Teams" is chosen; else empty.
    Q_INVOKABLE [[nodiscard]] QString teamLabelOf(const QString& uid) const;
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] const std::optional<QString>& signedOutReason() const { return m_signedOutReason; }
    [[nodiscard]] const QSet<QString>& currentProductionDeploymentIds() const
    {
        return m_currentProductionDeploymentIds;
    }
    // An older page has been appended since the last reset.
    [[nodiscard]] bool hasOlderPages() const { return m_feed->hasOlderPages(); }
    // The last state seen of each deployment on a first page.
    [[nodiscard]] const QHash<QString, DeploymentState>& previousDeploymentStates() const
    {
        return m_changes.previousStates();
    }

    // The scope whose deployments are shown: that of the chosen team, or the stored team id.
    [[nodiscard]] const Scope& shownScope() const { return m_feed->scope(); }
    // The scope of the shown deployment with this uid; none when no shown list holds it. What an
    // action on it must reach.
    [[nodiscard]] std::optional<Scope> scopeOf(const QString& uid) const;

    [[nodiscard]] VercelAPI& api() const { return m_api; }
    // The other scopes watched while watchEveryTeam is on: for the icon and the notifications.
    [[nodiscard]] ScopeWatch& watch() { return m_watch; }
    // Every scope while "All Teams" is chosen.
    [[nodiscard]] ScopeWatch& allTeamsWatch() { return m_everyScope; }

    [[nodiscard]] QVariant qmlCurrentUser() const;
    [[nodiscard]] QVariantList qmlTeams() const;
    [[nodiscard]] QVariant qmlSelectedTeam() const;
    [[nodiscard]] QVariantList qmlProjects() const;
    [[nodiscard]] QVariant qmlSelectedProject() const;
    [[nodiscard]] QVariantList qmlDeployments() const;
    [[nodiscard]] QVariant qmlNextPage() const;
    [[nodiscard]] QString qmlError() const { return m_error.value_or(QString()); }
    [[nodiscard]] QString qmlSignedOutReason() const { return m_signedOutReason.value_or(QString()); }
    [[nodiscard]] QStringList qmlCurrentProductionDeploymentIds() const;
    // The deployment serves its project's production domain now.
    Q_INVOKABLE [[nodiscard]] bool isCurrentProduction(const QString& uid) const
    {
        return m_currentProductionDeploymentIds.contains(uid);
    }
    // The loaded deployment with this uid (a Deployment); null when none is loaded. What script
    // should use to follow one deployment: deployments read element by element is a list per element.
    Q_INVOKABLE [[nodiscard]] QVariant deployment(const QString& uid) const;

    // Checks a pasted (already trimmed) token with the service, stores it and loads everything.
    // False, with the reason in error, when the service did not accept it.
    QCoro::Task<bool> signIn(QString token);
    // Stops refreshing, deletes the stored token and team id and resets every property.
    void signOut();
    // A refused token signs out with tokenExpiredMessage; any other failure becomes error.
    void handleError(const ClientError& error);

    QCoro::Task<> loadInitialData();
    // Reloads the first page, or retries the initial load while nothing has been loaded.
    QCoro::Task<> refresh();

    // Return at once, with nothing of the earlier choice listed; the projects (for a team) and then
    // the deployments of the new choice load in the background.
    void selectTeam(std::optional<Team> team);
    void selectProject(std::optional<Project> project);
    // The same for QML, which holds records only as copies: the id of one of teams() or projects(),
    // empty for none. An id that is not among them changes nothing and answers false.
    Q_INVOKABLE bool selectTeam(const QString& teamId);
    // Every scope at once, merged; any selectTeam() leaves it.
    Q_INVOKABLE void selectAllTeams();
    Q_INVOKABLE bool selectProject(const QString& projectId);

    QCoro::Task<> loadProjects();
    QCoro::Task<> loadDeployments();
    // Appends the next older page.
    QCoro::Task<> loadMore();

    // For views: refresh or loadMore run in the background to their end, counted among the
    // pending tasks like the store's own.
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startLoadMore();

    // Replaces the refresh timer by a new one that first fires one period from now.
    void startRefreshTimer() { m_schedule.start(); }
    // How long to wait before the next timer request after the service asked for a pause.
    static std::chrono::milliseconds waitFor(const RetryHint& hint, qint64 nowMs, std::chrono::milliseconds period)
    {
        return RefreshSchedule::waitFor(hint, nowMs, period);
    }
    void updateProductionDeploymentIds();
    void updateMenuBarState();

    // The icon state a list shows: the newest deployment's.
    static MenuBarIconState menuBarStateFor(const QList<Deployment>& deployments)
    {
        return MenuBarStatus::stateFor(deployments);
    }

    // For tests and benchmarks only.
    // Background tasks (start-up, team and project changes, timer ticks, the watches' requests)
    // that have not finished.
    [[nodiscard]] int pendingTasks() const
    {
        return m_pendingTasks + m_watch.pendingTasks() + m_everyScope.pendingTasks();
    }
    // The running refresh timer, or null while there is none.
    [[nodiscard]] const QTimer* refreshTimer() const { return m_schedule.timer(); }
    // Runs what a tick of the refresh timer runs, without waiting for it.
    void fireRefreshTimer() { m_schedule.fire(); }
    // The period of timers started from now on.
    void setRefreshPeriodForTesting(std::chrono::milliseconds period) { m_schedule.setPeriod(period); }
    // The wall clock (ms since the epoch) that X-RateLimit-Reset is read against.
    void setClockForTesting(std::function<qint64()> clock) { m_schedule.setClock(std::move(clock)); }
    // The refresh timer is a one-off wait the service asked for; the next tick resumes the period.
    [[nodiscard]] bool isWaitingForService() const { return m_schedule.isWaitingForService(); }
    // How often script has read the whole deployments property; a view that reads it per element
    // or per tick shows here long before it shows in a profile.
    [[nodiscard]] int deploymentListReads() const { return m_deploymentListReads; }

Q_SIGNALS:
    void isAuthenticatedChanged();
    void isWaitingForKeychainChanged();
    void currentUserChanged();
    void isScopedTokenChanged();
    void teamsChanged();
    void selectedTeamChanged();
    void projectsChanged();
    void selectedProjectChanged();
    void deploymentsChanged();
    void nextPageChanged();
    void isLoadingMoreChanged();
    void loadMoreFailedChanged();
    void isLoadingChanged();
    void isAwaitingFirstPageChanged();
    void errorChanged();
    void signedOutReasonChanged();
    void currentProductionDeploymentIdsChanged();
    // shownScope() changed: actions on deployments of the earlier scope are no longer offered.
    void shownScopeChanged();
    void isAllTeamsChanged();

private:
    QCoro::Task<> start();
    // What each timer tick runs: a refresh that the next tick does not wait for.
    void tick();
    QCoro::Task<> switchTeam(std::optional<QString> teamId);
    // Shows a new, empty feed for this scope and the chosen project: a new team, project or
    // session starts afresh, and nothing asked for before joins it.
    void showFeed(Scope scope);
    void spawn(QCoro::Task<> task);
    QCoro::Task<> track(QCoro::Task<> task);
    // Watches every scope but the shown one while the preference is on and a user is signed in.
    void updateWatch();
    // The scopes "All Teams" merges: the personal account, then every team.
    [[nodiscard]] QList<ScopeWatch::Watched> everyScope() const;
    void leaveAllTeams();
    void updateMerged();
    QCoro::Task<> loadMoreMerged();
    // A failure of a request whose answer is no longer current: only what concerns the whole
    // session (a refused token, a wait the service asks for) still counts.
    void handleLateError(const ClientError& error);

    // An empty id chooses none; an id the list no longer holds changes nothing.
    template <class T>
    bool selectById(const QList<T>& list, const QString& id, void (DeploymentStore::*select)(std::optional<T>))
    {
        if (id.isEmpty()) {
            (this->*select)(std::nullopt);
            return true;
        }
        const auto found = std::ranges::find(list, id, &T::id);
        if (found == list.cend()) {
            return false;
        }
        (this->*select)(std::optional<T>(*found));
        return true;
    }

    // Every assignment signals, also of an equal value.
    template <class T> void assign(T& member, T value, void (DeploymentStore::*changed)())
    {
        member = std::move(value);
        Q_EMIT(this->*changed)();
    }

    void setSelectedTeam(std::optional<Team> value);
    void setProjects(QList<Project> value);
    void setSelectedProject(std::optional<Project> value);
    void setIsLoading(bool value);
    void setError(std::optional<QString> value);
    void setSignedOutReason(std::optional<QString> value);
    void setCurrentProductionDeploymentIds(QSet<QString> value);

    VercelAPI& m_api;
    KeychainManager& m_keychain;

    AccountSession m_account;
    ChangeDetector m_changes;
    MenuBarStatus m_menuBar;
    std::optional<Team> m_selectedTeam;
    QList<Project> m_projects;
    std::optional<Project> m_selectedProject;
    // Held by every task that awaits it, so a feed replaced meanwhile lives until they end.
    std::shared_ptr<DeploymentFeed> m_feed;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_signedOutReason;
    QSet<QString> m_currentProductionDeploymentIds;
    // Moves on at every change of team: a project list asked for before belongs to another.
    AnswerGuard m_teamChoice;
    // The lists as QML reads them, converted on the first read after each change. Script reads a
    // list property again for every element it touches; a cached list makes each read a shared copy.
    mutable std::optional<QVariantList> m_qmlTeams;
    mutable std::optional<QVariantList> m_qmlProjects;
    mutable std::optional<QVariantList> m_qmlDeployments;
    mutable int m_deploymentListReads = 0;

    RefreshSchedule m_schedule;
    SettingsManager& m_settings;
    ScopeWatch m_watch;
    // "All Teams": every scope, its merged list and the scope of each of its rows.
    ScopeWatch m_everyScope;
    QList<Deployment> m_merged;
    QHash<QString, Scope> m_mergedScopes;
    bool m_isLoadingMoreMerged = false;
    int m_pendingTasks = 0;
};

} // namespace quorvane
