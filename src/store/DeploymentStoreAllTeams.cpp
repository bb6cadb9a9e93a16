// "All Teams": the store's list is every scope's, merged by a ScopeWatch over all of them.
#include "store/DeploymentStore.h"

#include "storage/SettingsManager.h"

using namespace Qt::StringLiterals;

namespace quorvane {

QList<ScopeWatch::Watched> DeploymentStore::everyScope() const
{
    QList<ScopeWatch::Watched> scopes{{Scope{}, u"Personal"_s}};
    for (const Team& team : teams())
        scopes.append({Scope{team.id}, team.nameText().isEmpty() ? team.slug : team.nameText()});
    return scopes;
}

void DeploymentStore::selectAllTeams()
{
    if (!isAuthenticated() || isScopedToken() || isAllTeams())
        return;
    m_settings.setShowAllTeams(true);
    setSelectedTeam(std::nullopt);
    setSelectedProject(std::nullopt);
    setProjects({});
    m_teamChoice.advance();
    // The feed of the earlier choice is not asked again; its answers on their way are dropped.
    showFeed(Scope{});
    m_everyScope.setScopes(everyScope());
    m_everyScope.start();
    updateWatch();
    Q_EMIT isAllTeamsChanged();
    updateMerged();
}

void DeploymentStore::leaveAllTeams()
{
    if (!isAllTeams())
        return;
    m_everyScope.stop();
    m_everyScope.setScopes({});
    m_merged.clear();
    m_mergedScopes.clear();
    Q_EMIT isAllTeamsChanged();
    m_qmlDeployments.reset();
    Q_EMIT deploymentsChanged();
    Q_EMIT nextPageChanged();
    updateWatch();
}

void DeploymentStore::updateMerged()
{
    if (!isAllTeams())
        return;
    const MergedLists merged = m_everyScope.merged();
    QList<Deployment> rows;
    QHash<QString, Scope> scopes;
    rows.reserve(merged.rows.size());
    for (const ScopedDeployment& row : merged.rows) {
        rows.append(row.deployment);
        scopes.insert(row.deployment.uid, row.scope);
    }
    m_merged = std::move(rows);
    m_mergedScopes = std::move(scopes);
    m_qmlDeployments.reset();
    Q_EMIT deploymentsChanged();
    Q_EMIT nextPageChanged();
    Q_EMIT isAwaitingFirstPageChanged();
    // The refusals may have changed.
    Q_EMIT isAllTeamsChanged();
    updateProductionDeploymentIds();
    updateMenuBarState();
}

std::optional<qint64> DeploymentStore::nextPage() const
{
    if (!isAllTeams())
        return m_feed->nextPage();
    // Some scope has older items below the merged list: its oldest shown is where paging goes on.
    if (m_everyScope.merged().frontier.isEmpty() || m_merged.isEmpty())
        return std::nullopt;
    return m_merged.constLast().created;
}

QCoro::Task<> DeploymentStore::loadMoreMerged()
{
    if (m_isLoadingMoreMerged)
        co_return;
    m_isLoadingMoreMerged = true;
    Q_EMIT isLoadingMoreChanged();
    co_await m_everyScope.loadMore();
    m_isLoadingMoreMerged = false;
    Q_EMIT isLoadingMoreChanged();
}

QStringList DeploymentStore::refusedTeams() const
{
    QStringList names;
    for (const ScopeWatch::Watched& watched : m_everyScope.refused())
        names << watched.label;
    return names;
}

QString DeploymentStore::teamLabelOf(const QString& uid) const
{
    if (!isAllTeams())
        return {};
    const auto it = m_mergedScopes.constFind(uid);
    return it == m_mergedScopes.constEnd() ? QString() : m_everyScope.labelOf(*it);
}

} // namespace quorvane
