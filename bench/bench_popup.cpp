// The tray application's start, popup and idle costs, next to a bare Qt Quick window of the same
// size on the same stack (the floor). Needs an X server with a tray host: run it through
// bench/popup-bench.sh, which starts both kinds side by side.
//
//   bench_popup [--floor] [--seconds N]
#include "demo/DemoService.h"
#include "shell/AppDelegate.h"
#include "shell/DemoMode.h"
#include "shell/Popover.h"
#include "store/DeploymentStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtQuick/QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

QElapsedTimer sinceStart;

long statusKiB(const char* key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray wanted(key);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted)) {
            return line.mid(wanted.size()).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Spins the event loop until the condition holds; false after the timeout.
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

void idle(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

void printIdle(const char* who, int seconds)
{
    const long before = statusKiB("VmRSS:");
    const double cpuBefore = cpuSeconds();
    idle(seconds);
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("%-6s idle %d s: resident %6.1f MB (at start of idle %6.1f MB, peak %6.1f MB), CPU %.3f s (%.2f %%), "
                "threads %ld\n",
                who, seconds, double(statusKiB("VmRSS:")) / 1024.0, double(before) / 1024.0,
                double(statusKiB("VmHWM:")) / 1024.0, cpu, 100.0 * cpu / seconds, statusKiB("Threads:"));
}

int runApplication(int seconds)
{
    DemoService demo;
    if (!demo.start()) {
        std::printf("app: the demo service could not listen\n");
        return 0;
    }
    setUpDemoMode(demo);
    AppDelegate delegate(AppDelegate::sharedCollaborators());
    delegate.applicationDidFinishLaunching();
    if (!delegate.statusItem()) {
        std::printf("app: no tray host; run through bench/popup-bench.sh\n");
        return 0;
    }
    // Shown means embedded by the tray host, which is when it has a place on screen.
    if (!waitFor([&] { return !delegate.statusItem()->geometry().isEmpty(); }, 10'000)) {
        std::printf("app: the tray never embedded the icon\n");
        return 0;
    }
    std::printf("app    start to tray icon shown: %6.1f ms\n", double(sinceStart.nsecsElapsed()) / 1e6);

    DeploymentStore& store = DeploymentStore::shared();
    waitFor([&] { return !store.deployments().isEmpty(); }, 10'000);

    Popover& popover = *delegate.popover();
    std::vector<double> opens;
    for (int i = 0; i < 11; ++i) {
        bool presented = false;
        auto connection = QObject::connect(&popover, &Popover::presented, [&] { presented = true; });
        QElapsedTimer click;
        click.start();
        delegate.togglePopover();
        waitFor([&] { return presented; }, 10'000);
        opens.push_back(double(click.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        waitFor([] { return false; }, 150);
        delegate.togglePopover();
        waitFor([] { return false; }, 150);
    }
    std::vector<double> later(opens.begin() + 1, opens.end());
    std::sort(later.begin(), later.end());
    std::printf("app    click to first frame: first open %6.1f ms, later opens median %6.1f ms (min %.1f, max %.1f)\n",
                opens.front(), later[later.size() / 2], later.front(), later.back());

    printIdle("app", seconds);
    return 0;
}

int runFloor(int seconds)
{
    QQuickView view;
    view.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    view.resize(380, 500);
    view.setColor(Qt::white);
    bool presented = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { presented = true; });
    QElapsedTimer shown;
    shown.start();
    view.show();
    waitFor([&] { return presented; }, 10'000);
    std::printf("floor  start to first frame: %6.1f ms (show to frame %.1f ms)\n",
                double(sinceStart.nsecsElapsed()) / 1e6, double(shown.nsecsElapsed()) / 1e6);
    waitFor([] { return false; }, 150);
    view.hide();
    printIdle("floor", seconds);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    int seconds = 60;
    if (const auto i = args.indexOf(u"--seconds"_s); i >= 0 && i + 1 < args.size()) {
        seconds = std::max(1, args.at(i + 1).toInt());
    }
    return args.contains(u"--floor"_s) ? runFloor(seconds) : runApplication(seconds);
}
