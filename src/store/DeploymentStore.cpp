#include "store/DeploymentStore.h"

#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <limits>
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
    : QObject(parent), m_api(api), m_keychain(keychain), m_notifications(notifications), m_settings(settings),
      m_messages(messages)
{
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
    return nullable(m_currentUser);
}

QVariantList DeploymentStore::qmlTeams() const
{
    return variantList(m_teams, m_qmlTeams);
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
    return variantList(m_deployments, m_qmlDeployments);
}

QVariant DeploymentStore::deployment(const QString& uid) const
{
    // Once per change of the list at most, so a scan is cheaper than keeping an index.
    const auto found = std::ranges::find(m_deployments, uid, &Deployment::uid);
    return found != m_deployments.cend() ? QVariant::fromValue(*found) : QVariant::fromValue(nullptr);
}

QVariant DeploymentStore::qmlNextPage() const
{
    return nullable(m_nextPage);
}

QStringList DeploymentStore::qmlCurrentProductionDeploymentIds() const
{
    return {m_currentProductionDeploymentIds.cbegin(), m_currentProductionDeploymentIds.cend()};
}

// ---- session ----

QCoro::Task<> DeploymentStore::start()
{
    const quint64 session = m_session;
    const std::optional<QString> token = co_await m_keychain.getToken();
    // A sign-in made while the secret store was answering knows better.
    if (session != m_session || m_isAuthenticated) {
        setIsWaitingForKeychain(false);
        co_return;
    }
    // Signed in first: the sign-in page must not flash up between the two.
    setIsAuthenticated(token.has_value());
    setIsWaitingForKeychain(false);
    if (m_isAuthenticated) {
        co_await loadInitialData();
    }
}

QCoro::Task<> DeploymentStore::loadInitialData()
{
    const quint64 session = m_session;
    const auto stillSignedIn = [this, session] { return m_isAuthenticated && m_session == session; };

    setIsLoading(true);
    setError(std::nullopt);

    bool loaded = false;
    auto user = co_await m_api.fetchUser();
    if (stillSignedIn()) {
        if (user) {
            setCurrentUser(*user);
            setIsScopedToken(false);
            loaded = true;
        } else if (user.error().isHttpStatus(403) || user.error().isHttpStatus(404)) {
            setCurrentUser(std::nullopt);
            setIsScopedToken(true);
            setTeams({});
            loaded = true;
        } else {
            handleError(user.error());
        }
    }

    if (loaded && !m_isScopedToken) {
        auto teams = co_await m_api.fetchTeams();
        if (!stillSignedIn()) {
            loaded = false;
        } else if (teams) {
            setTeams(std::move(*teams));
        } else if (teams.error().isHttpStatus(403) || teams.error().isHttpStatus(404)) {
            setTeams({});
        } else {
            handleError(teams.error());
            loaded = false;
        }
    }

    if (loaded) {
        const std::optional<QString> teamId = co_await m_keychain.getTeamId();
        if (stillSignedIn()) {
            if (teamId) {
                for (const Team& team : std::as_const(m_teams)) {
                    if (team.id == *teamId) {
                        setSelectedTeam(team);
                        break;
                    }
                }
            }
            co_await loadProjects();
            co_await loadDeployments();
        }
    }

    // A sign-in that began meanwhile owns the flag now.
    if (session == m_session || m_signInsRunning == 0) {
        setIsLoading(false);
    }
    if (stillSignedIn() && !m_waitingForService) {
        startRefreshTimer();
    }
}

QCoro::Task<> DeploymentStore::storeToken(KeychainManager& keychain, QString token)
{
    co_await keychain.saveToken(std::move(token));
}

QCoro::Task<bool> DeploymentStore::signIn(QString token)
{
    ++m_session;
    ++m_signInsRunning;
    const quint64 session = m_session;
    setIsLoading(true);
    setError(std::nullopt);

    auto checked = co_await m_api.validateToken(token);
    if (!checked) {
        if (session == m_session) {
            setError(checked.error().description());
            setIsLoading(false);
        }
        --m_signInsRunning;
        co_return false;
    }

    // Not awaited: the token store holds the token in memory at once, and a hung or refusing
    // keyring must not hold the sign-in; a failed write leaves the user signed in for this run.
    spawn(storeToken(m_keychain, std::move(token)));
    setCurrentUser(*checked);
    setIsScopedToken(!checked->has_value());
    setIsAuthenticated(true);
    setSignedOutReason(std::nullopt);
    co_await loadInitialData();
    --m_signInsRunning;
    setIsLoading(false);
    co_return true;
}

