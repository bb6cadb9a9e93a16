#include "store/DeploymentStore.h"

#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace quorvane {
namespace {

std::optional<QString> idOf(const auto& item)
{
    if (!item) {
        return std::nullopt;
    }
    return item->id;
}

} // namespace

DeploymentStore& DeploymentStore::shared()
{
    static auto* const instance =
        new DeploymentStore(VercelAPI::shared(), KeychainManager::shared(), NotificationManager::shared(),
                            SettingsManager::shared(), MessageCenter::shared());
    return *instance;
}

DeploymentStore::DeploymentStore(VercelAPI& api, KeychainManager& keychain,
                                 NotificationManager& notifications, SettingsManager& settings,
                                 MessageCenter& messages, QObject* parent)
    : QObject(parent), m_api(api), m_keychain(keychain), m_account(api, keychain),
      m_changes(settings, notifications), m_menuBar(messages),
      // Held weakly: the timer must not be what keeps the store usable.
      m_schedule([store = QPointer(this)] {
          if (store) {
              store->tick();
          }
      }),
      m_settings(settings), m_watch(api, settings, notifications), m_everyScope(api, settings, notifications)
{
    connect(&m_everyScope, &ScopeWatch::changed, this, &DeploymentStore::updateMerged);
    connect(&m_settings, &SettingsManager::watchEveryTeamChanged, this, &DeploymentStore::updateWatch);
    connect(&m_account, &AccountSession::teamsChanged, this, &DeploymentStore::updateWatch);
    connect(&m_account, &AccountSession::isAuthenticatedChanged, this, &DeploymentStore::updateWatch);
    connect(this, &DeploymentStore::shownScopeChanged, this, &DeploymentStore::updateWatch);
    connect(&m_watch, &ScopeWatch::changed, this, &DeploymentStore::updateMenuBarState);
    connect(&m_account, &AccountSession::isAuthenticatedChanged, this, &DeploymentStore::isAuthenticatedChanged);
    connect(&m_account, &AccountSession::isWaitingForKeychainChanged, this,
            &DeploymentStore::isWaitingForKeychainChanged);
    connect(&m_account, &AccountSession::currentUserChanged, this, &DeploymentStore::currentUserChanged);
    connect(&m_account, &AccountSession::isScopedTokenChanged, this, &DeploymentStore::isScopedTokenChanged);
    connect(&m_account, &AccountSession::teamsChanged, this, [this] {
        m_qmlTeams.reset();
        Q_EMIT teamsChanged();
    });
    showFeed(Scope{});
    spawn(start());
}

DeploymentStore::~DeploymentStore() = default;

// ---- what QML reads ----

