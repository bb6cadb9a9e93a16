// The turns of several scopes within the request budget (docs/all-teams.md), on a clock of the
// test's own, and the merge of their lists across pages.
#include "store/ScopeMerge.h"
#include "store/ScopeTurns.h"

#include <QMap>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

QList<Scope> scopes(int n)
{
    QList<Scope> out{Scope{}};
    for (int i = 1; i < n; ++i)
        out.append(Scope{u"team_%1"_s.arg(i)});
    return out;
}

QString nameOf(const Scope& scope)
{
    return scope.teamId.value_or(u"personal"_s);
}

// Runs the turns for durationMs: every scope handed out is answered answerMs later by outcome,
// which may also leave it unanswered (false). Returns the times each scope was asked at.
QMap<QString, QList<qint64>> drive(ScopeTurns& turns, qint64 durationMs, qint64 answerMs,
                                   const std::function<bool(ScopeTurns&, const Scope&, qint64)>& outcome)
{
    QMap<QString, QList<qint64>> asked;
    QList<std::pair<qint64, Scope>> pending;
    qint64 now = 0;
    while (now < durationMs) {
        while (const auto scope = turns.take(now)) {
            asked[nameOf(*scope)].append(now);
            pending.append({now + answerMs, *scope});
        }
        for (qsizetype i = 0; i < pending.size();) {
            if (pending[i].first <= now) {
                const Scope scope = pending[i].second;
                pending.removeAt(i);
                if (!outcome(turns, scope, now))
                    continue;
            } else {
                ++i;
            }
        }
        now += 100;
    }
    return asked;
}

bool succeed(ScopeTurns& turns, const Scope& scope, qint64 now)
{
    turns.succeeded(scope, now);
    return true;
}

int total(const QMap<QString, QList<qint64>>& asked)
{
    int n = 0;
    for (const auto& times : asked)
        n += int(times.size());
    return n;
}

Deployment made(const QString& uid, qint64 created)
{
    Deployment d;
    d.uid = uid;
    d.created = created;
    return d;
}

} // namespace

class ScopeTurnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withinBudget_data()
    {
        QTest::addColumn<int>("scopeCount");
        QTest::addColumn<int>("perMinute");   // every scope's first pages together, as the budget says
        QTest::addColumn<qint64>("periodMs"); // between two requests for one scope
        QTest::newRow("1") << 1 << 6 << qint64(10'000);
        QTest::newRow("5") << 5 << 10 << qint64(30'000);
        QTest::newRow("20") << 20 << 24 << qint64(50'000);
    }

    // Ten minutes of answers in 300 ms: each scope is asked every period, never sooner, and the
    // requests of a minute stay those of the budget, spread rather than sent together.
    void withinBudget()
    {
        QFETCH(int, scopeCount);
        QFETCH(int, perMinute);
        QFETCH(qint64, periodMs);
        QCOMPARE(ScopeTurns::periodFor(scopeCount).count(), periodMs);

        ScopeTurns turns;
        turns.setScopes(scopes(scopeCount), 0);
        const auto asked = drive(turns, 10 * 60'000, 300, succeed);
        QCOMPARE(asked.size(), scopeCount);
        for (const auto& times : asked) {
            for (qsizetype i = 1; i < times.size(); ++i)
                QVERIFY2(times[i] - times[i - 1] >= periodMs, qPrintable(QString::number(times[i])));
            QVERIFY(times.size() >= 10 * 60'000 / periodMs - 1);
        }
        QVERIFY2(total(asked) <= 10 * perMinute + scopeCount, qPrintable(QString::number(total(asked))));
        // Every scope's first page at once; after that no two requests closer than the period over
        // the scopes.
        QList<qint64> all;
        for (const auto& times : asked) {
            QCOMPARE(times.first(), 0);
            all += times.mid(1);
        }
        std::sort(all.begin(), all.end());
        for (qsizetype i = 1; i < all.size(); ++i)
            QVERIFY(all[i] - all[i - 1] >= periodMs / scopeCount);
    }

    // One scope never answers, another always fails, a third is refused: the others keep their
    // period; the failing one is asked less and less often, up to five minutes apart; the refused
    // one is not asked again and no longer counts in the period.
    void oneScopeNeverHoldsUpTheOthers()
    {
        ScopeTurns turns;
        turns.setScopes(scopes(5), 0);
        const auto asked = drive(turns, 30 * 60'000, 300, [](ScopeTurns& t, const Scope& scope, qint64 now) {
            if (scope.teamId == u"team_1"_s)
                return false; // stalled: no answer ever comes
            if (scope.teamId == u"team_2"_s)
                t.failed(scope, now);
            else if (scope.teamId == u"team_3"_s)
                t.refused(scope);
            else
                t.succeeded(scope, now);
            return true;
        });
        QCOMPARE(asked.value(u"team_1"_s).size(), 1);
        QCOMPARE(asked.value(u"team_3"_s).size(), 1);
        QCOMPARE(turns.refusedScopes(), QList<Scope>{Scope{u"team_3"_s}});
        // Four scopes left to ask: 20 s each.
        const qint64 period = ScopeTurns::periodFor(4).count();
        for (const QString& healthy : {u"personal"_s, u"team_4"_s}) {
            const QList<qint64> times = asked.value(healthy);
            QVERIFY(times.size() >= 30 * 60'000 / period - 3);
            for (qsizetype i = 2; i < times.size(); ++i)
                QVERIFY(times[i] - times[i - 1] <= period + 1000);
        }
        const QList<qint64> failing = asked.value(u"team_2"_s);
        QVERIFY(failing.size() >= 5);
        for (qsizetype i = 2; i < failing.size(); ++i)
            QVERIFY(failing[i] - failing[i - 1] >= std::min<qint64>(failing[i - 1] - failing[i - 2], 5 * 60'000));
        QVERIFY(failing.last() - failing[failing.size() - 2] <= 5 * 60'000 + 1000);
    }

    // While the service asks to wait nothing is handed out; then every scope in turn, one slot apart.
    void holdStopsEveryScope()
    {
        ScopeTurns turns;
        turns.setScopes(scopes(5), 0);
        for (int i = 0; i < 5; ++i) {
            const auto scope = turns.take(0);
            QVERIFY(scope);
            turns.succeeded(*scope, 100);
        }
        turns.holdAll(90'000);
        for (qint64 t = 0; t < 90'000; t += 500)
            QVERIFY(!turns.take(t));
        QCOMPARE(turns.nextAt(1000), std::optional<qint64>(90'000));
        QList<qint64> resumed;
        for (qint64 t = 90'000; resumed.size() < 5; t += 100) {
            if (const auto scope = turns.take(t)) {
                resumed << t;
                turns.succeeded(*scope, t);
            }
        }
        QCOMPARE(resumed.first(), 90'000);
        QCOMPARE(resumed.last() - resumed.first(), 4 * ScopeTurns::periodFor(5).count() / 5);
    }

    // Three scopes paged 2 at a time through "Load more" (the frontier's scopes asked each time):
    // at every step the merged list is the newest of all items, without a gap or a repeat.
    void mergedPagesHaveNoGaps()
    {
        const QList<QList<Deployment>> all{
            {made(u"a1"_s, 100), made(u"a2"_s, 70), made(u"a3"_s, 40), made(u"a4"_s, 10)},
            {made(u"b1"_s, 95), made(u"b2"_s, 90), made(u"b3"_s, 85), made(u"b4"_s, 20), made(u"b5"_s, 15)},
            {made(u"c1"_s, 60), made(u"c2"_s, 60), made(u"c3"_s, 5)},
        };
        QList<Deployment> everything;
        for (const auto& list : all)
            everything += list;
        std::sort(everything.begin(), everything.end(), [](const Deployment& x, const Deployment& y) {
            return x.created != y.created ? x.created > y.created : x.uid > y.uid;
        });

        const QList<Scope> scope{Scope{}, Scope{u"team_b"_s}, Scope{u"team_c"_s}};
        QList<QList<Deployment>> loaded(3);
        const auto load = [&](int i) { loaded[i] = all[i].mid(0, loaded[i].size() + 2); };
        for (int i = 0; i < 3; ++i)
            load(i);
        int steps = 0;
        qsizetype shown = 0;
        for (;;) {
            QList<ScopeList> lists;
            for (int i = 0; i < 3; ++i)
                lists.append({scope[i], &loaded[i], loaded[i].size() < all[i].size()});
            const MergedLists merged = mergeScopes(lists);
            QStringList uids;
            for (const ScopedDeployment& row : merged.rows)
                uids << row.deployment.uid;
            QStringList expected;
            for (qsizetype i = 0; i < merged.rows.size(); ++i)
                expected << everything[i].uid;
            QCOMPARE(uids, expected);
            QVERIFY(merged.rows.size() >= shown);
            shown = merged.rows.size();
            for (const ScopedDeployment& row : merged.rows)
                QCOMPARE(row.scope, scope[row.deployment.uid.front() == u'a' ? 0 : row.deployment.uid.front() == u'b' ? 1 : 2]);
            if (merged.frontier.isEmpty())
                break;
            for (const Scope& s : merged.frontier)
                load(int(scope.indexOf(s)));
            QVERIFY(++steps < 10);
        }
        QCOMPARE(shown, everything.size());
    }
};

QTEST_GUILESS_MAIN(ScopeTurnsTest)
#include "tst_scope_turns.moc"
