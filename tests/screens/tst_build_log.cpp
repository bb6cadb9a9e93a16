#include "store/StoreFixture.h"
#include "views/screens/BuildLogModel.h"

#include <QSignalSpy>

#include <ranges>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;
using Status = BuildLogModel::Status;

namespace {

const QString token = u"tok_buildlog_0123456789"_s;
const QString project = u"prj_site000000000000000000000000"_s;

} // namespace

// The detail page's build log over the real store, client and simulator.
class BuildLogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;

    QString add(ApiSimulator::DeploymentSpec spec)
    {
        spec.projectId = project;
        if (spec.created < 0)
            spec.created = f->sim.now() - 300'000;
        return f->sim.addDeployment(spec);
    }

    // A build that started now: queued for a second, then building for a minute.
    QString addRunning(const QString& finalState = u"ERROR"_s)
    {
        ApiSimulator::DeploymentSpec spec;
        spec.created = f->sim.now();
        spec.lifecycle = ApiSimulator::Lifecycle{1'000, 60'000, finalState};
        return add(spec);
    }

    void signIn()
    {
        f->startStore(token);
        QVERIFY(f->settle());
    }

    std::unique_ptr<BuildLogModel> model(const QString& uid, bool active = true)
    {
        auto m = std::make_unique<BuildLogModel>();
        m->setStore(f->store.get());
        m->setDeploymentId(uid);
        m->setActive(active);
        return m;
    }

    [[nodiscard]] QStringList eventRequests() const
    {
        QStringList list;
        for (const QString& t : f->targets()) {
            if (t.contains(u"/events"_s))
                list << t;
        }
        return list;
    }

    static bool settled(const BuildLogModel& m, int timeoutMs = 10'000)
    {
        return QTest::qWaitFor([&] { return m.status() == Status::Loaded || m.status() == Status::Failed; },
                               timeoutMs);
    }

    // Waits past a whole follow interval: any tick due would have asked by then.
    static void waitPastTick() { QTest::qWait(int(BuildLogModel::followInterval.count()) + 600); }

    // No line but blank ones shows twice: nothing was read twice or skipped into a repeat.
    static bool noRepeats(const BuildLogModel& m)
    {
        QSet<QString> seen;
        for (const BuildLogLine& line : m.lines()) {
            if (line.text.trimmed().isEmpty())
                continue;
            if (seen.contains(line.text)) {
                qWarning().noquote() << "repeated:" << line.text;
                return false;
            }
            seen.insert(line.text);
        }
        return true;
    }

    void refreshStore()
    {
        run(f->store->loadDeployments());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StoreFixture>(RequestTimeouts{std::chrono::milliseconds(1'000),
                                                           std::chrono::milliseconds(1'500)});
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
        f->sim.addProject({}, project, u"site"_s);
    }

    void cleanup()
    {
        QTRY_COMPARE_WITH_TIMEOUT(BuildLogModel::readsInFlight(), 0, 10'000);
        f.reset();
    }

    // A failed build's log is read at once, at its end, where the error is; the error lines stand out.
    void failedBuildOpensAtItsError()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"ERROR"_s;
        const QString uid = add(spec);
        signIn();
        f->sim.clearLog();
        const auto log = model(uid);
        QVERIFY(log->failedBuild());
        QVERIFY(settled(*log));
        QCOMPARE(log->status(), Status::Loaded);
        QCOMPARE(eventRequests(), QStringList{u"GET /v3/deployments/"_s + uid +
                                              u"/events?direction=backward&follow=0&limit=100"_s});
        const QList<BuildLogLine>& lines = log->lines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last().text, u"Error: Command \"npm run build\" exited with 1"_s);
        QCOMPARE(lines.last().kind, BuildLogLineKind::Error);
        const auto typeError = std::ranges::find(lines, u"Type error: Property 'title' does not exist on type 'Props'."_s,
                                                 &BuildLogLine::text);
        QVERIFY(typeError != lines.cend());
        QCOMPARE(typeError->kind, BuildLogLineKind::Error);
        // npm's warnings come on stderr at the warning level: warnings, not errors. The install
        // command is a command.
        const auto npmWarnings = std::ranges::count_if(lines, [](const BuildLogLine& l) {
            return l.text.startsWith(u"npm warn deprecated"_s);
        });
        QCOMPARE(npmWarnings, 2);
        QVERIFY(std::ranges::all_of(lines, [](const BuildLogLine& l) {
            return !l.text.startsWith(u"npm warn deprecated"_s) || l.kind == BuildLogLineKind::Warning;
        }));
        QVERIFY(std::ranges::any_of(lines, [](const BuildLogLine& l) {
            return l.kind == BuildLogLineKind::Command && l.text.contains(u"npm install"_s);
        }));
        // Plain text: no escape is left, and the model's data is what Copy Log takes.
        const QString text = log->plainText();
        QVERIFY(!text.contains(QChar(0x1b)));
        QVERIFY(text.contains(u"found 0 vulnerabilities\n"_s));
        QCOMPARE(text.count(u'\n'), lines.size());
        QCOMPARE(log->data(log->index(int(lines.size()) - 1), BuildLogModel::IsErrorRole).toBool(), true);
        // Nothing follows a finished build.
        QVERIFY(!log->following());
        waitPastTick();
        QCOMPARE(eventRequests().size(), 1);
    }

    // A finished build that did not fail is read only when asked for; a hidden page asks nothing.
    void otherStatesLoadOnRequest_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("ready") << u"READY"_s;
        QTest::newRow("canceled") << u"CANCELED"_s;
    }

    void otherStatesLoadOnRequest()
    {
        QFETCH(QString, state);
        ApiSimulator::DeploymentSpec spec;
        spec.state = state;
        const QString uid = add(spec);
        ApiSimulator::DeploymentSpec failed;
        failed.state = u"ERROR"_s;
        const QString failedUid = add(failed);
        signIn();
        f->sim.clearLog();
        const auto log = model(uid);
        // A failed build's page that is not in front waits too.
        const auto hidden = model(failedUid, false);
        QTest::qWait(300);
        QCOMPARE(log->status(), Status::Idle);
        QCOMPARE(hidden->status(), Status::Idle);
        QVERIFY(eventRequests().isEmpty());

        log->load();
        QVERIFY(settled(*log));
        QCOMPARE(log->status(), Status::Loaded);
        QVERIFY(!log->lines().isEmpty());
        QCOMPARE(eventRequests().size(), 1);
        hidden->setActive(true);
        QVERIFY(settled(*hidden));
        QCOMPARE(hidden->lines().last().kind, BuildLogLineKind::Error);
    }

    // A running build is followed every two seconds from where the log ends, only while the page
    // is active, and read once more when it ends.
    void runningBuildIsFollowed()
    {
        const QString uid = addRunning();
        signIn();
        f->sim.advance(10'000);
        refreshStore();
        QCOMPARE(f->sim.deploymentState(uid), u"BUILDING"_s);
        f->sim.clearLog();
        const auto log = model(uid);
        QVERIFY(log->inProgress());
        QVERIFY(settled(*log));
        const qsizetype first = log->lines().size();
        QVERIFY(first > 0);
        QTRY_VERIFY(log->following());
        QCOMPARE(eventRequests().size(), 1);
        QVERIFY(eventRequests().first().contains(u"direction=backward"_s));

        // The build writes on; the next tick asks from the newest line it has.
        f->sim.advance(20'000);
        QTRY_VERIFY_WITH_TIMEOUT(eventRequests().size() >= 2, 4'000);
        QVERIFY2(eventRequests().at(1).contains(u"direction=forward"_s) &&
                     eventRequests().at(1).contains(u"&since="_s),
                 qPrintable(eventRequests().at(1)));
        QTRY_VERIFY(log->lines().size() > first);
        // What came twice (the event at since) shows once.
        QVERIFY(noRepeats(*log));

        // The page left (or the popup hidden): nothing more is asked.
        log->setActive(false);
        QVERIFY(!log->following());
        QTest::qWait(300);
        const int whileHidden = int(eventRequests().size());
        f->sim.advance(5'000);
        waitPastTick();
        QCOMPARE(eventRequests().size(), whileHidden);

        // Back in front: at once, and on every tick.
        log->setActive(true);
        QTRY_VERIFY(eventRequests().size() > whileHidden);
        QVERIFY(log->following());

        // The build ends: the store learns it, the log reads its end once and stops.
        f->sim.advance(60'000);
        refreshStore();
        QVERIFY(!log->inProgress());
        QTRY_VERIFY(!log->following());
        QTRY_COMPARE(log->lines().last().text, u"Error: Command \"npm run build\" exited with 1"_s);
        QTest::qWait(300);
        const int atEnd = int(eventRequests().size());
        waitPastTick();
        QCOMPARE(eventRequests().size(), atEnd);
    }

    // A log of any length keeps the newest maxLines lines; older pages are read on request up to
    // that, and a long running build pushes the oldest lines out.
    void longLogsStayWithinTheCap()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"READY"_s;
        const QString uid = add(spec);
        f->sim.setBuildLogLines(uid, 20'000);
        signIn();
        const auto log = model(uid);
        log->load();
        QVERIFY(settled(*log));
        QVERIFY(log->hasEarlier());
        QCOMPARE(log->lines().last().text, u"Deployment completed"_s);
        for (int i = 0; i < 40 && log->hasEarlier(); ++i) {
            const qsizetype before = log->lines().size();
            log->loadEarlier();
            QTRY_VERIFY(log->lines().size() > before || !log->hasEarlier());
            QVERIFY(log->lines().size() <= BuildLogModel::maxLines);
        }
        QCOMPARE(log->lines().size(), BuildLogModel::maxLines);
        QVERIFY(!log->hasEarlier());
        QCOMPARE(log->lines().last().text, u"Deployment completed"_s);
        QVERIFY(noRepeats(*log));

        const QString running = addRunning(u"READY"_s);
        f->sim.setBuildLogLines(running, 20'000);
        f->sim.advance(5'000);
        refreshStore();
        const auto follow = model(running);
        QVERIFY(settled(*follow));
        QTRY_VERIFY(follow->following());
        qsizetype most = 0;
        connect(follow.get(), &BuildLogModel::countChanged, this,
                [&] { most = std::max(most, follow->lines().size()); });
        // Thousands of lines came due at once: the ticks read on, a few pages at a time.
        f->sim.advance(50'000);
        QTRY_VERIFY_WITH_TIMEOUT(follow->trimmed(), 30'000);
        QCOMPARE(follow->lines().size(), BuildLogModel::maxLines);
        QCOMPARE(most, BuildLogModel::maxLines);
        QVERIFY(!follow->hasEarlier());
        QVERIFY(noRepeats(*follow));
    }

    // Lines of 50,000 characters with a byte that is not UTF-8 in each: the page reads (one U+FFFD
    // a line), rows show the lines cut with a marker, Copy Log has the newest whole, and the log
    // stays within its bound in characters.
    void longLinesAndABadByte()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"ERROR"_s;
        const QString uid = add(spec);
        f->sim.setBuildLogLines(uid, 300);
        f->sim.setBuildLogLineShape(uid, 50'000, true);
        signIn();
        const auto log = model(uid);
        QVERIFY(settled(*log));
        QVERIFY2(log->status() == Status::Loaded, qPrintable(log->errorMessage()));
        QCOMPARE(log->lines().last().text, u"Error: Command \"npm run build\" exited with 1"_s);
        const auto longLines = std::ranges::count_if(log->lines(), [](const BuildLogLine& l) {
            return l.text.size() + l.cutChars == 50'000;
        });
        QVERIFY(longLines > 50);
        for (int row = 0; row < log->rowCount(); ++row) {
            const BuildLogLine& line = log->lines().at(row);
            if (line.text.size() + line.cutChars != 50'000)
                continue;
            QCOMPARE(line.text.count(QChar(0xfffd)), 1);
            const QString shown = log->data(log->index(row), BuildLogModel::TextRole).toString();
            QCOMPARE(shown, line.text.left(500) + u" \u2026 [49,500 more characters]"_s);
            QVERIFY(log->data(log->index(row), BuildLogModel::IsCutRole).toBool());
        }
        QVERIFY(log->follower()->keptChars() <= BuildLogFollower::maxChars);
        // The newest long line is whole in the copy; the oldest kept ones say what they left out.
        const QString copied = log->plainText();
        const auto newestLong = std::ranges::find_if(log->lines() | std::views::reverse, [](const BuildLogLine& l) {
            return l.text.size() + l.cutChars == 50'000;
        });
        QCOMPARE(newestLong->cutChars, 0);
        QVERIFY(copied.contains(newestLong->text + u'\n'));
        QVERIFY(copied.contains(u" \u2026 [49,500 characters not kept]\n"_s));
    }

    // A build whose log grows far past the cap while followed, then fails: the follower keeps up
    // (each read goes on to the newest event) and, when the build ends, reads on to the end.
    void logPastTheCapThenFails()
    {
        const QString uid = addRunning();
        f->sim.setBuildLogLines(uid, 17'000);
        signIn();
        f->sim.advance(5'000);
        refreshStore();
        const auto log = model(uid);
        QVERIFY(settled(*log));
        QTRY_VERIFY(log->following());
        // Most of the log comes due at once, then the rest and the failure.
        f->sim.advance(30'000);
        QTRY_VERIFY_WITH_TIMEOUT(log->lines().size() == BuildLogModel::maxLines && !log->reading(), 20'000);
        // Caught up within one tick's reading: the newest line is that of the simulator's now.
        QVERIFY(log->trimmed());
        f->sim.advance(60'000);
        refreshStore();
        QVERIFY(log->failedBuild());
        QTRY_COMPARE_WITH_TIMEOUT(log->lines().last().text, u"Error: Command \"npm run build\" exited with 1"_s, 20'000);
        QCOMPARE(log->lines().size(), BuildLogModel::maxLines);
        QVERIFY(noRepeats(*log));
        QTRY_VERIFY(!log->following());
    }

    // A failure stays in the section as one message, the client's own; a retry reads again.
    void failuresStayInTheSection_data()
    {
        QTest::addColumn<int>("kind"); // 0 respond, 1 stall
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        QTest::newRow("403") << 0 << 403 << R"({"error":{"code":"forbidden","message":"Not authorized"}})"_ba
                             << u"Vercel returned an error (403): Not authorized"_s;
        QTest::newRow("404") << 0 << 404 << R"({"error":{"code":"not_found","message":"Deployment not found"}})"_ba
                             << u"Vercel returned an error (404): Deployment not found"_s;
        QTest::newRow("odd body") << 0 << 200 << "<html>maintenance</html>"_ba
                                  << u"Failed to decode response: the body is not JSON"_s;
        QTest::newRow("timeout") << 1 << 0 << QByteArray() << u"The request timed out."_s;
    }

    void failuresStayInTheSection()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);

        ApiSimulator::DeploymentSpec spec;
        spec.state = u"ERROR"_s;
        const QString uid = add(spec);
        signIn();
        f->sim.setFault(Route::Events, (kind == 0 ? Fault::respond(status, body) : Fault::stall()).times(1));
        const auto log = model(uid);
        QVERIFY(settled(*log));
        QCOMPARE(log->status(), Status::Failed);
        QVERIFY2(log->errorMessage().startsWith(message), qPrintable(log->errorMessage()));
        QVERIFY(log->lines().isEmpty());
        // The session and the list are untouched.
        QVERIFY(f->store->isAuthenticated());
        QVERIFY(!f->store->deployments().isEmpty());

        log->retry();
        QTRY_COMPARE(log->status(), Status::Loaded);
        QVERIFY(log->errorMessage().isEmpty());
        QVERIFY(!log->lines().isEmpty());
    }

    // A tick that fails keeps what was read and stops; a retry carries on from there.
    void failedTickKeepsTheLog()
    {
        const QString uid = addRunning();
        signIn();
        f->sim.advance(20'000);
        refreshStore();
        const auto log = model(uid);
        QVERIFY(settled(*log));
        const qsizetype read = log->lines().size();
        f->sim.setFault(Route::Events, Fault::respond(503, "{}"_ba).times(1));
        QTRY_COMPARE_WITH_TIMEOUT(log->status(), Status::Failed, 5'000);
        QCOMPARE(log->errorMessage(), u"Vercel returned an error (503)"_s);
        QCOMPARE(log->lines().size(), read);
        QVERIFY(!log->following());
        f->sim.advance(10'000);
        log->retry();
        QTRY_COMPARE(log->status(), Status::Loaded);
        QTRY_VERIFY(log->lines().size() > read);
        QTRY_VERIFY(log->following());
    }
};

QTEST_GUILESS_MAIN(BuildLogTest)
#include "tst_build_log.moc"