namespace {

template <class T> QVariant nullable(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

template <class T> QVariantList variantList(const QList<T>& items, std::optional<QVariantList>& cache)
{
    if (!cache) {
        QVariantList list;
        list.reserve(items.size());
        for (const T& item : items) {
            list.append(QVariant::fromValue(item));
        }
        cache = std::move(list);
    }
    return *cache;
}

} // namespace

QVariant DeploymentStore::qmlCurrentUser() const
{
    return nullable(currentUser());
}

QVariantList DeploymentStore::qmlTeams() const
{
    return variantList(teams(), m_qmlTeams);
}

QVariant DeploymentStore::qmlSelectedTeam() const
{
    return nullable(m_selectedTeam);
}

QVariantList DeploymentStore::qmlProjects() const
{
    return variantList(m_projects, m_qmlProjects);
}

QVariant DeploymentStore::qmlSelectedProject() const
{
    return nullable(m_selectedProject);
}

QVariantList DeploymentStore::qmlDeployments() const
{
    ++m_deploymentListReads;
    return variantList(deployments(), m_qmlDeployments);
}

QVariant DeploymentStore::deployment(const QString& uid) const
{
    // Once per change of the list at most, so a scan is cheaper than keeping an index.
    const QList<Deployment>& shown = deployments();
    const auto found = std::ranges::find(shown, uid, &Deployment::uid);
    return found != shown.cend() ? QVariant::fromValue(*found) : QVariant::fromValue(nullptr);
}

QVariant DeploymentStore::qmlNextPage() const
{
    return nullable(nextPage());
}

QStringList DeploymentStore::qmlCurrentProductionDeploymentIds() const
{
    return {m_currentProductionDeploymentIds.cbegin(), m_currentProductionDeploymentIds.cend()};
}

// ---- session ----

QCoro::Task<> DeploymentStore::start()
{
    const bool signedIn = co_await m_account.start();
    if (signedIn) {
        co_await loadInitialData();
        // Like the stored team, "All Teams" chosen last time is shown again.
        if (m_settings.showAllTeams() && isAuthenticated() && !teams().isEmpty()) {
            selectAllTeams();
        }
    }
}

QCoro::Task<> DeploymentStore::loadInitialData()
{
    AnswerGuard::Ticket session = m_account.ticket();
    const auto stillSignedIn = [this, &session] { return session.isCurrent() && isAuthenticated(); };

    setIsLoading(true);
    setError(std::nullopt);

    const std::optional<ClientError> failure = co_await m_account.loadAccount();
    if (stillSignedIn() && failure) {
        handleError(*failure);
    }
    if (stillSignedIn() && !failure) {
        const std::optional<QString> teamId = co_await m_keychain.getTeamId();
        if (stillSignedIn()) {
            // A stored id that matches none of the teams stays stored, and requests carry it.
            if (teamId) {
                const auto found = std::ranges::find(teams(), *teamId, &Team::id);
                if (found != teams().cend()) {
                    setSelectedTeam(*found);
                }
            }
            showFeed(Scope{teamId});
            co_await loadProjects();
            co_await loadDeployments();
        }
    }

    // A sign-in that began meanwhile owns the flag now.
    if (session.isCurrent() || !m_account.isSigningIn()) {
        setIsLoading(false);
    }
    if (stillSignedIn() && !m_schedule.isWaitingForService()) {
        startRefreshTimer();
    }
}

QCoro::Task<bool> DeploymentStore::signIn(QString token)
{
    const AnswerGuard::Ticket session = m_account.beginSignIn();
    // Answers asked for in the earlier session do not join the list it still shows.
    m_feed->retire();
    setIsLoading(true);
    setError(std::nullopt);

    auto checked = co_await m_api.validateToken(token);
    if (!checked) {
        if (session.isCurrent()) {
            setError(checked.error().description());
            setIsLoading(false);
        }
        m_account.endSignIn();
        co_return false;
    }

    spawn(m_account.signedIn(std::move(token), std::move(*checked)));
    setSignedOutReason(std::nullopt);
    co_await loadInitialData();
    m_account.endSignIn();
    setIsLoading(false);
    co_return true;
}

void DeploymentStore::signOut()
{
    m_settings.setShowAllTeams(false);
    leaveAllTeams();
    m_schedule.stop();
    spawn(m_account.signOut());
    setSelectedTeam(std::nullopt);
    setProjects({});
    setSelectedProject(std::nullopt);
    showFeed(Scope{});
    m_changes.clear();
    setCurrentProductionDeploymentIds({});
    setError(std::nullopt);
    setSignedOutReason(std::nullopt);

    updateMenuBarState();
}

void DeploymentStore::handleError(const ClientError& error)
{
    if (error.is(APIError::Kind::InvalidToken)) {
        signOut();
        setSignedOutReason(QCoreApplication::translate("DeploymentStore", tokenExpiredMessage.data()));
        return;
    }
    setError(error.description());
    if (error.asksToWait() && isAuthenticated()) {
        m_schedule.waitForService(error.apiError()->retryHint());
    }
}

void DeploymentStore::handleLateError(const ClientError& error)
{
    if (error.is(APIError::Kind::InvalidToken) || error.asksToWait()) {
        handleError(error);
    }
}

// ---- teams, projects and pages ----

std::optional<Scope> DeploymentStore::scopeOf(const QString& uid) const
{
    if (isAllTeams()) {
        const auto it = m_mergedScopes.constFind(uid);
        return it == m_mergedScopes.constEnd() ? std::nullopt : std::optional<Scope>(*it);
    }
    if (m_feed->contains(uid)) {
        return m_feed->scope();
    }
    return std::nullopt;
}

void DeploymentStore::showFeed(Scope scope)
{
    const bool otherScope = !m_feed || m_feed->scope() != scope;
    if (m_feed) {
        m_feed->retire();
        disconnect(m_feed.get(), nullptr, this, nullptr);
    }
    DeploymentFeed::Hooks hooks;
    hooks.firstPage = [this](const QList<Deployment>& page, const QList<Deployment>& deleted) {
        m_changes.detect(page);
        m_changes.forget(deleted);
    };
    hooks.deleted = [this](const QList<Deployment>& deleted) { m_changes.forget(deleted); };
    m_feed = std::make_shared<DeploymentFeed>(m_api, std::move(scope), idOf(m_selectedProject), std::move(hooks));

    const DeploymentFeed* feed = m_feed.get();
    connect(feed, &DeploymentFeed::deploymentsChanged, this, [this] {
        m_qmlDeployments.reset();
        Q_EMIT deploymentsChanged();
    });
    connect(feed, &DeploymentFeed::nextPageChanged, this, &DeploymentStore::nextPageChanged);
    connect(feed, &DeploymentFeed::isLoadingMoreChanged, this, &DeploymentStore::isLoadingMoreChanged);
    connect(feed, &DeploymentFeed::loadMoreFailedChanged, this, &DeploymentStore::loadMoreFailedChanged);
    connect(feed, &DeploymentFeed::isAwaitingFirstPageChanged, this, &DeploymentStore::isAwaitingFirstPageChanged);

    m_qmlDeployments.reset();
    Q_EMIT deploymentsChanged();
    Q_EMIT nextPageChanged();
    Q_EMIT loadMoreFailedChanged();
    Q_EMIT isLoadingMoreChanged();
    Q_EMIT isAwaitingFirstPageChanged();
    if (otherScope) {
        Q_EMIT shownScopeChanged();
    }
}

void DeploymentStore::selectTeam(std::optional<Team> team)
{
    m_settings.setShowAllTeams(false);
    leaveAllTeams();
    std::optional<QString> teamId = idOf(team);
    setSelectedTeam(std::move(team));
    setSelectedProject(std::nullopt);
    // Nothing of the earlier team is shown as the new one's while it answers, or if it refuses.
    m_teamChoice.advance();
    setProjects({});
    showFeed(Scope{teamId});
    updateProductionDeploymentIds();
    updateMenuBarState();
    spawn(switchTeam(std::move(teamId)));
}

QCoro::Task<> DeploymentStore::switchTeam(std::optional<QString> teamId)
{
    // Requests name their team, but the next start restores the choice from the token store.
    if (teamId) {
        co_await m_keychain.saveTeamId(*teamId);
    } else {
        co_await m_keychain.deleteTeamId();
    }
    co_await loadProjects();
    co_await loadDeployments();
}

void DeploymentStore::selectProject(std::optional<Project> project)
{
    setSelectedProject(std::move(project));
    showFeed(m_feed->scope());
    updateProductionDeploymentIds();
    updateMenuBarState();
    spawn(loadDeployments());
}

bool DeploymentStore::selectTeam(const QString& teamId)
{
    return selectById(teams(), teamId, &DeploymentStore::selectTeam);
}

bool DeploymentStore::selectProject(const QString& projectId)
{
    return selectById(m_projects, projectId, &DeploymentStore::selectProject);
}

QCoro::Task<> DeploymentStore::loadProjects()
{
    const AnswerGuard::Ticket session = m_account.ticket();
    const AnswerGuard::Ticket choice = m_teamChoice.ticket();
    auto projects = co_await m_api.fetchProjects(m_feed->scope(), pageSize);
    // An answer for an earlier session must not sign the present one out.
    if (!session.isCurrent()) {
        co_return;
    }
    if (!projects) {
        handleError(projects.error());
        co_return;
    }
    if (choice.isCurrent() && isAuthenticated()) {
        setProjects(std::move(*projects));
    }
}

QCoro::Task<> DeploymentStore::loadDeployments()
{
    const AnswerGuard::Ticket session = m_account.ticket();
    const AnswerGuard::Ticket wait = m_schedule.ticket();
    const std::shared_ptr<DeploymentFeed> feed = m_feed;
    const DeploymentFeed::Outcome outcome = co_await feed->loadFirstPage();
    if (!session.isCurrent() || !isAuthenticated()) {
        co_return;
    }
    if (outcome.error) {
        if (outcome.current) {
            handleError(*outcome.error);
        } else {
            handleLateError(*outcome.error);
        }
        co_return;
    }
    if (!outcome.applied()) {
        co_return;
    }
    updateProductionDeploymentIds();
    updateMenuBarState();
    setError(std::nullopt);
    m_schedule.answered(wait);
}

QCoro::Task<> DeploymentStore::loadMore()
{
    if (isAllTeams()) {
        co_await loadMoreMerged();
        co_return;
    }
    const AnswerGuard::Ticket session = m_account.ticket();
    const std::shared_ptr<DeploymentFeed> feed = m_feed;
    const DeploymentFeed::Outcome outcome = co_await feed->loadMore();
    if (!session.isCurrent()) {
        co_return;
    }
    if (outcome.error) {
        if (outcome.current) {
            handleError(*outcome.error);
        } else {
            handleLateError(*outcome.error);
        }
        co_return;
    }
    if (outcome.applied()) {
        updateProductionDeploymentIds();
    }
}

void DeploymentStore::updateProductionDeploymentIds()
{
    QSet<QString> result;
    QSet<QString> seenProjects;
    for (const Deployment& deployment : deployments()) {
        if (!deployment.isLiveProduction()) {
            continue;
        }
        // Under "All Teams" two teams may each have a project of that name.
        const QString project = isAllTeams()
                                    ? scopeOf(deployment.uid).value_or(Scope{}).teamId.value_or(QString()) + u'/' + deployment.name
                                    : deployment.name;
        if (seenProjects.contains(project)) {
            continue;
        }
        seenProjects.insert(project);
        result.insert(deployment.uid);
    }
    setCurrentProductionDeploymentIds(std::move(result));
}

void DeploymentStore::updateMenuBarState()
{
    if (isAllTeams() && m_settings.watchEveryTeam()) {
        m_menuBar.post(m_everyScope.iconState());
        return;
    }
    if (!m_watch.isRunning()) {
        m_menuBar.post(deployments());
        return;
    }
    const MenuBarIconState shown = MenuBarStatus::stateFor(deployments());
    const MenuBarIconState others = m_watch.iconState();
    const auto worst = [](MenuBarIconState a, MenuBarIconState b) {
        if (a == MenuBarIconState::Error || b == MenuBarIconState::Error)
            return MenuBarIconState::Error;
        return a == MenuBarIconState::Building || b == MenuBarIconState::Building ? MenuBarIconState::Building
                                                                                  : MenuBarIconState::Normal;
    };
    m_menuBar.post(worst(shown, others));
}

void DeploymentStore::updateWatch()
{
    if (!m_settings.watchEveryTeam() || !isAuthenticated() || isScopedToken() || isAllTeams()) {
        if (m_watch.isRunning()) {
            m_watch.stop();
            m_watch.setScopes({});
            updateMenuBarState();
        }
        return;
    }
    // The shown scope has its own feed, on the period of one scope; the watch has the others.
    QList<ScopeWatch::Watched> others;
    if (shownScope() != Scope{})
        others.append({Scope{}, QStringLiteral("Personal")});
    for (const Team& team : teams()) {
        const Scope scope{team.id};
        if (scope != shownScope())
            others.append({scope, team.nameText().isEmpty() ? team.slug : team.nameText()});
    }
    m_watch.setScopes(others);
    if (!m_watch.isRunning())
        m_watch.start();
}

// ---- refresh ----

QCoro::Task<> DeploymentStore::refresh()
{
    if (m_account.isLoaded() && isAllTeams()) {
        // The scopes take their turns on their own; a refresh asks whichever is due.
        m_everyScope.fire();
    } else if (m_account.isLoaded()) {
        co_await loadDeployments();
    } else if (!m_isLoading) {
        co_await loadInitialData();
    }
}

void DeploymentStore::tick()
{
    spawn(refresh());
}

void DeploymentStore::startRefresh()
{
    spawn(refresh());
}

void DeploymentStore::startLoadMore()
{
    spawn(loadMore());
}

// ---- background tasks ----

void DeploymentStore::spawn(QCoro::Task<> task)
{
    // Dropping an unfinished task lets it run on and free itself when it ends.
    [[maybe_unused]] QCoro::Task<> running = track(std::move(task));
}

QCoro::Task<> DeploymentStore::track(QCoro::Task<> task)
{
    ++m_pendingTasks;
    co_await std::move(task);
    --m_pendingTasks;
}

// ---- property writes: every assignment signals, also of an equal value ----

void DeploymentStore::setSelectedTeam(std::optional<Team> value)
{
    assign(m_selectedTeam, std::move(value), &DeploymentStore::selectedTeamChanged);
}

void DeploymentStore::setProjects(QList<Project> value)
{
    m_qmlProjects.reset();
    assign(m_projects, std::move(value), &DeploymentStore::projectsChanged);
}

void DeploymentStore::setSelectedProject(std::optional<Project> value)
{
    assign(m_selectedProject, std::move(value), &DeploymentStore::selectedProjectChanged);
}

void DeploymentStore::setIsLoading(bool value)
{
    assign(m_isLoading, std::move(value), &DeploymentStore::isLoadingChanged);
}

void DeploymentStore::setError(std::optional<QString> value)
{
    assign(m_error, std::move(value), &DeploymentStore::errorChanged);
}

void DeploymentStore::setSignedOutReason(std::optional<QString> value)
{
    assign(m_signedOutReason, std::move(value), &DeploymentStore::signedOutReasonChanged);
}

void DeploymentStore::setCurrentProductionDeploymentIds(QSet<QString> value)
{
    assign(m_currentProductionDeploymentIds, std::move(value),
           &DeploymentStore::currentProductionDeploymentIdsChanged);
}

} // namespace quorvane
