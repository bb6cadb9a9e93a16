// The detail page following a build of 20,000 lines, offscreen on the software renderer: the
// resident memory as the log grows (it should level off at the 2,000 lines kept), and the CPU
// time per log request, whole (client and the in-process simulator together) and for the
// client's part alone (decoding a page and adding it to the model).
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

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);

    const QString token = u"tok_bench_0123456789"_s;
    const QString project = u"prj_bench00000000000000000000000"_s;
    constexpr int lines = 20'000;
    constexpr qint64 buildMs = 40 * 60'000;

    ApiSimulator sim;
    sim.listen();
    sim.addToken(token, ApiSimulator::TokenKind::Valid);
    sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
    sim.addProject({}, project, u"site"_s);
    ApiSimulator::DeploymentSpec spec;
    spec.projectId = project;
    spec.created = sim.now();
    spec.lifecycle = ApiSimulator::Lifecycle{1'000, buildMs, u"ERROR"_s};
    const QString uid = sim.addDeployment(spec);
    sim.setBuildLogLines(uid, lines);
    sim.setRequestLogLimit(0);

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
    sim.advance(2'000);
    run(store.loadDeployments());

    const long before = residentKiB();
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    QQuickWindow window;
    window.resize(380, 456);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport com.quorvane.views.screens\nDeploymentDetailView {}\n",
                      QUrl(u"qrc:/bench/Detail.qml"_s));
    Deployment shown = store.deployments().first();
    auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{u"store"_s, QVariant::fromValue<QObject*>(&store)}, {u"deployment"_s, QVariant::fromValue(shown)}}));
    if (page == nullptr) {
        std::printf("the page did not load: %s\n", qPrintable(component.errorString()));
        return 0;
    }
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    auto* section = page->findChild<QQuickItem*>(u"buildLogSection"_s);
    auto* log = qobject_cast<BuildLogModel*>(section->property("log").value<QObject*>());
    (void)QTest::qWaitFor([&] { return log->status() == BuildLogModel::Status::Loaded; }, 10'000);
    QTest::qWait(200);
    const long opened = residentKiB();
    std::printf("resident before the page                       %8ld KiB\n", before);
    std::printf("page open, %5d lines loaded                   %8ld KiB\n", int(log->lines().size()), opened);

    // Follow the build to its end: the clock moves on and the log reads what came due, as its
    // ticks do, without waiting two seconds between them.
    int requests = 0;
    QObject::connect(&sim, &ApiSimulator::requestReceived, [&] { ++requests; });
    double spent = 0;
    const qint64 step = buildMs / 100;
    int reported = 0;
    requests = 0;
    for (qint64 t = 0; t <= buildMs; t += step) {
        sim.advance(step);
        for (int read = 0; read < 2; ++read) {
            // Between the ticks' own reads: one of them may be under way.
            (void)QTest::qWaitFor([&] { return !log->reading(); }, 5'000);
            const double c0 = cpuMs();
            log->readNewer();
            (void)QTest::qWaitFor([&] { return !log->reading(); }, 5'000);
            spent += cpuMs() - c0;
        }
        const double progress = double(t) / double(buildMs);
        const int due = int(progress * lines);
        if ((reported == 0 && due >= 2'000) || (reported == 1 && due >= 10'000) || (reported == 2 && t + step > buildMs)) {
            QTest::qWait(100);
            std::printf("following, %5d lines written, %4d kept       %8ld KiB\n", due, int(log->lines().size()),
                        residentKiB());
            ++reported;
        }
    }
    std::printf("CPU per log request (client + simulator)        %8.2f ms  (%d requests)\n", spent / requests,
                requests);

    // The client's part alone: one page of 100 events decoded and added to a model.
    QByteArray page100;
    {
        auto events = run(api.fetchDeploymentEvents(uid, VercelAPI::EventsQuery{}));
        QJsonArray array;
        for (const BuildEvent& e : *events)
            array.append(QJsonObject{{u"type"_s, e.type}, {u"created"_s, e.created},
                                     {u"payload"_s, QJsonObject{{u"text"_s, e.text}, {u"id"_s, e.id},
                                                                {u"date"_s, e.created}, {u"serial"_s, e.serial}}}});
        page100 = QJsonDocument(array).toJson(QJsonDocument::Compact);
    }
    measure("decode a page of 100 events", [&] { (void)BuildEvent::listFromJson(page100); });
    measure("plain lines of a page of 100 events", [&] {
        const auto events = BuildEvent::listFromJson(page100);
        qsizetype n = 0;
        for (const BuildEvent& e : *events)
            n += buildlog::linesOf(e).size();
        (void)n;
    });
    delete page;
    return 0;
}