void DeploymentStore::signOut()
{
    ++m_session;
    stopRefreshTimer();
    m_waitingForService = false;
    // The token store forgets both values at once; the items go in the background.
    spawn(m_keychain.clearAll());

    setIsAuthenticated(false);
    setCurrentUser(std::nullopt);
    setIsScopedToken(false);
    setTeams({});
    setSelectedTeam(std::nullopt);
    setProjects({});
    setSelectedProject(std::nullopt);
    setDeployments({});
    resetPaging();
    m_previousDeploymentStates.clear();
    setCurrentProductionDeploymentIds({});
    setError(std::nullopt);
    setSignedOutReason(std::nullopt);

    updateMenuBarState();
}

void DeploymentStore::handleError(const ClientError& error)
{
    if (error.is(APIError::Kind::InvalidToken)) {
        signOut();
        setSignedOutReason(QString(tokenExpiredMessage));
        return;
    }
    setError(error.description());
    if (error.asksToWait() && m_isAuthenticated) {
        const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
        waitForService(waitFor(error.apiError()->retryHint(), now, m_refreshPeriod));
    }
}

// ---- teams, projects and pages ----

DeploymentStore::Selection DeploymentStore::selection() const
{
    return {m_session, idOf(m_selectedTeam), idOf(m_selectedProject)};
}

bool DeploymentStore::isCurrent(const Selection& startedWith) const
{
    return m_isAuthenticated && selection() == startedWith;
}

void DeploymentStore::selectTeam(std::optional<Team> team)
{
    std::optional<QString> teamId = idOf(team);
    setSelectedTeam(std::move(team));
    setSelectedProject(std::nullopt);
    resetPaging();
    spawn(switchTeam(std::move(teamId)));
}

QCoro::Task<> DeploymentStore::switchTeam(std::optional<QString> teamId)
{
    // The client reads the team id from the token store, so it must be there before the reloads.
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
    resetPaging();
    spawn(loadDeployments());
}

bool DeploymentStore::selectTeam(const QString& teamId)
{
    return selectById(m_teams, teamId, &DeploymentStore::selectTeam);
}

bool DeploymentStore::selectProject(const QString& projectId)
{
    return selectById(m_projects, projectId, &DeploymentStore::selectProject);
}

void DeploymentStore::resetPaging()
{
    ++m_pagingGeneration;
    setNextPage(std::nullopt);
    m_hasOlderPages = false;
    setLoadMoreFailed(false);
}

QCoro::Task<> DeploymentStore::loadProjects()
{
    const Selection startedWith = selection();
    auto projects = co_await m_api.fetchProjects(pageSize);
    if (!projects) {
        // An answer for an earlier session must not sign the present one out.
        if (startedWith.session == m_session) {
            handleError(projects.error());
        }
        co_return;
    }
    if (!m_isAuthenticated || startedWith.session != m_session ||
        idOf(m_selectedTeam) != startedWith.teamId) {
        co_return;
    }
    setProjects(std::move(*projects));
}

QCoro::Task<> DeploymentStore::loadDeployments()
{
    const Selection startedWith = selection();
    const quint64 request = ++m_firstPagesAsked;
    auto page = co_await m_api.fetchDeployments(startedWith.projectId, std::nullopt, pageSize);
    // Requests overlap (a tick does not wait for the one before): an answer that arrives after a
    // later request's answer was applied would show an older state again.
    const bool superseded = !isCurrent(startedWith) || request < m_firstPageShown;
    if (!page) {
        // A late failure (a timeout, say) would put an error over a list that a later answer
        // just brought. A refused token and a wait the service asks for hold whatever came since.
        const ClientError& error = page.error();
        if (startedWith.session == m_session &&
            (!superseded || error.is(APIError::Kind::InvalidToken) || error.asksToWait())) {
            handleError(error);
        }
        co_return;
    }
    if (superseded) {
        co_return;
    }
    m_firstPageShown = request;

    detectChanges(page->deployments);
    forgetDeleted(page->deleted);
    std::optional<qint64> next;
    if (page->pagination) {
        next = page->pagination->next;
    }
    merge(std::move(page->deployments), next, page->deleted);
    updateProductionDeploymentIds();
    updateMenuBarState();
    setError(std::nullopt);
    // The service answers again: a manual refresh during a wait ends it. An answer to a request
    // sent before the service asked for the wait says nothing about the wait.
    if (m_waitingForService && request > m_askedBeforeWait) {
        startRefreshTimer();
    }
}

