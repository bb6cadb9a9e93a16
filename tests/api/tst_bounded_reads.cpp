#include "api/VercelAPI.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "support/Coro.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace {

const QString token = u"tok_bounded_0123456789"_s;

QString describe(const auto& result)
{
    return result ? u"<success>"_s : result.error().description();
}

long statusKiB(const QByteArray& key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts counting the peak resident set afresh (the kernel's VmHWM), so that a peak measures only
// what comes after.
bool resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A list item as the service sends it, about 400 bytes.
QByteArray deploymentItem(int i)
{
    return R"({"uid":"dpl_)" + QByteArray::number(i).rightJustified(28, '0') +
           R"(","name":"shop","url":"shop-abc.vercel.app","created":)" + QByteArray::number(1718000000000 - i * 1000) +
           R"(,"state":"READY","type":"LAMBDAS","creator":{"uid":"u1","username":"ada"},)"
           R"("meta":{"githubCommitMessage":"Tidy the footer","githubCommitRef":"main"},"target":null},)";
}

// Gzip of size zero bytes: a small body that grows a thousandfold. The checksum at its end is
// left zero; a reader that stops in time never gets there.
QByteArray gzipBomb(int size)
{
    // qCompress: 4 bytes of length, then a zlib stream (2 bytes of header, deflate, 4 of Adler-32).
    const QByteArray zlib = qCompress(QByteArray(size, '\0'), 9);
    const QByteArray deflate = zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + deflate + QByteArray(8, '\0');
}

} // namespace

// Answers of every size against the real client: each read stops at its route's bound, whatever
// the body does, and fails with a message that names the bound.
class TestBoundedReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiSimulator> sim;
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;

