#include "api/VercelAPI.h"
#include "demo/DemoService.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "support/Coro.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using namespace quorvane;
using quorvane::testing::run;
using Timing = DemoService::Timing;

namespace {

constexpr qint64 day = 24LL * 3600 * 1000;

// The history alone: nothing new for an hour.
constexpr Timing still{.firstDelay = 1h, .seed = 11};

QString describe(const auto& result)
{
    return result ? u"<success>"_s : result.error().description();
}

QString accountName(const QString& teamId)
{
    return teamId.isEmpty() ? u"personal account"_s : teamId;
}

bool unfinished(const Deployment& d)
{
    return isUnfinished(d.state);
}

} // namespace

class TestDemoService : public QObject
{
    Q_OBJECT

    std::unique_ptr<DemoService> demo;
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<QSignalSpy> created; // listening from before the start, so no new deployment escapes it
    QStringList accounts;                // the personal account (empty) first, then the readable team ids
    QList<Team> limitedTeams;            // listed, but refusing every request made for them
    QString failure;                     // why the last helper gave up

    void startDemo(const Timing& timing)
    {
        demo = std::make_unique<DemoService>(timing);
        created = std::make_unique<QSignalSpy>(demo.get(), &DemoService::deploymentCreated);
        QVERIFY(demo->start());
        QVERIFY(demo->baseURL().startsWith(u"http://127.0.0.1:"_s));
        keychain = std::make_unique<KeychainManager>(std::make_unique<MemorySecretBackend>());
        QVERIFY(run(keychain->saveToken(QString(DemoService::token))));
        api = std::make_unique<VercelAPI>(*keychain, demo->baseURL());
        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        accounts = {QString()};
        for (const Team& team : *teams) {
            QVERIFY(useAccount(team.id));
            auto projects = run(api->fetchProjects(1));
            if (projects)
                accounts << team.id;
            else if (projects.error().isHttpStatus(403))
                limitedTeams << team;
            else
                QFAIL(qPrintable(describe(projects)));
        }
        QVERIFY(useAccount(QString()));
    }

    bool useAccount(const QString& teamId)
    {
        if (!teamId.isEmpty())
            return run(keychain->saveTeamId(teamId));
        run(keychain->deleteTeamId());
        return true;
    }

    // One page of one account, as the client gets it.
    std::optional<DeploymentsResponse> page(const QString& account, std::optional<qint64> until = {})
    {
        if (!useAccount(account)) {
            failure = u"cannot store the team id"_s;
            return std::nullopt;
        }
        auto response = run(api->fetchDeployments(std::nullopt, until, 100));
        if (!response) {
            failure = describe(response);
            return std::nullopt;
        }
        return std::move(response).value();
    }

    // The newest deployments of every account, one account after the other.
    std::optional<QList<Deployment>> newest()
    {
        QList<Deployment> all;
        for (const QString& account : std::as_const(accounts)) {
            auto response = page(account);
            if (!response)
                return std::nullopt;
            all += response->deployments;
        }
        return all;
    }

    // Everything of one account, page by page.
    std::optional<QList<Deployment>> everything(const QString& account)
    {
        QList<Deployment> all;
        std::optional<qint64> until;
        do {
            auto response = page(account, until);
            if (!response)
                return std::nullopt;
            all += response->deployments;
            until = response->pagination ? response->pagination->next : std::nullopt;
        } while (until);
        return all;
    }

    // Asks for every account's newest deployments until done() is satisfied with them.
    template <class F> bool pollUntil(F done)
    {
        const QDeadlineTimer deadline(30s);
        while (!deadline.hasExpired()) {
            auto seen = newest();
            if (!seen)
                return false;
            if (done(*seen))
                return true;
            QTest::qWait(10);
        }
        failure = u"timed out"_s;
        return false;
    }

private Q_SLOTS:
    void cleanup()
    {
        api.reset();
        keychain.reset();
        created.reset();
        demo.reset();
        accounts.clear();
        limitedTeams.clear();
        failure.clear();
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("demo token") << QString(DemoService::token) << true;
        QTest::newRow("another token") << u"tok_0123456789abcdefghij"_s << false;
        QTest::newRow("other case") << QString(DemoService::token).toUpper() << false;
        QTest::newRow("longer") << QString(DemoService::token) + u'x' << false;
    }