void DeploymentStore::detectChanges(const QList<Deployment>& page)
{
    for (const Deployment& deployment : page) {
        const auto previous = m_previousDeploymentStates.constFind(deployment.uid);
        if (previous != m_previousDeploymentStates.constEnd() && *previous != deployment.state) {
            if (wantsNotice(m_settings, deployment.state)) {
                std::optional<QString> message;
                if (deployment.meta) {
                    message = deployment.meta->githubCommitMessage;
                }
                std::optional<QString> url;
                if (!deployment.url.isEmpty()) {
                    url = deployment.url;
                }
                m_notifications.notify(deployment.name, deployment.state, message, url,
                                       NotificationManager::Target{deployment.uid, deployment.inspectorUrl});
            }
        }
        m_previousDeploymentStates.insert(deployment.uid, deployment.state);
    }
}

void DeploymentStore::forgetDeleted(const QList<Deployment>& deleted)
{
    for (const Deployment& deployment : deleted) {
        m_previousDeploymentStates.remove(deployment.uid);
    }
}

void DeploymentStore::merge(QList<Deployment> page, std::optional<qint64> next,
                            const QList<Deployment>& deleted)
{
    if (!m_hasOlderPages) {
        setDeployments(std::move(page));
        setNextPage(next);
        return;
    }

    // Older items stay unless the fresh page has them, or they are newer than its oldest item
    // and missing from it (deleted at the service meanwhile), or the page reports them deleted.
    // The page reaches as far back as its oldest item, deleted ones included.
    qint64 boundary = page.isEmpty() ? std::numeric_limits<qint64>::max() : page.constLast().created;
    for (const Deployment& deployment : deleted) {
        boundary = std::min(boundary, deployment.created);
    }
    QSet<QString> fresh;
    fresh.reserve(page.size() + deleted.size());
    for (const Deployment& deployment : std::as_const(page)) {
        fresh.insert(deployment.uid);
    }
    for (const Deployment& deployment : deleted) {
        fresh.insert(deployment.uid);
    }
    // The kept items are moved over, not copied: with a long history this walk is the tick's cost.
    QList<Deployment> previous = std::exchange(m_deployments, {});
    QList<Deployment> merged = std::move(page);
    merged.reserve(merged.size() + previous.size());
    for (Deployment& deployment : previous) {
        if (!fresh.contains(deployment.uid) && deployment.created <= boundary) {
            merged.append(std::move(deployment));
        }
    }
    setDeployments(std::move(merged));
}

QCoro::Task<> DeploymentStore::loadMore()
{
    if (!m_nextPage || m_isLoadingMore) {
        co_return;
    }
    const qint64 cursor = *m_nextPage;
    const Selection startedWith = selection();
    const quint64 generation = m_pagingGeneration;
    setIsLoadingMore(true);

    auto page = co_await m_api.fetchDeployments(startedWith.projectId, cursor, pageSize);
    if (!page) {
        if (startedWith.session == m_session) {
            setLoadMoreFailed(true);
            handleError(page.error());
        }
        setIsLoadingMore(false);
        co_return;
    }
    if (!isCurrent(startedWith) || m_pagingGeneration != generation || m_nextPage != cursor) {
        setIsLoadingMore(false);
        co_return;
    }

    QSet<QString> shown;
    shown.reserve(m_deployments.size());
    for (const Deployment& deployment : std::as_const(m_deployments)) {
        shown.insert(deployment.uid);
    }
    // Taken out rather than copied: a long history is extended a page at a time.
    QList<Deployment> extended = std::exchange(m_deployments, {});
    if (!page->deleted.isEmpty()) {
        QSet<QString> gone;
        for (const Deployment& deployment : std::as_const(page->deleted)) {
            gone.insert(deployment.uid);
        }
        extended.removeIf([&](const Deployment& deployment) { return gone.contains(deployment.uid); });
        forgetDeleted(page->deleted);
    }
    for (Deployment& deployment : page->deployments) {
        if (!shown.contains(deployment.uid)) {
            shown.insert(deployment.uid);
            extended.append(std::move(deployment));
        }
    }
    setDeployments(std::move(extended));
    setNextPage(page->pagination ? page->pagination->next : std::nullopt);
    m_hasOlderPages = true;
    setLoadMoreFailed(false);
    updateProductionDeploymentIds();
    setIsLoadingMore(false);
}

void DeploymentStore::updateProductionDeploymentIds()
{
    QSet<QString> result;
    QSet<QString> seenProjects;
    for (const Deployment& deployment : std::as_const(m_deployments)) {
        if (!deployment.isLiveProduction() || seenProjects.contains(deployment.name)) {
            continue;
        }
        seenProjects.insert(deployment.name);
        result.insert(deployment.uid);
    }
    setCurrentProductionDeploymentIds(std::move(result));
}

