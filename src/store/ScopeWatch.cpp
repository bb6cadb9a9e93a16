/*
 * Polls several deployment feeds from one timer. fire() starts a coroutine for each scope the
 * turns hand out and arms the timer for the next turn; an answer that is still current goes to
 * settle(), which reports it to the turns, emits changed() and arms the timer again. Entries,
 * turns and labels are matched by scope, so an answer for a dropped scope finds no entry and is
 * ignored. The merged list, refusals and icon state are worked out from the feeds and turns when
 * asked for.
 */
#include "store/ScopeWatch.h"

#include "store/MenuBarStatus.h"
#include "store/RefreshSchedule.h"

#include <QDateTime>
#include <algorithm>

namespace quorvane {

ScopeWatch::ScopeWatch(VercelAPI& api, SettingsManager& settings, NotificationManager& notifications,
                       QObject* parent)
    : QObject(parent), m_api(api), m_settings(settings), m_notifications(notifications),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    // The delay differs from turn to turn, so reschedule() arms the timer afresh each time.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScopeWatch::fire);
}

ScopeWatch::~ScopeWatch()
{
    // A coroutine still running shares ownership of its feed, so the feed can outlive its entry
    // and has to be told that it is no longer wanted.
    for (Entry& entry : m_entries)
        entry.feed->retire();
}

void ScopeWatch::setScopes(const QList<Watched>& scopes)
{
    std::vector<Entry> entries;
    QList<Scope> order;
    for (const Watched& watched : scopes) {
        order.append(watched.scope);
        if (Entry* kept = find(watched.scope)) {
            kept->watched = watched;
            kept->changes->setLabel(watched.label);
            entries.push_back(std::move(*kept));
            continue;
        }
        Entry entry{watched, nullptr, std::make_unique<ChangeDetector>(m_settings, m_notifications)};
        entry.changes->setLabel(watched.label);
        // The detector stays at the same heap address when its entry moves from one vector to
        // another, so the hooks can hold a plain pointer to it while the entry lives.
        ChangeDetector* changes = entry.changes.get();
        DeploymentFeed::Hooks hooks;
        hooks.firstPage = [changes](const QList<Deployment>& page, const QList<Deployment>& deleted) {
            changes->detect(page);
            changes->forget(deleted);
        };
        hooks.deleted = [changes](const QList<Deployment>& deleted) { changes->forget(deleted); };
        entry.feed = std::make_shared<DeploymentFeed>(m_api, watched.scope, std::nullopt, std::move(hooks));
        entries.push_back(std::move(entry));
    }
    // Entries kept above were moved from and have a null feed here; those that still have one
    // belong to scopes no longer watched.
    for (Entry& dropped : m_entries) {
        if (dropped.feed)
            dropped.feed->retire();
    }
    m_entries = std::move(entries);
    m_watched = scopes;
    // A staying scope keeps its turn with all its marks, so this call is what lets a refused one
    // be asked again.
    m_turns.forgetRefusals();
    m_turns.setScopes(order, now());
    Q_EMIT changed();
    reschedule();
}

void ScopeWatch::start()
{
    m_running = true;
    fire();
}

void ScopeWatch::stop()
{
    m_running = false;
    m_run.advance();
    m_timer.stop();
}

void ScopeWatch::fire()
{
    if (!m_running)
        return;
    // take() marks what it returns as out, so the loop ends. New scopes are all asked in one pass;
    // after that the slot normally lets one through per pass.
    while (const auto scope = m_turns.take(now())) {
        if (Entry* entry = find(*scope))
            spawn(ask(entry->feed));
    }
    reschedule();
}

void ScopeWatch::reschedule()
{
    if (!m_running)
        return;
    const qint64 at = now();
    // An overdue turn gives a negative difference, which becomes 0. Longer waits are split: with a
    // hold of 12 minutes the timer fires after 5, 10 and 12 minutes, and the first two firings
    // take nothing and only reschedule.
    if (const auto next = m_turns.nextAt(at))
        m_timer.start(int(std::clamp<qint64>(*next - at, 0, ScopeTurns::longestPeriod.count())));
    else
        m_timer.stop(); // every scope is out or refused: an answer reschedules
}

QCoro::Task<> ScopeWatch::ask(std::shared_ptr<DeploymentFeed> feed)
{
    // Taken before the await, so that a stop() during the request shows when the coroutine
    // resumes.
    const AnswerGuard::Ticket run = m_run.ticket();
    const DeploymentFeed::Outcome outcome = co_await feed->loadFirstPage();
    if (!run.isCurrent())
        co_return;
    settle(feed->scope(), outcome);
}

