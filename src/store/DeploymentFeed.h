#pragma once

#include "api/APIError.h"
#include "model/Deployment.h"
#include "model/Scope.h"
#include "store/AnswerGuard.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

class VercelAPI;

// The deployments of one scope and project, newest first: the latest first page, then the older
// pages appended since. A feed never changes what it lists; another team or project is another
// feed, so no answer of the earlier one can land in it.
//
// Its coroutines are called through a shared pointer that the caller holds across them.
class DeploymentFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr int pageSize = 20;

    // What the owner learns from the answers before they are shown.
    struct Hooks
    {
        // A first page that is about to be shown, in the order received, and what it reports deleted.
        std::function<void(const QList<Deployment>& page, const QList<Deployment>& deleted)> firstPage;
        // Deleted deployments reported by an older page.
        std::function<void(const QList<Deployment>& deleted)> deleted;
    };

    // What became of one request.
    struct Outcome
    {
        // The feed was still shown and nothing newer had been applied when the answer came.
        bool current = false;
        std::optional<ClientError> error;
        [[nodiscard]] bool applied() const { return current && !error; }
    };

    DeploymentFeed(VercelAPI& api, Scope scope, std::optional<QString> projectId, Hooks hooks);
    ~DeploymentFeed() override;

    [[nodiscard]] const Scope& scope() const { return m_scope; }
    [[nodiscard]] const std::optional<QString>& projectId() const { return m_projectId; }
    [[nodiscard]] const QList<Deployment>& deployments() const { return m_deployments; }
    [[nodiscard]] std::optional<qint64> nextPage() const { return m_nextPage; }
    [[nodiscard]] bool hasOlderPages() const { return m_hasOlderPages; }
    [[nodiscard]] bool isLoadingMore() const { return m_isLoadingMore; }
    [[nodiscard]] bool loadMoreFailed() const { return m_loadMoreFailed; }
    // A first page was asked for and nothing has answered yet.
    [[nodiscard]] bool isAwaitingFirstPage() const { return m_isAwaitingFirstPage; }
    [[nodiscard]] bool contains(const QString& uid) const;

    // Asks for the first page; an answer that is still the newest is merged with the older pages.
    QCoro::Task<Outcome> loadFirstPage();
    // Appends the next older page. Nothing is asked without a cursor or while one is asked for.
    QCoro::Task<Outcome> loadMore();

    // No longer shown, or its session ended: every answer now on its way is dropped, whatever it
    // brings.
    void retire();

Q_SIGNALS:
    // Every assignment signals, also of an equal value.
    void deploymentsChanged();
    void nextPageChanged();
    void isLoadingMoreChanged();
    void loadMoreFailedChanged();
    void isAwaitingFirstPageChanged();

private:
    // deleted: what the service reports deleted, dropped wherever the list still shows it.
    void merge(QList<Deployment> page, std::optional<qint64> next, const QList<Deployment>& deleted);
    void append(QList<Deployment> page, const QList<Deployment>& deleted);

    void setDeployments(QList<Deployment> value);
    void setNextPage(std::optional<qint64> value);
    void setIsLoadingMore(bool value);
    void setLoadMoreFailed(bool value);
    void setIsAwaitingFirstPage(bool value);

    VercelAPI& m_api;
    const Scope m_scope;
    const std::optional<QString> m_projectId;
    Hooks m_hooks;

    QList<Deployment> m_deployments;
    std::optional<qint64> m_nextPage;
    bool m_hasOlderPages = false;
    bool m_isLoadingMore = false;
    bool m_loadMoreFailed = false;
    bool m_isAwaitingFirstPage = false;
    bool m_hasAnswered = false;

    // First pages overlap (a tick does not wait for the one before); the newest answer wins.
    AnswerGuard m_firstPages;
    // Moves on when the cursor does: an older page belongs to the end of the list it was asked for.
    AnswerGuard m_olderPages;
};

} // namespace quorvane
