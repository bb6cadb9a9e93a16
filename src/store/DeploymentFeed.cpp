#include "store/DeploymentFeed.h"

#include "api/VercelAPI.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <utility>

namespace quorvane {

DeploymentFeed::DeploymentFeed(VercelAPI& api, Scope scope, std::optional<QString> projectId, Hooks hooks)
    : m_api(api), m_scope(std::move(scope)), m_projectId(std::move(projectId)), m_hooks(std::move(hooks))
{}

DeploymentFeed::~DeploymentFeed() = default;

bool DeploymentFeed::contains(const QString& uid) const
{
    return std::ranges::find(m_deployments, uid, &Deployment::uid) != m_deployments.cend();
}

void DeploymentFeed::retire()
{
    m_firstPages.advance();
    m_olderPages.advance();
}

QCoro::Task<DeploymentFeed::Outcome> DeploymentFeed::loadFirstPage()
{
    const AnswerGuard::Ticket ticket = m_firstPages.ticket();
    if (!m_hasAnswered) {
        setIsAwaitingFirstPage(true);
    }
    auto page = co_await m_api.fetchDeployments(m_scope, m_projectId, std::nullopt, pageSize);
    // A late failure (a timeout, say) must not put an error over a list a later answer brought.
    if (!ticket.isCurrent()) {
        co_return Outcome{false, page ? std::nullopt : std::optional<ClientError>(page.error())};
    }
    m_hasAnswered = true;
    setIsAwaitingFirstPage(false);
    if (!page) {
        co_return Outcome{true, page.error()};
    }
    ticket.supersedeEarlier();

    if (m_hooks.firstPage) {
        m_hooks.firstPage(page->deployments, page->deleted);
    }
    std::optional<qint64> next;
    if (page->pagination) {
        next = page->pagination->next;
    }
    merge(std::move(page->deployments), next, page->deleted);
    co_return Outcome{true, std::nullopt};
}

void DeploymentFeed::merge(QList<Deployment> page, std::optional<qint64> next,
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

QCoro::Task<DeploymentFeed::Outcome> DeploymentFeed::loadMore()
{
    if (!m_nextPage || m_isLoadingMore) {
        co_return Outcome{};
    }
    const AnswerGuard::Ticket ticket = m_olderPages.ticket();
    const qint64 cursor = *m_nextPage;
    setIsLoadingMore(true);

    auto page = co_await m_api.fetchDeployments(m_scope, m_projectId, cursor, pageSize);
    // Retired, the feed shows nothing any more; a moved cursor has ended this request's flag.
    if (!ticket.isCurrent()) {
        co_return Outcome{false, page ? std::nullopt : std::optional<ClientError>(page.error())};
    }
    if (!page) {
        setLoadMoreFailed(true);
        setIsLoadingMore(false);
        co_return Outcome{true, page.error()};
    }
    if (!page->deleted.isEmpty() && m_hooks.deleted) {
        m_hooks.deleted(page->deleted);
    }
    append(std::move(page->deployments), page->deleted);
    setNextPage(page->pagination ? page->pagination->next : std::nullopt);
    m_hasOlderPages = true;
    setLoadMoreFailed(false);
    setIsLoadingMore(false);
    co_return Outcome{true, std::nullopt};
}

void DeploymentFeed::append(QList<Deployment> page, const QList<Deployment>& deleted)
{
    QSet<QString> shown;
    shown.reserve(m_deployments.size());
    for (const Deployment& deployment : std::as_const(m_deployments)) {
        shown.insert(deployment.uid);
    }
    // Taken out rather than copied: a long history is extended a page at a time.
    QList<Deployment> extended = std::exchange(m_deployments, {});
    if (!deleted.isEmpty()) {
        QSet<QString> gone;
        for (const Deployment& deployment : deleted) {
            gone.insert(deployment.uid);
        }
        extended.removeIf([&](const Deployment& deployment) { return gone.contains(deployment.uid); });
    }
    for (Deployment& deployment : page) {
        if (!shown.contains(deployment.uid)) {
            shown.insert(deployment.uid);
            extended.append(std::move(deployment));
        }
    }
    setDeployments(std::move(extended));
}

void DeploymentFeed::setDeployments(QList<Deployment> value)
{
    m_deployments = std::move(value);
    Q_EMIT deploymentsChanged();
}

void DeploymentFeed::setNextPage(std::optional<qint64> value)
{
    if (value != m_nextPage) {
        // An older page asked for at the old cursor would not join the list where it ends now.
        m_olderPages.advance();
        if (m_isLoadingMore) {
            m_isLoadingMore = false;
            Q_EMIT isLoadingMoreChanged();
        }
    }
    m_nextPage = value;
    Q_EMIT nextPageChanged();
}

void DeploymentFeed::setIsLoadingMore(bool value)
{
    m_isLoadingMore = value;
    Q_EMIT isLoadingMoreChanged();
}

void DeploymentFeed::setLoadMoreFailed(bool value)
{
    m_loadMoreFailed = value;
    Q_EMIT loadMoreFailedChanged();
}

void DeploymentFeed::setIsAwaitingFirstPage(bool value)
{
    m_isAwaitingFirstPage = value;
    Q_EMIT isAwaitingFirstPageChanged();
}

} // namespace quorvane
