// The detail page's build log against logs that used to take all the memory, offscreen on the
// software renderer: a failed build of 2,000 lines of 50,000 characters read back to the line cap,
// and a build whose log grows fast, followed in real time with the page shown. Peak and settled
// resident memory, and the CPU the process takes while following.
#include "BenchUtil.h"
#include "api/VercelAPI.h"
#include "components/Appearance.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "support/Coro.h"
#include "views/screens/BuildLogModel.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <ctime>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_screensPlugin)

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

long peakKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Page
{
    QQuickItem* item = nullptr;
    BuildLogModel* log = nullptr;
};

Page openPage(QQmlEngine& engine, QQuickWindow& window, DeploymentStore& store, const QString& uid)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport com.quorvane.views.screens\nDeploymentDetailView {}\n",
                      QUrl(u"qrc:/bench/Detail.qml"_s));
    const auto found = std::ranges::find(store.deployments(), uid, &Deployment::uid);
    auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{u"store"_s, QVariant::fromValue<QObject*>(&store)}, {u"deployment"_s, QVariant::fromValue(*found)}}));
    if (item == nullptr) {
        std::printf("the page did not load: %s\n", qPrintable(component.errorString()));
        return {};
    }
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    auto* section = item->findChild<QQuickItem*>(u"buildLogSection"_s);
    return {item, qobject_cast<BuildLogModel*>(section->property("log").value<QObject*>())};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);

    const QString token = u"tok_bench_0123456789"_s;
    const QString project = u"prj_bench00000000000000000000000"_s;
    ApiSimulator sim;
    sim.listen();
    sim.addToken(token, ApiSimulator::TokenKind::Valid);
    sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
    sim.addProject({}, project, u"site"_s);
    sim.setRequestLogLimit(0);
    ApiSimulator::DeploymentSpec failed;
    failed.projectId = project;
    failed.created = sim.now() - 600'000;
    failed.state = u"ERROR"_s;
    const QString wide = sim.addDeployment(failed);
    sim.setBuildLogLines(wide, 2'000);
    sim.setBuildLogLineShape(wide, 50'000, true);

    QTemporaryDir dir;
    MessageCenter messages;
    SettingsManager settings(std::make_unique<QSettings>(dir.filePath(u"s.conf"_s), QSettings::IniFormat), messages);
    NotificationManager notifications(settings, std::nullopt);
    auto backend = std::make_unique<MemorySecretBackend>();
    backend->add(QString(KeychainManager::tokenKey), token.toUtf8());
    KeychainManager keychain(std::move(backend));
    VercelAPI api(keychain, sim.baseUrl().toString());
    DeploymentStore store(api, keychain, notifications, settings, messages);
    (void)QTest::qWaitFor([&] { return store.pendingTasks() == 0 && !store.deployments().isEmpty(); }, 10'000);

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    QQuickWindow window;
    window.resize(380, 456);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QTest::qWait(200);

    // --- 2,000 lines of 50,000 characters, each with a byte that is not UTF-8
    {
        const long before = residentKiB();
        resetPeak();
        Page page = openPage(engine, window, store, wide);
        if (!page.log)
            return 0;
        (void)QTest::qWaitFor([&] { return page.log->status() == BuildLogModel::Status::Loaded; }, 30'000);
        for (int i = 0; i < 40 && page.log->hasEarlier(); ++i) {
            page.log->loadEarlier();
            (void)QTest::qWaitFor([&] { return !page.log->reading(); }, 30'000);
        }
        QTest::qWait(500);
        const long shown = residentKiB();
        const QString copied = page.log->plainText();
        std::printf("2,000 lines x 50,000 chars: %d lines kept, %lld characters kept, copy %lld characters\n",
                    int(page.log->lines().size()), static_cast<long long>(page.log->follower()->keptChars()),
                    static_cast<long long>(copied.size()));
        std::printf("  resident before the page                     %8ld KiB\n", before);
        std::printf("  resident at the peak                         %8ld KiB\n", peakKiB());
        std::printf("  resident settled, page shown                 %8ld KiB\n", shown);
        delete page.item;
        QTest::qWait(500);
        std::printf("  resident settled, page closed                %8ld KiB\n", residentKiB());
        // What the hidden popup does after it closed: collect the scene's garbage, trim the heap.
        engine.collectGarbage();
        malloc_trim(0);
        std::printf("  resident, page closed, after the collection  %8ld KiB\n", residentKiB());
    }

    // --- a fast-growing log followed in real time: 20,000 lines over 60 s, then a failure
    {
        sim.setFollowsWallClock(true);
        ApiSimulator::DeploymentSpec running;
        running.projectId = project;
        running.created = sim.now();
        running.lifecycle = ApiSimulator::Lifecycle{1'000, 60'000, u"ERROR"_s};
        const QString fast = sim.addDeployment(running);
        sim.setBuildLogLines(fast, 20'000);
        QTest::qWait(1'500);
        run(store.loadDeployments());
        const long before = residentKiB();
        resetPeak();
        Page page = openPage(engine, window, store, fast);
        if (!page.log)
            return 0;
        int requests = 0;
        QObject::connect(&sim, &ApiSimulator::requestReceived, [&] { ++requests; });
        const double c0 = cpuMs();
        QElapsedTimer wall;
        wall.start();
        // The store learns of the end on its own ticks; here every 10 s as in the application.
        while (wall.elapsed() < 75'000) {
            QTest::qWait(10'000);
            run(store.loadDeployments());
            if (!page.log->inProgress() && !page.log->reading() && !page.log->following())
                break;
        }
        (void)QTest::qWaitFor([&] { return !page.log->reading(); }, 30'000);
        const double cpu = cpuMs() - c0;
        const double seconds = double(wall.elapsed()) / 1000.0;
        std::printf("20,000 lines in 60 s, followed to the failure: %d lines kept, last \"%s\"\n",
                    int(page.log->lines().size()), qPrintable(page.log->lines().last().text.left(60)));
        std::printf("  CPU while following (client, page, simulator) %7.1f %% of a core over %.0f s, %d requests\n",
                    100.0 * cpu / (seconds * 1000.0), seconds, requests);
        std::printf("  resident before the page                     %8ld KiB\n", before);
        std::printf("  resident at the peak                         %8ld KiB\n", peakKiB());
        std::printf("  resident settled at the end                  %8ld KiB\n", residentKiB());
        delete page.item;
        QTest::qWait(500);
        engine.collectGarbage();
        malloc_trim(0);
        std::printf("  resident, page closed, after the collection  %8ld KiB\n", residentKiB());
    }
    return 0;
}