void ScopeWatch::settle(const Scope& scope, const DeploymentFeed::Outcome& outcome)
{
    if (!find(scope))
        return;
    const qint64 at = now();
    if (!outcome.error) {
        m_turns.succeeded(scope, at);
    } else if (outcome.error->asksToWait()) {
        // The service counts per token owner, not per team: every scope waits.
        m_turns.succeeded(scope, at);
        // The success reported above only clears the out mark and any slower period; the hold does
        // the waiting. The wait is at least 10 s, also without a hint, and at most 15 minutes: a
        // Retry-After of 3 gives 10 s, one of 3600 gives 15 minutes.
        const auto wait =
            RefreshSchedule::waitFor(outcome.error->apiError()->retryHint(), at, ScopeTurns::periodFor(1));
        m_turns.holdAll(at + wait.count());
    } else if (outcome.error->isHttpStatus(403)) {
        m_turns.refused(scope);
    } else {
        m_turns.failed(scope, at);
    }
    Q_EMIT changed();
    reschedule();
}

QCoro::Task<> ScopeWatch::loadMore()
{
    const AnswerGuard::Ticket run = m_run.ticket();
    // The feeds are collected before the first await because setScopes() may replace the entries
    // while a request is out. The shared pointers keep them alive until the loop is done.
    std::vector<std::shared_ptr<DeploymentFeed>> asked;
    for (const Scope& scope : merged().frontier) {
        if (Entry* entry = find(scope))
            asked.push_back(entry->feed);
    }
    for (const std::shared_ptr<DeploymentFeed>& feed : asked) {
        const DeploymentFeed::Outcome outcome = co_await feed->loadMore();
        if (!run.isCurrent())
            co_return;
        if (outcome.error && outcome.error->asksToWait()) {
            const qint64 at = now();
            // The timer is not armed again here: if it fires during the hold, fire() takes nothing
            // and reschedules to the new time.
            m_turns.holdAll(at + RefreshSchedule::waitFor(outcome.error->apiError()->retryHint(), at,
                                                          ScopeTurns::periodFor(1))
                                     .count());
            // A request to wait ends the round, while other errors let the remaining feeds go on.
            break;
        }
    }
    Q_EMIT changed();
}

MergedLists ScopeWatch::merged() const
{
    const QList<Scope> refusedScopes = m_turns.refusedScopes();
    QList<ScopeList> lists;
    for (const Entry& entry : m_entries) {
        // The list of a refused scope must not take part, as its oldest item could set the cut and
        // hold back rows of the others.
        if (refusedScopes.contains(entry.watched.scope))
            continue;
        lists.append({entry.watched.scope, &entry.feed->deployments(),
                      entry.feed->nextPage().has_value() && !entry.feed->deployments().isEmpty()});
    }
    return mergeScopes(lists);
}

QList<ScopeWatch::Watched> ScopeWatch::refused() const
{
    QList<Watched> out;
    for (const Scope& scope : m_turns.refusedScopes()) {
        const auto it = std::find_if(m_watched.begin(), m_watched.end(),
                                     [&](const Watched& w) { return w.scope == scope; });
        if (it != m_watched.end())
            out.append(*it);
    }
    return out;
}

QString ScopeWatch::labelOf(const Scope& scope) const
{
    const auto it =
        std::find_if(m_watched.begin(), m_watched.end(), [&](const Watched& w) { return w.scope == scope; });
    return it == m_watched.end() ? QString() : it->label;
}

MenuBarIconState ScopeWatch::iconState() const
{
    // Error returns at once and Building only replaces Normal, so a failure in the last scope
    // still wins over a build in the first.
    MenuBarIconState state = MenuBarIconState::Normal;
    for (const Entry& entry : m_entries) {
        const MenuBarIconState one = MenuBarStatus::stateFor(entry.feed->deployments());
        if (one == MenuBarIconState::Error)
            return one;
        if (one == MenuBarIconState::Building)
            state = one;
    }
    return state;
}

void ScopeWatch::spawn(QCoro::Task<> task)
{
    // The wrapper below owns the task and lowers the count when it ends. It takes both as
    // parameters because those live in the coroutine's frame, whereas captures would be gone with
    // the lambda at the end of the statement.
    ++*m_pending;
    // The count outlives the watch, so a task that ends after it touches nothing of it.
    [[maybe_unused]] QCoro::Task<> running = [](std::shared_ptr<int> pending, QCoro::Task<> inner) -> QCoro::Task<> {
        co_await std::move(inner);
        --*pending;
    }(m_pending, std::move(task));
}

ScopeWatch::Entry* ScopeWatch::find(const Scope& scope)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& e) { return e.watched.scope == scope; });
    return it == m_entries.end() ? nullptr : &*it;
}

} // namespace quorvane
