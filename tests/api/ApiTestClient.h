#pragma once

#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "simulator/ApiSimulator.h"
#include "support/Coro.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

const QString token = u"tok_valid_0123456789"_s;
const QString scopedToken = u"tok_scoped_0123456789"_s;

inline QString describe(const auto& result)
{
    return result ? u"<success>"_s : result.error().description();
}

// A client with a saved token against the simulator's sample account.
struct ApiTestClient
{
    std::unique_ptr<ApiSimulator> sim;
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    ApiSimulator::SampleAccount sample;

    void makeClient(VercelAPI::Timeouts timeouts = {})
    {
        api = std::make_unique<VercelAPI>(*keychain, sim->baseUrl().toString(), timeouts);
    }

    QStringList targets() const
    {
        QStringList list;
        for (const auto& r : sim->requests())
            list << QString::fromLatin1(r.method) + u' ' + r.target;
        return list;
    }

    void setUp()
    {
        sim = std::make_unique<ApiSimulator>();
        QVERIFY(sim->listen());
        sample = sim->seedSample();
        sim->addToken(token, ApiSimulator::TokenKind::Valid);
        sim->addToken(scopedToken, ApiSimulator::TokenKind::Scoped);
        keychain = std::make_unique<KeychainManager>(std::make_unique<MemorySecretBackend>());
        QVERIFY(run(keychain->saveToken(token)));
        makeClient();
    }

    void tearDown()
    {
        api.reset();
        keychain.reset();
        sim.reset();
    }
};
