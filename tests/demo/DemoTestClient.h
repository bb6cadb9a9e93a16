#pragma once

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

constexpr qint64 day = 24LL * 3600 * 1000;

// The history alone: nothing new for an hour.
constexpr Timing still{.firstDelay = 1h, .seed = 11};

inline QString describe(const auto& result)
{
    return result ? u"<success>"_s : result.error().description();
}

inline QString accountName(const QString& teamId)
{
    return teamId.isEmpty() ? u"personal account"_s : teamId;
}

inline bool unfinished(const Deployment& d)
{
    return isUnfinished(d.state);
}

// The demo service started with a timing of the test's, and the real client reading it account
// by account.
struct DemoTestClient
{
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

    void tearDown()
    {
        api.reset();
        keychain.reset();
        created.reset();
        demo.reset();
        accounts.clear();
        limitedTeams.clear();
        failure.clear();
    }
};
