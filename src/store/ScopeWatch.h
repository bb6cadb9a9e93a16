#pragma once

#include "api/APIError.h"
#include "model/Deployment.h"
#include "model/Scope.h"
#include "store/ChangeDetector.h"
#include "store/DeploymentFeed.h"
#include "store/ScopeMerge.h"
#include "store/ScopeTurns.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace quorvane {

class NotificationManager;
class SettingsManager;
class VercelAPI;

// Several scopes watched at once: one DeploymentFeed per scope, asked for in the turns of
// ScopeTurns, merged into one list newest first with each row's scope. A scope that answers 403
// is left out with a note; one that fails or stalls slows or waits on its own; a 429 from any
// holds them all. Each scope's first pages go through its own ChangeDetector, so a notification
// names the team it comes from.
//
// Lives on the main thread. Its coroutines hold the feed they ask through a shared pointer, so a
// scope dropped meanwhile is dropped with its answer.
class ScopeWatch : public QObject
{
    Q_OBJECT

public:
    struct Watched
    {
        Scope scope;
        // What a row or a notification calls it: the team's name or slug, "Personal" for the account.
        QString label;
    };

    ScopeWatch(VercelAPI& api, SettingsManager& settings, NotificationManager& notifications,
               QObject* parent = nullptr);
    ~ScopeWatch() override;

    // Replaces the scopes watched; a scope that stays keeps its feed, its turn and what it has seen.
    void setScopes(const QList<Watched>& scopes);
    [[nodiscard]] const QList<Watched>& scopes() const { return m_watched; }
    // Starts asking in turns; stop() drops every answer on its way.
    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Every scope's list merged, down to the frontier.
    [[nodiscard]] MergedLists merged() const;
    // "Load more": the next older page of each scope at the frontier.
    QCoro::Task<> loadMore();
    // The scopes that refused (403), for the note; they are not asked again until setScopes().
    [[nodiscard]] QList<Watched> refused() const;
    // The label of a scope watched; empty for another.
    [[nodiscard]] QString labelOf(const Scope& scope) const;
    // Orange while the newest deployment of any scope builds, red while any one's newest failed.
    [[nodiscard]] MenuBarIconState iconState() const;

    // For tests and benchmarks: the clock (ms since the epoch) the turns are counted on, and
    // what one firing of the timer runs.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void fire();
    [[nodiscard]] int pendingTasks() const { return *m_pending; }
    [[nodiscard]] const ScopeTurns& turns() const { return m_turns; }

Q_SIGNALS:
    // The merged list, the refusals or the icon state may have changed.
    void changed();

private:
    struct Entry
    {
        Watched watched;
        std::shared_ptr<DeploymentFeed> feed;
        std::unique_ptr<ChangeDetector> changes;
    };

    QCoro::Task<> ask(std::shared_ptr<DeploymentFeed> feed);
    void settle(const Scope& scope, const DeploymentFeed::Outcome& outcome);
    void reschedule();
    void spawn(QCoro::Task<> task);
    [[nodiscard]] qint64 now() const { return m_clock(); }
    Entry* find(const Scope& scope);

    VercelAPI& m_api;
    SettingsManager& m_settings;
    NotificationManager& m_notifications;
    QList<Watched> m_watched;
    std::vector<Entry> m_entries;
    ScopeTurns m_turns;
    QTimer m_timer;
    std::function<qint64()> m_clock;
    bool m_running = false;
    std::shared_ptr<int> m_pending = std::make_shared<int>(0);
    // Moves on at every stop: answers asked for before belong to a watch that ended.
    AnswerGuard m_run;
};

} // namespace quorvane
