#pragma once

#include "StoreFixture.h"
#include "store/DeploymentActions.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

// The reason the sign-in page gives after the service refused the token, as the user reads it.
const QString expiredReason = u"Your access token expired or was revoked. Create a new token to sign back in."_s;

const QString token = u"tok_valid_0123456789"_s;
const QString otherToken = u"tok_other_0123456789"_s;
const QString scopedToken = u"tok_scoped_0123456789"_s;
const QString teamA = u"team_aaaaaaaaaaaaaaaaaaaaaaaa"_s;
const QString teamB = u"team_bbbbbbbbbbbbbbbbbbbbbbbb"_s;
const QString blog = u"prj_blog000000000000000000000000"_s;
const QString web = u"prj_web0000000000000000000000000"_s;
const QString api = u"prj_api0000000000000000000000000"_s;
const QString lab = u"prj_lab0000000000000000000000000"_s;
constexpr qint64 minute = 60'000;

// A user with two teams; the personal account has one project with three deployments.
inline void seedAccount(ApiSimulator& sim)
{
    sim.setNow(1'760'000'000'000);
    sim.addToken(token, ApiSimulator::TokenKind::Valid);
    sim.addToken(otherToken, ApiSimulator::TokenKind::Valid);
    sim.addToken(scopedToken, ApiSimulator::TokenKind::Scoped, teamA);
    sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s, u"Ada"_s, u"ada"_s);
    sim.addTeam(teamA, u"acme"_s, u"Acme"_s);
    sim.addTeam(teamB, u"labs"_s);
    sim.addProject({}, blog, u"blog"_s);
    sim.addProject(teamA, web, u"web"_s);
    sim.addProject(teamA, api, u"api"_s);
    sim.addProject(teamB, lab, u"lab"_s);
    for (int i = 0; i < 3; ++i) {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.created = sim.now() - (3 - i) * minute;
        sim.addDeployment(spec);
    }
    ApiSimulator::DeploymentSpec team;
    team.account = teamA;
    team.projectId = web;
    team.created = sim.now() - minute;
    sim.addDeployment(team);
    team.projectId = api;
    sim.addDeployment(team);
    team.account = teamB;
    team.projectId = lab;
    sim.addDeployment(team);
}

inline QStringList uidsOf(const QList<Deployment>& deployments)
{
    QStringList uids;
    for (const Deployment& d : deployments) {
        uids << d.uid;
    }
    return uids;
}

inline QStringList idsOf(const QList<Project>& projects)
{
    QStringList ids;
    for (const Project& p : projects) {
        ids << p.id;
    }
    return ids;
}

// The seeded account and a store over it, with what the store tests ask of it.
struct StoreTestAccount
{
    std::unique_ptr<StoreFixture> f;

    // Ready deployments of the personal project, a minute apart, all older than the seeded ones.
    void addOlder(int count)
    {
        const qint64 now = f->sim.now();
        f->sim.setNow(now - 4 * minute);
        f->sim.seedBulk({}, blog, count);
        f->sim.setNow(now);
    }

    DeploymentStore& signedIn(const std::optional<QString>& teamId = std::nullopt)
    {
        DeploymentStore& store = f->startStore(token, teamId);
        if (!f->settle() || !store.isAuthenticated() || store.isLoading()) {
            qFatal("the store did not finish its initial load");
        }
        return store;
    }

    // The state a store has before anything happened, but for the reason of a forced sign-out.
    static void verifyReset(const DeploymentStore& store)
    {
        QVERIFY(!store.isAuthenticated());
        QCOMPARE(store.currentUser(), std::nullopt);
        QVERIFY(!store.isScopedToken());
        QVERIFY(store.teams().isEmpty());
        QCOMPARE(store.selectedTeam(), std::nullopt);
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(store.selectedProject(), std::nullopt);
        QVERIFY(store.deployments().isEmpty());
        QCOMPARE(store.nextPage(), std::nullopt);
        QVERIFY(!store.loadMoreFailed());
        QVERIFY(!store.hasOlderPages());
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(store.currentProductionDeploymentIds().isEmpty());
        QVERIFY(store.previousDeploymentStates().isEmpty());
        QCOMPARE(store.refreshTimer(), nullptr);
    }

    void setUp()
    {
        f = std::make_unique<StoreFixture>();
        seedAccount(f->sim);
    }

    void tearDown() { f.reset(); }
};
