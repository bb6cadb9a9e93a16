// Renders what a user sees, for the documentation: the real popup signed in to the demo account,
// offscreen, on the list, a deployment's page, the settings and the sign-out question, then signed
// out on both sign-in steps, in the light and the dark appearance. Writes
// DIR/{list,detail,settings,signout,signin,signin-token}-{light,dark}.png. Run it through
// scripts/screenshots.sh, which gives it a private session bus and home. With a SEED the demo
// account is the same every run, so that two builds started side by side can be compared pixel
// for pixel.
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
#include <QStyleHints>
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
    // A caret that does not blink is drawn the same whenever the window is grabbed.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: docs_screenshots DIR [SEED]\n");
        return 2;
    }
    DemoService::Timing timing;
    if (argc == 3) {
        bool ok = false;
        timing.seed = QString::fromLocal8Bit(argv[2]).toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "docs_screenshots: %s is no seed\n", argv[2]);
            return 2;
        }
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "docs_screenshots: cannot make %s\n", argv[1]);
        return 1;
    }

    DemoService demo(timing);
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
        auto* settings = main->findChild<QQuickItem*>(u"settingsPage"_s);
        ok = ok && settings != nullptr && settings->setProperty("showLogoutConfirmation", true);
        QObject* question = nullptr;
        ok = ok && waitFor([&] {
                 question = settings->findChild<QObject*>(u"signOutConfirmation"_s);
                 return question != nullptr && question->property("opened").toBool();
             }, 2000)
             && shoot(view, u"signout-"_s + suffix);
        ok = ok && QMetaObject::invokeMethod(question, "close")
             && waitFor([&] { return !settings->property("showLogoutConfirmation").toBool(); }, 2000);
        QMetaObject::invokeMethod(main, "toggleSettings");
        ok = ok && waitFor([&] { return destination(main) == u"list"_s; }, 2000);
        if (!ok) {
            std::fprintf(stderr, "docs_screenshots: a page did not open\n");
            return 1;
        }
        delegate.togglePopover();
        settle(200);
    }

    store.signOut();
    for (const auto& [scheme, suffix] :
         {std::pair{Appearance::Scheme::Light, u"light"_s}, std::pair{Appearance::Scheme::Dark, u"dark"_s}}) {
        Appearance::shared().setForcedScheme(scheme);
        delegate.togglePopover();
        QQuickView* view = delegate.popover()->view();
        QQuickItem* login = nullptr;
        const bool shown = view != nullptr && waitFor([&] {
            login = view->isExposed() ? view->rootObject()->findChild<QQuickItem*>(u"loginView"_s) : nullptr;
            return login != nullptr;
        }, 5000);
        if (!shown || !shoot(view, u"signin-"_s + suffix) || !login->setProperty("browserOpened", true)
            || !shoot(view, u"signin-token-"_s + suffix)) {
            std::fprintf(stderr, "docs_screenshots: the sign-in page did not open\n");
            return 1;
        }
        login->setProperty("browserOpened", false);
        delegate.togglePopover();
        settle(200);
    }
    return 0;
}