// ---- refresh ----

QCoro::Task<> DeploymentStore::refresh()
{
    if (m_currentUser || m_isScopedToken) {
        co_await loadDeployments();
    } else if (!m_isLoading) {
        co_await loadInitialData();
    }
}

void DeploymentStore::stopRefreshTimer()
{
    if (m_refreshTimer) {
        // A tick can end in a sign-out or a new timer before its own emission has returned.
        m_refreshTimer->stop();
        m_refreshTimer.release()->deleteLater();
    }
}

void DeploymentStore::startRefreshTimer()
{
    scheduleTicks(m_refreshPeriod, false);
    m_waitingForService = false;
}

void DeploymentStore::scheduleTicks(std::chrono::milliseconds interval, bool once)
{
    stopRefreshTimer();
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(once);
    timer->setInterval(interval);
    timer->setTimerType(Qt::CoarseTimer);
    // Held weakly: the timer must not be what keeps the store usable.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [store = QPointer(this)] {
        if (store) {
            store->tick();
        }
    });
    timer->start();
    m_refreshTimer = std::move(timer);
}

std::chrono::milliseconds DeploymentStore::waitFor(const RetryHint& hint, qint64 nowMs,
                                                   std::chrono::milliseconds period)
{
    qint64 wait = period.count();
    if (hint.afterSeconds) {
        const qint64 seconds = std::max<qint64>(*hint.afterSeconds, 0);
        wait = seconds >= longestWait.count() / 1000 ? longestWait.count() : seconds * 1000;
    } else if (hint.atMs) {
        wait = *hint.atMs - std::min(nowMs, *hint.atMs);
    }
    return std::chrono::milliseconds(
        std::clamp<qint64>(wait, period.count(), std::max(period, longestWait).count()));
}

void DeploymentStore::waitForService(std::chrono::milliseconds wait)
{
    scheduleTicks(wait, true);
    m_waitingForService = true;
    m_askedBeforeWait = m_firstPagesAsked;
}

void DeploymentStore::tick()
{
    // After a wait the service asked for, the regular period resumes with this request.
    if (m_waitingForService) {
        startRefreshTimer();
    }
    spawn(refresh());
}

void DeploymentStore::fireRefreshTimer()
{
    tick();
}

void DeploymentStore::startRefresh()
{
    spawn(refresh());
}

void DeploymentStore::startLoadMore()
{
    spawn(loadMore());
}

MenuBarIconState DeploymentStore::menuBarStateFor(const QList<Deployment>& deployments)
{
    if (deployments.isEmpty()) {
        return MenuBarIconState::Normal;
    }
    return stateInfo(deployments.constFirst().state).icon;
}

void DeploymentStore::updateMenuBarState()
{
    m_messages.postDeploymentStatusChanged(menuBarStateFor(m_deployments));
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

void DeploymentStore::setIsAuthenticated(bool value)
{
    assign(m_isAuthenticated, std::move(value), &DeploymentStore::isAuthenticatedChanged);
}

void DeploymentStore::setCurrentUser(std::optional<User> value)
{
    assign(m_currentUser, std::move(value), &DeploymentStore::currentUserChanged);
}

void DeploymentStore::setIsScopedToken(bool value)
{
    assign(m_isScopedToken, std::move(value), &DeploymentStore::isScopedTokenChanged);
}

void DeploymentStore::setIsWaitingForKeychain(bool value)
{
    assign(m_isWaitingForKeychain, value, &DeploymentStore::isWaitingForKeychainChanged);
}

void DeploymentStore::setTeams(QList<Team> value)
{
    m_qmlTeams.reset();
    assign(m_teams, std::move(value), &DeploymentStore::teamsChanged);
}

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

void DeploymentStore::setDeployments(QList<Deployment> value)
{
    m_qmlDeployments.reset();
    assign(m_deployments, std::move(value), &DeploymentStore::deploymentsChanged);
}

void DeploymentStore::setNextPage(std::optional<qint64> value)
{
    assign(m_nextPage, std::move(value), &DeploymentStore::nextPageChanged);
}

void DeploymentStore::setIsLoadingMore(bool value)
{
    assign(m_isLoadingMore, std::move(value), &DeploymentStore::isLoadingMoreChanged);
}

void DeploymentStore::setLoadMoreFailed(bool value)
{
    assign(m_loadMoreFailed, std::move(value), &DeploymentStore::loadMoreFailedChanged);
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