private Q_SLOTS:
    void init()
    {
        sim = std::make_unique<ApiSimulator>();
        QVERIFY(sim->listen());
        sim->seedSample();
        sim->addToken(token, ApiSimulator::TokenKind::Valid);
        keychain = std::make_unique<KeychainManager>(std::make_unique<MemorySecretBackend>());
        QVERIFY(run(keychain->saveToken(token)));
        api = std::make_unique<VercelAPI>(*keychain, sim->baseUrl().toString());
    }

    void cleanup()
    {
        api.reset();
        keychain.reset();
        sim.reset();
    }

    // An endless body on the deployments route: the read ends at 4 MB, the peak stays near that
    // (the stand-in streams in this process too), and the memory goes back.
    void endlessBodyEndsAtTheBound()
    {
        sim->setFault(Route::Deployments, Fault::endlessBody(R"({"deployments":[)", deploymentItem(1)));
        // Once, to warm up the allocators and Qt's buffers.
        QCOMPARE(describe(run(api->fetchDeployments(std::nullopt, std::nullopt, 20))),
                 u"Vercel's answer was larger than 4 MB and was not read."_s);
        const long before = statusKiB("VmRSS:");
        QVERIFY(resetPeak());
        for (int i = 0; i < 3; ++i) {
            const qint64 sent = sim->endlessBytesSent();
            const auto result = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
            QCOMPARE(describe(result), u"Vercel's answer was larger than 4 MB and was not read."_s);
            QVERIFY(result.error().is(APIError::Kind::ResponseTooLarge));
            // The client stopped reading: not much more went out than the bound and the buffers.
            QVERIFY2(sim->endlessBytesSent() - sent < 16 * 1024 * 1024,
                     qPrintable(QString::number(sim->endlessBytesSent() - sent)));
        }
        const long peak = statusKiB("VmHWM:");
        const long after = statusKiB("VmRSS:");
        qInfo("resident before %ld KiB, peak %ld KiB, after %ld KiB", before, peak, after);
        // Generous: the point is that it is bounded, where it used to grow without end.
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps freed memory in quarantine and pads every allocation, so only the
        // peak says something there, with room for its own overhead.
        QVERIFY2(peak - before < 256 * 1024, qPrintable(QString::number(peak - before)));
#else
        QVERIFY2(peak - before < 96 * 1024, qPrintable(QString::number(peak - before)));
        QVERIFY2(after - before < 32 * 1024, qPrintable(QString::number(after - before)));
#endif
        // And the next answer reads as ever.
        sim->clearFaults();
        QVERIFY(run(api->fetchDeployments(std::nullopt, std::nullopt, 20)));
    }

    // Oversized answers of each route, by a declared length, by a chunked body, by compression.
    void eachRouteHasItsBound_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("shape"); // 0 declared length, 1 chunked body, 2 gzip bomb, 3 a 503 with a long body
        QTest::addColumn<QString>("message");

        const QString user = u"Vercel's answer was larger than 256 KB and was not read."_s;
        QTest::newRow("user, declared") << int(Route::User) << 0 << user;
        QTest::newRow("user, chunked") << int(Route::User) << 1 << user;
        // A failure's status is what counts; its oversized body is not read.
        QTest::newRow("user, 503 declared") << int(Route::User) << 3 << u"Vercel returned an error (503)"_s;
        QTest::newRow("teams, chunked") << int(Route::Teams) << 1
                                        << u"Vercel's answer was larger than 2 MB and was not read."_s;
        QTest::newRow("projects, declared") << int(Route::Projects) << 0
                                            << u"Vercel's answer was larger than 4 MB and was not read."_s;
        // Refused by Qt's own check before the bound is reached, in Qt's words.
        QTest::newRow("deployments, gzip bomb") << int(Route::Deployments) << 2 << u"Decompression failed"_s;
        QTest::newRow("events, chunked") << int(Route::Events) << 1
                                         << u"Vercel's answer was larger than 8 MB and was not read."_s;
        QTest::newRow("cancel, declared") << int(Route::Cancel) << 0
                                          << u"Vercel's answer was larger than 1 MB and was not read."_s;
    }

    void eachRouteHasItsBound()
    {
        QFETCH(int, route);
        QFETCH(int, shape);
        QFETCH(QString, message);

        const QByteArray big(9 * 1024 * 1024, ' ');
        Fault fault = shape == 3   ? Fault::respond(503, "{" + big + "}").withHeader("Retry-After", "40")
                      : shape == 0 ? Fault::respond(200, "{" + big + "}")
                      : shape == 1 ? Fault::endlessBody("[", " ")
                                   : Fault::respond(200, gzipBomb(64 * 1024 * 1024)).withHeader("Content-Encoding", "gzip");
        sim->setFault(Route(route), fault);
        QString result;
        switch (Route(route)) {
        case Route::User:
            result = describe(run(api->fetchUser()));
            break;
        case Route::Teams:
            result = describe(run(api->fetchTeams()));
            break;
        case Route::Projects:
            result = describe(run(api->fetchProjects(20)));
            break;
        case Route::Deployments:
            result = describe(run(api->fetchDeployments(std::nullopt, std::nullopt, 20)));
            break;
        case Route::Events:
            result = describe(run(api->fetchDeploymentEvents(u"dpl_x"_s, {})));
            break;
        case Route::Cancel:
            result = describe(run(api->cancelDeployment(u"dpl_x"_s)));
            break;
        default:
            QFAIL("no such row");
        }
        QVERIFY2(result.startsWith(message), qPrintable(result));
    }

    // A page of 20 asked for and 10,000 sent: the 20 newest are kept, and the next page starts
    // after the last of them rather than after the 10,000th.
    void longPageIsCutToTheLimit()
    {
        QByteArray body = R"({"deployments":[)";
        for (int i = 0; i < 10'000; ++i)
            body += deploymentItem(i);
        body.chop(1);
        body += R"(],"pagination":{"count":10000,"next":1717990000000,"prev":null}})";
        QVERIFY(body.size() < ReadLimits::deployments);
        sim->setFault(Route::Deployments, Fault::respond(200, body));
        const auto page = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY2(page, qPrintable(describe(page)));
        QCOMPARE(page->deployments.size(), 20);
        QCOMPARE(page->deployments.first().uid, u"dpl_"_s + QString::number(0).rightJustified(28, u'0'));
        QCOMPARE(page->deployments.last().uid, u"dpl_"_s + QString::number(19).rightJustified(28, u'0'));
        QVERIFY(page->pagination);
        QCOMPARE(page->pagination->next, std::optional<qint64>(1718000000000 - 19 * 1000));

        // Projects and teams are cut the same way; a page of the asked size is left whole.
        QJsonArray projects;
        for (int i = 0; i < 500; ++i)
            projects.append(QJsonObject{{u"id"_s, u"prj_%1"_s.arg(i)}, {u"name"_s, u"p%1"_s.arg(i)}});
        sim->setFault(Route::Projects,
                      Fault::respond(200, QJsonDocument(QJsonObject{{u"projects"_s, projects}}).toJson()));
        const auto listed = run(api->fetchProjects(20));
        QVERIFY2(listed, qPrintable(describe(listed)));
        QCOMPARE(listed->size(), 20);
        sim->clearFaults();
        const auto whole = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY(whole);
        QVERIFY(!whole->deployments.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBoundedReads)
#include "tst_bounded_reads.moc"
