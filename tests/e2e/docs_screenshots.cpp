// Renders what a user sees, for the documentation: the real popup signed in to the demo account,
// offscreen, on the list, a deployment's page and the settings, in the light and the dark
// appearance. Writes DIR/{list,detail,settings}-{light,dark}.png. Run it through
// scripts/screenshots.sh, which gives it a private session bus and home.
#include "components/Appearance.h"
#include "components/IconFont.h"
#include "components/InterfaceFont.h"
#include "components/SoftwareRendering.h"
#include "demo/DemoService.h"
#include "shell/AppDelegate.h"
#include "shell/DemoMode.h"
#include "shell/Popover.h"
#include "store/DeploymentStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

QString destination(QQuickItem* main)
{
    return main->property("currentDestination").value<QJSValue>().property(u"kind"_s).toString();
}

} // namespace

int main(int argc, char** argv)
{
    preferMappedIconFont();
    useSoftwareRendering();
    QApplication app(argc, argv);
    useInterfaceFont();
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: docs_screenshots DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "docs_screenshots: cannot make %s\n", argv[1]);
        return 1;
    }

    DemoService demo;
    if (!demo.start()) {
        std::fprintf(stderr, "docs_screenshots: the demo service could not listen\n");
        return 1;
    }
    setUpDemoMode(demo);
    AppDelegate delegate(AppDelegate::sharedCollaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    DeploymentStore& store = DeploymentStore::shared();
    if (!waitFor([&] { return store.deployments().size() >= 8; }, 20'000)) {
        std::fprintf(stderr, "docs_screenshots: the demo account listed no deployments\n");
        return 1;
    }

    const auto shoot = [&](QQuickView* view, const QString& name) {
        settle(700);
        const QString path = out.filePath(name + u".png"_s);
        if (!view->grabWindow().save(path)) {
            std::fprintf(stderr, "docs_screenshots: cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    };
    for (const auto& [scheme, suffix] :
         {std::pair{Appearance::Scheme::Light, u"light"_s}, std::pair{Appearance::Scheme::Dark, u"dark"_s}}) {
        Appearance::shared().setForcedScheme(scheme);
        delegate.togglePopover();
        QQuickView* view = delegate.popover()->view();
        if (view == nullptr || !waitFor([&] { return view->isExposed(); }, 5000)) {
            std::fprintf(stderr, "docs_screenshots: the popup did not open\n");
            return 1;
        }
        auto* main = view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
        auto* listView = main != nullptr ? main->findChild<QQuickItem*>(u"deploymentListView"_s) : nullptr;
        auto* list = main != nullptr ? main->findChild<QQuickItem*>(u"deploymentList"_s) : nullptr;
        if (listView == nullptr || list == nullptr
            || !waitFor([&] { return list->property("count").toInt() > 0; }, 5000)) {
            std::fprintf(stderr, "docs_screenshots: no list in the popup\n");
            return 1;
        }
        bool ok = shoot(view, u"list-"_s + suffix);
        QMetaObject::invokeMethod(listView, "open", Q_ARG(QVariant, 0));
        ok = ok && waitFor([&] { return destination(main) == u"detail"_s; }, 2000) && shoot(view, u"detail-"_s + suffix);
        QMetaObject::invokeMethod(main, "goBack");
        ok = ok && waitFor([&] { return destination(main) == u"list"_s; }, 2000);
        QMetaObject::invokeMethod(main, "toggleSettings");
        ok = ok && waitFor([&] { return destination(main) == u"settings"_s; }, 2000)
             && shoot(view, u"settings-"_s + suffix);
        QMetaObject::invokeMethod(main, "toggleSettings");
        ok = ok && waitFor([&] { return destination(main) == u"list"_s; }, 2000);
        if (!ok) {
            std::fprintf(stderr, "docs_screenshots: a page did not open\n");
            return 1;
        }
        delegate.togglePopover();
        settle(200);
    }
    return 0;
}