    // What signing in by pasting a token does.
    void tokens()
    {
        QFETCH(QString, token);
        QFETCH(bool, accepted);
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        auto user = run(api->validateToken(token));
        if (accepted) {
            QVERIFY2(user, qPrintable(describe(user)));
            // A full-access token: it reads the user, not just one team's projects.
            QVERIFY(user->has_value());
        } else {
            QVERIFY(!user);
            QVERIFY2(user.error().is(APIError::Kind::InvalidToken), qPrintable(describe(user)));
        }
    }

    void account()
    {
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        QVERIFY(!user->nameText().isEmpty());
        QVERIFY(!user->usernameText().isEmpty());

        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        QCOMPARE(teams->size(), 4);
        QCOMPARE(accounts.size(), 4);
        for (const Team& team : *teams) {
            QVERIFY(!team.nameText().isEmpty());
            QVERIFY(!team.slug.isEmpty());
        }
        QVERIFY(teams->at(0).slug != teams->at(1).slug);

        bool withFramework = false;
        bool withoutFramework = false;
        for (const QString& account : std::as_const(accounts)) {
            QVERIFY(useAccount(account));
            auto projects = run(api->fetchProjects(100));
            QVERIFY2(projects, qPrintable(describe(projects)));
            QVERIFY2(projects->size() >= 2, qPrintable(accountName(account)));
            for (const Project& project : *projects)
                (project.framework ? withFramework : withoutFramework) = true;
        }
        QVERIFY(withFramework);
        QVERIFY(withoutFramework);
    }

    // The account's rarer forms, as the client sees them: a team in the limited form that refuses
    // its requests with the service's message, blocked deployments, a custom target, and
    // addresses that end in the scope they belong to.
    void rareForms()
    {
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(limitedTeams.size(), 1);
        const Team limited = limitedTeams.first();
        QVERIFY(!limited.nameText().isEmpty());
        QVERIFY(useAccount(limited.id));
        auto refused = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY(!refused);
        QCOMPARE(describe(refused), u"Vercel returned an error (403): You don't have permission to access this resource."_s);
        QVERIFY(!refused.error().is(APIError::Kind::InvalidToken)); // the session is not ended by it

        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        QHash<QString, QString> scopeOf{{QString(), user->usernameText()}};
        for (const Team& team : *teams)
            scopeOf.insert(team.id, team.slug);

        bool blocked = false;
        bool customTarget = false;
        for (const QString& account : std::as_const(accounts)) {
            auto all = everything(account);
            QVERIFY2(all, qPrintable(failure));
            const QString suffix = u'-' + scopeOf.value(account) + u".vercel.app"_s;
            for (const Deployment& d : *all) {
                blocked = blocked || d.state == DeploymentState::Blocked;
                customTarget = customTarget || d.target == u"staging"_s;
                QVERIFY2(d.url.isEmpty() || (d.url.startsWith(d.name + u'-') && d.url.endsWith(suffix)),
                         qPrintable(d.url));
            }
        }
        QVERIFY(blocked);
        QVERIFY(customTarget);
    }

