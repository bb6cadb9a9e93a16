// The tray application's start to its icon and a click to the popup's first frame. Needs an X server
// with a tray host: run it through bench/popup-bench.sh.
#include "components/IconFont.h"
#include "components/InterfaceFont.h"
#include "components/SoftwareRendering.h"
#include "demo/DemoService.h"
#include "shell/AppDelegate.h"
#include "shell/DemoMode.h"
#include "shell/Popover.h"
#include "store/DeploymentStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickView>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtQuick/QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

QElapsedTimer sinceStart;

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

int runApplication()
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
    std::printf("app    click to first frame: first open %6.1f ms, later opens median %6.1f ms (min %.1f, "
                "max %.1f)\n",
                opens.front(), later[later.size() / 2], later.front(), later.back());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    sinceStart.start();
    // As the application draws.
    preferMappedIconFont();
    useSoftwareRendering();
    QApplication app(argc, argv);
    useInterfaceFont();
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return runApplication();
}
