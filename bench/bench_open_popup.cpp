// What an open popup costs while nobody touches it: CPU and frames drawn over a stretch of time,
// with one deployment building (its dot pulses) and with none. The service is bench_account, a
// simulator in a child process, so its work is not counted. Needs an X server: run it through
// bench/open-popup-bench.sh.
//
//   bench_open_popup [--seconds N] [--building] [--spinner]
//
// --spinner measures, instead of the application, a bare Qt Quick window running Qt's own busy
// indicator: what any continuously animated scene costs on the same stack.
#include "api/VercelAPI.h"
#include "components/IconFont.h"
#include "components/InterfaceFont.h"
#include "components/SoftwareRendering.h"
#include "shell/AppDelegate.h"
#include "shell/Popover.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

constexpr auto benchToken = "quorvane-bench-token";

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures
{
    double cpu = 0;
    double mainThreadCpu = 0;
    int frames = 0;
};

// Idles for the given time with window open, counting its frames.
Figures measureOpen(QQuickWindow& window, int seconds)
{
    Figures f;
    const auto counter = QObject::connect(&window, &QQuickWindow::frameSwapped, [&f] { ++f.frames; });
    const double cpu = processCpuSeconds();
    const double mainCpu = threadCpuSeconds();
    idle(seconds * 1000);
    f.cpu = processCpuSeconds() - cpu;
    f.mainThreadCpu = threadCpuSeconds() - mainCpu;
    QObject::disconnect(counter);
    return f;
}

void print(const char* who, int seconds, const Figures& f)
{
    std::printf(
        "%-22s open %d s: CPU %.3f s (%.2f %% of one core; main thread %.2f %%), frames %d (%.1f a second)\n",
        who, seconds, f.cpu, 100.0 * f.cpu / seconds, 100.0 * f.mainThreadCpu / seconds, f.frames,
        double(f.frames) / seconds);
}

int runApplication(int seconds, bool building)
{
    QProcess server;
    QStringList serverArgs;
    if (building) {
        serverArgs << u"--building"_s;
    }
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationDirPath() + u"/bench_account"_s, serverArgs);
    if (!server.waitForReadyRead(10'000)) {
        std::printf("app: the simulator did not start\n");
        return 0;
    }
    const QString url = QString::fromUtf8(server.readLine().trimmed());

    QTemporaryDir dir;
    auto secrets = std::make_unique<MemorySecretBackend>();
    secrets->add(KeychainManager::tokenKey, QByteArray(benchToken));
    KeychainManager::setSharedBackend(std::move(secrets));
    VercelAPI::setSharedBaseURL(url);
    SettingsManager::setSharedSettingsFile(dir.filePath(u"prefs.conf"_s));

    {
        AppDelegate delegate(AppDelegate::sharedCollaborators(), AppDelegate::Tray::Always);
        delegate.applicationDidFinishLaunching();
        DeploymentStore& store = DeploymentStore::shared();
        if (!waitFor([&] { return store.deployments().size() == 20; }, 10'000)) {
            std::printf("app: the list never loaded\n");
        }
        Popover& popover = *delegate.popover();
        bool presented = false;
        QObject::connect(&popover, &Popover::presented, [&] { presented = true; });
        delegate.togglePopover();
        waitFor([&] { return presented; }, 10'000);
        // Whatever the opening itself draws is not the cost of staying open.
        idle(1500);
        print(building ? "app, one row building" : "app, nothing building", seconds,
              measureOpen(*popover.view(), seconds));
        delegate.togglePopover();
        waitFor([&] { return store.pendingTasks() == 0; }, 10'000);
    }
    server.kill();
    server.waitForFinished();
    return 0;
}

int runSpinner(int seconds)
{
    QQuickView view;
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    view.resize(380, 500);
    view.setColor(Qt::white);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport QtQuick.Controls.Basic\n"
                      "Item { BusyIndicator { anchors.centerIn: parent; running: true } }",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (root == nullptr) {
        std::printf("spinner: %s\n", qPrintable(component.errorString()));
        return 0;
    }
    root->setParentItem(view.contentItem());
    view.show();
    waitFor([&] { return view.isExposed(); }, 10'000);
    idle(1500);
    print("bare window, spinner", seconds, measureOpen(view, seconds));
    delete root;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 0; i < argc; ++i) {
            list << QString::fromLocal8Bit(argv[i]);
        }
        return list;
    }();
    // As the application draws.
    preferMappedIconFont();
    useSoftwareRendering();
    QApplication app(argc, argv);
    useInterfaceFont();
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int seconds = 30;
    if (const auto i = args.indexOf(u"--seconds"_s); i >= 0 && i + 1 < args.size()) {
        seconds = std::max(1, args.at(i + 1).toInt());
    }
    if (args.contains(u"--spinner"_s)) {
        return runSpinner(seconds);
    }
    return runApplication(seconds, args.contains(u"--building"_s));
}
