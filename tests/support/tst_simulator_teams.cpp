// The simulator's team routes as the service's own clients call them: one team by id or by slug
// on the versioned and the bare path, and the team list page by page.
#include "simulator/ApiSimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;

namespace {

// Fixed clock value handed to the simulator, in a 64-bit type because the number does not fit in
// 32 bits.
constexpr qint64 T0 = 1718000000000;

struct Reply
{
    // Stays 0 when no HTTP status came back, so a failed connection or a timeout shows up as a
    // status mismatch in the test.
    int status = 0;
    QJsonObject json;

    // Reads error.code from the body. A missing key at either level gives an empty string rather
    // than a failure, so a success body yields an empty code.
    [[nodiscard]] QString errorCode() const
    {
        return json.value(u"error"_s).toObject().value(u"code"_s).toString();
    }
};

} // namespace

// Each test row runs against its own simulator and network manager: init() builds them, get()
// sends real HTTP requests through them, and cleanup() tears them down, so no row sees state left
// by another.
class TestSimulatorTeams : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiSimulator> m_sim;
    std::unique_ptr<QNetworkAccessManager> m_nam;

    // Sends one authorized GET and blocks until it finishes. It asserts nothing itself, because
    // the QtTest macros return without a value; callers judge the Reply.
    Reply get(const QString& target, const QByteArray& token = "tok-valid")
    {
        QNetworkRequest req(QUrl(m_sim->baseUrl().toString() + target));
        req.setRawHeader("Authorization", "Bearer " + token);
        req.setTransferTimeout(5000);
        QNetworkReply* reply = m_nam->get(req);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that is already finished will not emit the signal again, so waiting for it would
        // only use up the full 5 seconds.
        if (!reply->isFinished())
            finished.wait(5000);
        // The body is read before the reply is scheduled for deletion. A body that is not a JSON
        // object becomes an empty object.
        Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
        reply->deleteLater();
        return r;
    }

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<ApiSimulator>();
        // Must come before any get(), which builds its URLs from baseUrl().
        QVERIFY(m_sim->listen());
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_sim->setNow(T0);
        m_sim->addToken(u"tok-valid"_s, ApiSimulator::TokenKind::Valid);
        m_sim->addToken(u"tok-scoped"_s, ApiSimulator::TokenKind::Scoped, u"team_alpha"_s);
        m_sim->setUser(u"usr_1"_s, u"tester@example.com"_s, u"Test Er"_s, u"tester"_s);
        // The order of these calls matters: listPages() expects the teams back in exactly this
        // order, and the five of them give its page count.
        m_sim->addTeam(u"team_alpha"_s, u"alpha"_s, u"Alpha Co"_s);
        m_sim->addTeam(u"team_beta"_s, u"beta"_s);
        // The one team that oneTeam() expects in the limited form, even for the valid token.
        m_sim->addTeam(u"team_gamma"_s, u"gamma"_s, u"Gamma"_s, {u"mfa"_s}, u"MEMBER"_s);
        m_sim->addTeam(u"team_delta"_s, u"delta"_s, u"Delta"_s);
        m_sim->addTeam(u"team_eps"_s, u"eps"_s, u"Epsilon"_s);
    }

    void cleanup()
    {
        // The client goes before the server, the reverse of their creation in init().
        m_nam.reset();
        m_sim.reset();
    }

    void oneTeam_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("id"); // expected team id, or the error code

        for (const QString& base : {u"/v2/teams/"_s, u"/teams/"_s}) {
            // Named so that the bytes behind tag.data() live until the addRow() calls have
            // formatted them.
            const QByteArray tag = base.toUtf8();
            QTest::addRow("%s id", tag.data()) << base + u"team_alpha"_s << QByteArray("tok-valid") << 200
                                               << u"team_alpha"_s;
            QTest::addRow("%s slug", tag.data()) << base + u"beta"_s << QByteArray("tok-valid") << 200
                                                 << u"team_beta"_s;
            QTest::addRow("%s limited, by slug", tag.data())
                << base + u"gamma"_s << QByteArray("tok-valid") << 200 << u"team_gamma"_s;
            // An unknown slug expects the same 403 and code as a team outside the token's scope,
            // so the answer does not reveal whether a team exists.
            QTest::addRow("%s unknown slug", tag.data())
                << base + u"nobody"_s << QByteArray("tok-valid") << 403 << u"forbidden"_s;
            QTest::addRow("%s scoped, its slug", tag.data())
                << base + u"alpha"_s << QByteArray("tok-scoped") << 200 << u"team_alpha"_s;
            QTest::addRow("%s scoped, another slug", tag.data())
                << base + u"beta"_s << QByteArray("tok-scoped") << 403 << u"forbidden"_s;
        }
    }

    void oneTeam()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        QFETCH(QString, id);

        const Reply r = get(target, token);
        QCOMPARE(r.status, status);
        if (status == 200) {
            QCOMPARE(r.json.value(u"id"_s).toString(), id);
            // The limited form says so; the full form has no such key.
            QCOMPARE(r.json.value(u"limited"_s).toBool(), id == u"team_gamma"_s);
        } else {
            QCOMPARE(r.errorCode(), id);
        }
    }

    void listPages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("v2") << u"/v2/teams"_s;
        QTest::newRow("v1") << u"/v1/teams"_s;
    }

    // Following pagination.next as until walks every team once, newest first (the order added).
    void listPages()
    {
        QFETCH(QString, path);
        QStringList seen;
        QString target = path + u"?limit=2"_s;
        int pages = 0;
        for (;;) {
            const Reply r = get(target);
            QCOMPARE(r.status, 200);
            const QJsonArray teams = r.json.value(u"teams"_s).toArray();
            const QJsonObject pagination = r.json.value(u"pagination"_s).toObject();
            // count is the size of this page, not the total: 2, 2 and then 1.
            QCOMPARE(pagination.value(u"count"_s).toInt(), teams.size());
            for (const QJsonValue& t : teams)
                seen << t.toObject().value(u"id"_s).toString();
            ++pages;
            // Bounds the loop, should next never become null.
            QVERIFY(pages <= 3);
            // Only an explicit JSON null ends the walk; a missing key is undefined, and isNull()
            // is false for it.
            if (pagination.value(u"next"_s).isNull())
                break;
            target = path + u"?limit=2&until="_s + QString::number(pagination.value(u"next"_s).toInteger());
        }
        QCOMPARE(pages, 3);
        QCOMPARE(seen, (QStringList{u"team_alpha"_s, u"team_beta"_s, u"team_gamma"_s, u"team_delta"_s,
                                    u"team_eps"_s}));

        // since keeps the teams created from then on: the two newest.
        const qint64 betaCreated = get(u"/v2/teams/team_beta"_s).json.value(u"createdAt"_s).toInteger();
        const QJsonArray recent =
            get(path + u"?since="_s + QString::number(betaCreated)).json.value(u"teams"_s).toArray();
        // On a mismatch QCOMPARE returns from the test, so at(1) below is never reached with too
        // short an array.
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent.at(1).toObject().value(u"id"_s).toString(), u"team_beta"_s);
    }

    void listRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        for (const QString& path : {u"/v2/teams"_s, u"/v1/teams"_s}) {
            const QByteArray tag = path.toUtf8();
            QTest::addRow("%s scoped token", tag.data()) << path << QByteArray("tok-scoped") << 403;
            QTest::addRow("%s limit 0", tag.data()) << path + u"?limit=0"_s << QByteArray("tok-valid") << 400;
            QTest::addRow("%s until not a number", tag.data())
                << path + u"?until=soon"_s << QByteArray("tok-valid") << 400;
        }
    }

    void listRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        // Checks the status alone; the error code in the body is left open here.
        QCOMPARE(get(target, token).status, status);
    }
};

// Runs on a QCoreApplication, which supplies the event loop for the network calls without needing
// a display.
QTEST_GUILESS_MAIN(TestSimulatorTeams)
#include "tst_simulator_teams.moc"