    void history()
    {
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        bool multiLine = false;
        bool olderLive = false;
        struct
        {
            int deleted = 0;
        } forms;
        for (const QString& account : std::as_const(accounts)) {
            const QByteArray where = accountName(account).toUtf8();

            auto first = page(account);
            QVERIFY2(first, qPrintable(failure));
            const QList<Deployment> top = first->deployments.mid(0, 20);
            QCOMPARE(top.size(), 20);
            QSet<QString> states;
            int ready = 0;
            bool git = false;
            bool cli = false;
            bool production = false;
            bool preview = false;
            for (const Deployment& d : top) {
                states.insert(d.stateText());
                ready += d.state == DeploymentState::Ready;
                (d.target == u"production"_s ? production : preview) = true;
                if (d.commitSha().isEmpty()) {
                    cli = true;
                    QVERIFY2(d.commitMessage().isEmpty() && d.branch().isEmpty(), where.constData());
                } else {
                    git = true;
                    QVERIFY2(!d.commitMessage().isEmpty() && !d.branch().isEmpty() &&
                                 !d.repository().isEmpty() && !d.repositoryOwner().isEmpty(),
                             where.constData());
                }
            }
            QVERIFY2(states.contains(u"READY"_s) && states.contains(u"ERROR"_s) &&
                         states.contains(u"CANCELED"_s),
                     where.constData());
            QVERIFY2(ready > top.size() / 2, where.constData());
            QVERIFY2(git && cli, where.constData());
            QVERIFY2(production && preview, where.constData());

            auto all = everything(account);
            QVERIFY2(all, qPrintable(failure));
            QVERIFY2(std::is_sorted(
                         all->begin(), all->end(),
                         [](const Deployment& a, const Deployment& b) { return a.created > b.created; }),
                     where.constData());
            QVERIFY2(all->first().created <= now + 1000, where.constData());
            QVERIFY2(all->last().created < now - day, where.constData());
            QVERIFY2(std::none_of(all->begin(), all->end(), unfinished), where.constData());

            // Each project is live at its newest production deployment; older ones keep the alias
            // time they got, as the service's do, and the client takes the newest.
            QHash<QString, QList<Deployment>> byProject;
            for (const Deployment& d : *all) {
                byProject[d.name].append(d);
                multiLine = multiLine || d.commitMessage().contains(u'\n');
            }
            QVERIFY(useAccount(account));
            auto projects = run(api->fetchProjects(100));
            QVERIFY2(projects, qPrintable(describe(projects)));
            // Every project has a history but the one never deployed (the empty list).
            const auto idle = std::count_if(projects->begin(), projects->end(),
                                            [](const Project& p) { return p.name == u"sandbox"_s; });
            QCOMPARE(idle, account.isEmpty() ? 1 : 0);
            QCOMPARE(byProject.size(), projects->size() - idle);
            for (const Project& project : *projects) {
                const QList<Deployment>& list = byProject.value(project.name);
                if (project.name == u"sandbox"_s) {
                    QVERIFY(list.isEmpty());
                    continue;
                }
                const auto newestProduction = std::find_if(list.begin(), list.end(), [](const Deployment& d) {
                    return d.target == u"production"_s;
                });
                QVERIFY2(newestProduction != list.end(), qPrintable(project.name));
                QVERIFY2(newestProduction->isLiveProduction(), qPrintable(project.name));
                olderLive = olderLive || std::any_of(newestProduction + 1, list.end(), [](const Deployment& d) {
                                             return d.isLiveProduction();
                                         });
            }
            forms.deleted += int(first->deleted.size());
        }
        QVERIFY(multiLine);
        QVERIFY(olderLive);
        QVERIFY(forms.deleted > 0);
    }

    void buildsAsTheClientSeesIt_data()
    {
        QTest::addColumn<bool>("redeploy");
        QTest::addColumn<QStringList>("finals");
        QTest::newRow("new deployment") << false << QStringList{u"READY"_s, u"ERROR"_s};
        // Redeploys are meant to succeed.
        QTest::newRow("redeploy") << true << QStringList{u"READY"_s};
    }

