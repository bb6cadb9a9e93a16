#include "api/VercelAPI.h"
#include "components/IconFont.h"
#include "components/InterfaceFont.h"
#include "components/NativeMenu.h"
#include "components/SoftwareRendering.h"
#include "demo/DemoService.h"
#include "shell/AppDelegate.h"
#include "shell/Autostart.h"
#include "shell/DemoMode.h"
#include "shell/QuitOnSignal.h"
#include "shell/SessionInterface.h"
#include "shell/StatusClient.h"
#include "store/DeploymentStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

struct Options
{
    QCommandLineOption demo{u"demo"_s, u"Run against a built-in demo service instead of Vercel."_s};
    QCommandLineOption status{u"status"_s, u"Print the running Quorvane's state as one JSON line (text, tooltip, "
                                           "class) for a status bar module, and exit."_s};
    QCommandLineOption follow{u"follow"_s, u"With --status: print a new line whenever the state changes."_s};
    QCommandLineOption plainText{u"text"_s, u"With --status: print the line's text only, not JSON (polybar, i3blocks)."_s};
    QCommandLineOption autostart{u"autostart"_s, u"Start Quorvane at login (on) or not (off), and exit."_s,
                                 u"on|off"_s};

    void addTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(u"Watches the deployments of a Vercel account from the system tray.\n"
                                         "A second start opens the running one's popup."_s);
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({demo, status, follow, plainText, autostart});
    }
};

void describeApplication()
{
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
}

// These answer without a display, so they work over ssh, in scripts and from a status bar.
bool needsNoDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-v" || arg == "--version" || arg == "--help-all"
            || arg == "--status" || arg == "--follow" || arg == "--text" || arg == "--autostart" || arg.startsWith("--autostart=")) {
            return true;
        }
    }
    return false;
}

int runWithoutDisplay(int argc, char** argv, const Options& options)
{
    QCoreApplication app(argc, argv);
    describeApplication();
    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(app);

    if (parser.isSet(options.autostart)) {
        const QString value = parser.value(options.autostart);
        QString error;
        if (value == u"on") {
            if (!autostart::enable(QCoreApplication::applicationFilePath(), &error)) {
                std::fprintf(stderr, "Quorvane: the autostart entry could not be written: %s\n", qPrintable(error));
                return 1;
            }
            std::printf("Quorvane starts at login: %s\n", qPrintable(autostart::entryPath()));
            return 0;
        }
        if (value == u"off") {
            if (!autostart::disable(&error)) {
                std::fprintf(stderr, "Quorvane: the autostart entry could not be removed: %s\n", qPrintable(error));
                return 1;
            }
            std::printf("Quorvane does not start at login.\n");
            return 0;
        }
        std::fprintf(stderr, "Quorvane: --autostart takes on or off, not \"%s\".\n", qPrintable(value));
        return 2;
    }
    if ((parser.isSet(options.follow) || parser.isSet(options.plainText)) && !parser.isSet(options.status)) {
        std::fprintf(stderr, "Quorvane: --follow and --text go with --status.\n");
        return 2;
    }
    StatusClient client(parser.isSet(options.plainText));
    if (!parser.isSet(options.follow)) {
        return client.printOnce();
    }
    if (!client.startFollowing()) {
        return 1;
    }
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    const Options options;
    if (needsNoDisplay(argc, argv)) {
        return runWithoutDisplay(argc, argv, options);
    }

    preferMappedIconFont();
    useSoftwareRendering();
    QApplication app(argc, argv);
    useInterfaceFont();
    exposeOpenMenus();
    describeApplication();
    QGuiApplication::setDesktopFileName(u"com.quorvane.app"_s);
    QGuiApplication::setApplicationDisplayName(u"Quorvane"_s);
    // The popup closing is not the application ending.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(app);

    if (!parser.isSet(options.demo)) {
        if (const auto checked = VercelAPI::baseURLFromEnvironment(); !checked) {
            // Refused rather than quietly replaced by the service's address: the user asked for another.
            std::fprintf(stderr, "Quorvane: %s\n", qPrintable(checked.error()));
            return 2;
        }
    }

    // One instance per session: a second start hands over to the first and ends.
    SessionInterface bus([]() -> DeploymentStore& { return DeploymentStore::shared(); });
    const SessionInterface::Claim claim = bus.claim();
    if (claim == SessionInterface::Claim::AlreadyRunning) {
        QString error;
        if (SessionInterface::askRunningInstanceToOpen(&error)) {
            // Said also for the demo, which does not start beside a running Quorvane.
            std::fprintf(stderr, "Quorvane is already running in this session; its popup was opened.\n");
            return 0;
        }
        std::fprintf(stderr, "Quorvane is already running in this session but did not answer: %s\n",
                     qPrintable(error));
        return 1;
    }
    if (claim == SessionInterface::Claim::NoBus) {
        std::fprintf(stderr, "Quorvane: no session bus; a second start will not find this one.\n");
    }

    std::unique_ptr<DemoService> demo;
    if (parser.isSet(options.demo)) {
        demo = std::make_unique<DemoService>();
        if (!demo->start()) {
            std::fprintf(stderr, "Quorvane: the demo service could not listen on 127.0.0.1.\n");
            return 1;
        }
        setUpDemoMode(*demo);
    }

    quitOnTerminationSignals();
    AppDelegate delegate(AppDelegate::sharedCollaborators());
    delegate.setReachableOverBus(claim == SessionInterface::Claim::Owned);
    delegate.applicationDidFinishLaunching();
    bus.start(delegate);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    // The popup closing as the delegate goes must not reach back into it.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &bus, &SessionInterface::stop);
    return QApplication::exec();
}
