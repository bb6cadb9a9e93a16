#pragma once

#include "simulator/ApiSimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

Q_DECLARE_METATYPE(quorvane::simulator::ApiSimulator::Fault)
Q_DECLARE_METATYPE(std::optional<quorvane::simulator::ApiSimulator::Fault>)

constexpr qint64 T0 = 1718000000000;
const QByteArray kValid = QByteArrayLiteral("Bearer tok-valid");
const QByteArray kScopedTeam = QByteArrayLiteral("Bearer tok-scoped-team");
const QByteArray kScopedPersonal = QByteArrayLiteral("Bearer tok-scoped-personal");
const QByteArray kRevoked = QByteArrayLiteral("Bearer tok-revoked");

struct Result
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status; // invalid when no response head arrived
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
    QList<QNetworkReply::RawHeaderPair> headers;

    [[nodiscard]] QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    [[nodiscard]] int code() const { return status.toInt(); }
    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    [[nodiscard]] QString errorCode() const
    {
        return json().value(u"error"_s).toObject().value(u"code"_s).toString();
    }
};

inline QList<qint64> createdOf(const QJsonObject& page)
{
    QList<qint64> out;
    for (const QJsonValue& v : page.value(u"deployments"_s).toArray())
        out.append(v.toObject().value(u"created"_s).toInteger());
    return out;
}


// A simulator on loopback with a personal account of two projects, a team of one, four tokens
// and a deployment still building, and a client to ask it.
struct SimulatorFixture
{
    std::unique_ptr<ApiSimulator> m_sim;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QString m_siteNewest; // production, ready, with git meta
    QString m_blogNewest; // preview from the command line
    QString m_building;   // personal, on its way until T0 + 60 s

    QNetworkReply* start(const QByteArray& method, const QString& target, const QByteArray& auth = kValid,
                         const QByteArray& body = {}, int timeoutMs = 5000, bool follow = false)
    {
        QNetworkRequest req(
            QUrl::fromEncoded(m_sim->baseUrl().toEncoded() + target.toUtf8(), QUrl::StrictMode));
        if (!auth.isEmpty())
            req.setRawHeader("Authorization", auth);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        req.setTransferTimeout(timeoutMs);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         follow ? QNetworkRequest::NoLessSafeRedirectPolicy
                                : QNetworkRequest::ManualRedirectPolicy);
        return m_nam->sendCustomRequest(req, method, body);
    }

    static Result finish(QNetworkReply* reply, int waitMs = 5000)
    {
        QSignalSpy spy(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            spy.wait(waitMs);
        Result r;
        r.finished = reply->isFinished();
        r.error = reply->error();
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->isOpen())
            r.body = reply->readAll();
        r.contentType = reply->rawHeader("Content-Type");
        r.location = reply->rawHeader("Location");
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return r;
    }

    Result send(const QByteArray& method, const QString& target, const QByteArray& auth = kValid,
                const QByteArray& body = {})
    {
        return finish(start(method, target, auth, body));
    }

    Result get(const QString& target, const QByteArray& auth = kValid) { return send("GET", target, auth); }

    QString add(const QString& account, const QString& project, qint64 age, std::optional<QString> target,
                const QString& state, bool git)
    {
        ApiSimulator::DeploymentSpec spec;
        spec.account = account;
        spec.projectId = project;
        spec.created = T0 - age;
        spec.target = std::move(target);
        spec.state = state;
        if (git)
            spec.git = ApiSimulator::GitMeta{
                u"0123abcd"_s, u"Fix it\n\nDetails"_s, u"main"_s, u"site"_s, u"tester"_s, {}, {}};
        return m_sim->addDeployment(spec);
    }

    void setUp()
    {
        m_sim = std::make_unique<ApiSimulator>();
        QVERIFY(m_sim->listen());
        QVERIFY(m_sim->port() != 0);
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_sim->setNow(T0);
        m_sim->addToken(u"tok-valid"_s, ApiSimulator::TokenKind::Valid);
        m_sim->addToken(u"tok-scoped-team"_s, ApiSimulator::TokenKind::Scoped, u"team_alpha"_s);
        m_sim->addToken(u"tok-scoped-personal"_s, ApiSimulator::TokenKind::Scoped);
        m_sim->addToken(u"tok-revoked"_s, ApiSimulator::TokenKind::Valid);
        m_sim->setTokenKind(u"tok-revoked"_s, ApiSimulator::TokenKind::Revoked);
        m_sim->setUser(u"usr_0123456789abcdefghij"_s, u"tester@example.com"_s, u"Test Er"_s, u"tester"_s);
        m_sim->addTeam(u"team_alpha"_s, u"alpha"_s, u"Alpha Co"_s);
        m_sim->addProject({}, u"prj_site"_s, u"site"_s, u"nextjs"_s);
        m_sim->addProject({}, u"prj_blog"_s, u"blog"_s);
        m_sim->addProject(u"team_alpha"_s, u"prj_app"_s, u"app"_s, u"vite"_s);

        const auto production = std::optional<QString>(u"production"_s);
        m_siteNewest = add({}, u"prj_site"_s, 1000, production, u"READY"_s, true);
        add({}, u"prj_site"_s, 2000, std::nullopt, u"READY"_s, true);
        add({}, u"prj_site"_s, 3000, std::nullopt, u"ERROR"_s, true);
        add({}, u"prj_site"_s, 4000, production, u"READY"_s, true);
        m_blogNewest = add({}, u"prj_blog"_s, 1500, std::nullopt, u"READY"_s, false);
        add({}, u"prj_blog"_s, 3500, production, u"READY"_s, false);
        for (const qint64 age : {500, 2500, 5000})
            add(u"team_alpha"_s, u"prj_app"_s, age, production, u"READY"_s, true);

        ApiSimulator::DeploymentSpec building;
        building.projectId = u"prj_site"_s;
        building.created = T0 - 100000; // older than every page above, so pages stay as listed
        building.lifecycle = ApiSimulator::Lifecycle{10000, 150000, u"READY"_s};
        m_building = m_sim->addDeployment(building);
    }

    void tearDown()
    {
        m_nam.reset();
        m_sim.reset();
    }
};