    void buildsAsTheClientSeesIt()
    {
        QFETCH(bool, redeploy);
        QFETCH(QStringList, finals);
        // Phases long enough for a poll to land in each, however slow the machine.
        startDemo(Timing{.firstDelay = redeploy ? 1h : 50ms,
                         .minInterval = 1h,
                         .maxInterval = 1h,
                         .minQueued = 1000ms,
                         .maxQueued = 1200ms,
                         .minInitializing = 1000ms,
                         .maxInitializing = 1200ms,
                         .minBuilding = 1000ms,
                         .maxBuilding = 1200ms,
                         .failureRatio = 0.5,
                         .seed = 5});
        if (QTest::currentTestFailed())
            return;

        // The one deployment that is new: the redeployed one, or the one the scenario announced.
        QSet<QString> known;
        QString uid;
        if (redeploy) {
            auto before = newest();
            QVERIFY2(before, qPrintable(failure));
            for (const Deployment& d : *before)
                known.insert(d.uid);
            auto source = page(QString());
            QVERIFY2(source, qPrintable(failure));
            auto redeployed = run(api->redeploy(source->deployments.first()));
            QVERIFY2(redeployed, qPrintable(describe(redeployed)));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(created->size(), 1, 30000);
            uid = created->first().first().toString();
        }
        const auto isTheNewOne = [&](const Deployment& d) {
            return redeploy ? !known.contains(d.uid) : d.uid == uid;
        };

        QStringList states;
        qint64 createdAt = 0;
        const bool finished = pollUntil([&](const QList<Deployment>& seen) {
            const auto it = std::find_if(seen.begin(), seen.end(), isTheNewOne);
            if (it == seen.end())
                return false;
            createdAt = it->created;
            if (states.isEmpty() || states.last() != it->stateText())
                states << it->stateText();
            return !unfinished(*it);
        });
        QVERIFY2(finished, qPrintable(failure + u": "_s + states.join(u' ')));
        QCOMPARE(states.size(), 4);
        QCOMPARE(states.at(0), u"QUEUED"_s);
        QCOMPARE(states.at(1), u"INITIALIZING"_s);
        QCOMPARE(states.at(2), u"BUILDING"_s);
        QVERIFY2(finals.contains(states.at(3)), qPrintable(states.at(3)));
        // Stamped with the real time, as the clock follows it.
        QVERIFY(std::abs(createdAt - QDateTime::currentMSecsSinceEpoch()) < 60'000);
        QCOMPARE(created->size(), redeploy ? 0 : 1);
    }

    void outcomes_data()
    {
        QTest::addColumn<double>("failureRatio");
        QTest::addColumn<QStringList>("finals");
        QTest::newRow("never fails") << 0.0 << QStringList{u"READY"_s};
        QTest::newRow("one in four fails") << 0.25 << QStringList{u"ERROR"_s, u"READY"_s};
        QTest::newRow("always fails") << 1.0 << QStringList{u"ERROR"_s};
    }

    void outcomes()
    {
        QFETCH(double, failureRatio);
        QFETCH(QStringList, finals);
        startDemo(Timing{.firstDelay = 0ms,
                         .minInterval = 20ms,
                         .maxInterval = 40ms,
                         .minQueued = 5ms,
                         .maxQueued = 10ms,
                         .minInitializing = 1ms,
                         .maxInitializing = 5ms,
                         .minBuilding = 10ms,
                         .maxBuilding = 30ms,
                         .failureRatio = failureRatio,
                         .seed = 1234});
        if (QTest::currentTestFailed())
            return;

        constexpr int count = 24;
        QTRY_VERIFY_WITH_TIMEOUT(created->size() >= count, 30000);
        QSet<QString> wanted;
        for (int i = 0; i < count; ++i)
            wanted.insert(created->at(i).first().toString());

        QHash<QString, Deployment> ended;
        QVERIFY2(pollUntil([&](const QList<Deployment>& seen) {
                     for (const Deployment& d : seen) {
                         if (wanted.contains(d.uid) && !unfinished(d))
                             ended.insert(d.uid, d);
                     }
                     return ended.size() == count;
                 }),
                 qPrintable(failure));
        QSet<QString> states;
        QSet<QString> projects;
        for (const Deployment& d : std::as_const(ended)) {
            states.insert(d.stateText());
            projects.insert(d.name);
        }
        QStringList sorted = states.values();
        sorted.sort();
        QCOMPARE(sorted, finals);

        // The new deployments take the projects in turn, all but the one never deployed.
        int projectCount = 0;
        for (const QString& account : std::as_const(accounts)) {
            QVERIFY(useAccount(account));
            auto list = run(api->fetchProjects(100));
            QVERIFY2(list, qPrintable(describe(list)));
            projectCount += int(std::count_if(list->begin(), list->end(),
                                              [](const Project& p) { return p.name != u"sandbox"_s; }));
        }
        QVERIFY(!projects.contains(u"sandbox"_s));
        QCOMPARE(projects.size(), projectCount);
    }

    void historyStaysBounded()
    {
        // Above the deployments it must keep whatever the count: one live per project, a build or two.
        constexpr int kept = 20;
        const Timing timing{.firstDelay = 0ms,
                            .minInterval = 5ms,
                            .maxInterval = 10ms,
                            .minQueued = 1ms,
                            .maxQueued = 2ms,
                            .minInitializing = 1ms,
                            .maxInitializing = 1ms,
                            .minBuilding = 1ms,
                            .maxBuilding = 3ms,
                            .seed = 99,
                            .maxGenerated = kept};
        startDemo(timing);
        if (QTest::currentTestFailed())
            return;
        const auto generatedSoFar = [&] {
            QSet<QString> uids;
            for (const QList<QVariant>& signal : std::as_const(*created))
                uids.insert(signal.first().toString());
            return uids;
        };
        auto initial = newest();
        QVERIFY2(initial, qPrintable(failure));
        QSet<QString> history;
        for (const Deployment& d : *initial)
            history.insert(d.uid);
        history.subtract(generatedSoFar());

        QTRY_VERIFY_WITH_TIMEOUT(created->size() >= 8 * kept, 60000);
        const QSet<QString> generated = generatedSoFar();
        const QList<QList<QVariant>> order = *created;

        QHash<QString, Deployment> present;
        for (const QString& account : std::as_const(accounts)) {
            auto response = page(account);
            QVERIFY2(response, qPrintable(failure));
            // One page holds all of an account, so nothing escapes the count.
            QVERIFY(!response->pagination || !response->pagination->next);
            for (const Deployment& d : response->deployments)
                present.insert(d.uid, d);
        }
        // The accounts are read one after the other, but a deployment once dropped never comes
        // back, so those made before the first read are counted against one moment.
        QSet<QString> generatedPresent(present.keyBegin(), present.keyEnd());
        generatedPresent.intersect(generated);
        QVERIFY2(generatedPresent.size() <= kept, qPrintable(QString::number(generatedPresent.size())));
        QVERIFY(!generatedPresent.isEmpty());
        // The older half finished long ago: what is left of it is there only for being live.
        for (qsizetype i = 0; i < order.size() / 2; ++i) {
            const auto it = present.constFind(order.at(i).first().toString());
            QVERIFY2(it == present.cend() || it->isLiveProduction(), qPrintable(QString::number(i)));
        }
        // The history itself is never dropped.
        for (const QString& uid : std::as_const(history))
            QVERIFY2(present.contains(uid), qPrintable(uid));
    }

    // Dropping must not take a build from under the client's eyes, nor a project's live deployment.
    void droppingSparesBuildsAndLiveOnes()
    {
        constexpr qint64 lifetime = 400; // queued and building
        startDemo(Timing{.firstDelay = 0ms,
                         .minInterval = 30ms,
                         .maxInterval = 50ms,
                         .minQueued = 100ms,
                         .maxQueued = 100ms,
                         .minInitializing = 0ms,
                         .maxInitializing = 0ms,
                         .minBuilding = 300ms,
                         .maxBuilding = 300ms,
                         .failureRatio = 0.0,
                         .seed = 21,
                         .maxGenerated = 1});
        if (QTest::currentTestFailed())
            return;

        struct Seen
        {
            QString project;
            qint64 created = 0;
            bool production = false;
            bool unfinished = false;
        };
        QHash<QString, Seen> seen; // generated deployments the client has come across
        QSet<QString> vanished;
        QList<Deployment> last;
        qint64 lastStart = 0;
        const QDeadlineTimer deadline(60s);
        while (created->size() < 40 && !deadline.hasExpired()) {
            const qint64 start = QDateTime::currentMSecsSinceEpoch();
            auto list = newest();
            QVERIFY2(list, qPrintable(failure));
            const qint64 end = QDateTime::currentMSecsSinceEpoch();
            QSet<QString> generated;
            for (const QList<QVariant>& signal : std::as_const(*created))
                generated.insert(signal.first().toString());
            QSet<QString> present;
            for (const Deployment& d : std::as_const(*list)) {
                if (!generated.contains(d.uid))
                    continue;
                present.insert(d.uid);
                Seen& s = seen[d.uid];
                s = {d.name, d.created, d.target == u"production"_s, s.unfinished || unfinished(d)};
            }
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
                if (it->unfinished && !present.contains(it.key()) && end < it->created + lifetime)
                    vanished.insert(it.key());
            }
            last = *std::move(list);
            lastStart = start;
            QTest::qWait(10);
        }
        QVERIFY(created->size() >= 40);
        QVERIFY2(vanished.isEmpty(), qPrintable(vanished.values().join(u' ')));

        // A project whose new production deployment has surely finished is live at a new one.
        QSet<QString> generated;
        for (const QList<QVariant>& signal : std::as_const(*created))
            generated.insert(signal.first().toString());
        QSet<QString> checked;
        for (const Seen& s : std::as_const(seen)) {
            if (!s.production || s.created + lifetime + 200 >= lastStart || checked.contains(s.project))
                continue;
            checked.insert(s.project);
            const auto live = std::find_if(last.cbegin(), last.cend(), [&](const Deployment& d) {
                return d.name == s.project && d.isLiveProduction();
            });
            QVERIFY2(live != last.cend(), qPrintable(s.project));
            QVERIFY2(generated.contains(live->uid), qPrintable(s.project));
        }
        QVERIFY(!checked.isEmpty());
    }

    void defaultTimingShowsABuildSoon()
    {
        startDemo(Timing{.seed = 3});
        if (QTest::currentTestFailed())
            return;
        auto initial = newest();
        QVERIFY2(initial, qPrintable(failure));
        QVERIFY(std::none_of(initial->begin(), initial->end(), unfinished));

        // A newcomer sees the icon change within seconds, in the personal account a fresh sign-in shows.
        const QDeadlineTimer deadline(10s);
        bool building = false;
        while (!building && !deadline.hasExpired()) {
            auto response = page(QString());
            QVERIFY2(response, qPrintable(failure));
            building = std::any_of(response->deployments.begin(), response->deployments.end(), unfinished);
            if (!building)
                QTest::qWait(50);
        }
        QVERIFY(building);
    }
};

QTEST_GUILESS_MAIN(TestDemoService)
#include "tst_demo_service.moc"
