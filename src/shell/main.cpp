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
#include "shell/Translations.h"
#include "store/DeploymentStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

// The context of the command line's texts.
struct CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// Made once the translations are in: the descriptions are --help's text. The option names and
// the "on|off" values are what the user types, so they stay as they are.
struct Options
{
    QCommandLineOption demo{u"demo"_s,
                            CommandLine::tr("Run against a built-in demo service instead of Vercel.")};
    QCommandLineOption status{u"status"_s, CommandLine::tr("Print the running Quorvane's state as one JSON line "
                                                           "(text, tooltip, class) for a status bar module, "
                                                           "and exit.")};
    QCommandLineOption follow{u"follow"_s,
                              CommandLine::tr("With --status: print a new line whenever the state changes.")};
    QCommandLineOption plainText{
        u"text"_s, CommandLine::tr("With --status: print the line's text only, not JSON (polybar, i3blocks).")};
    QCommandLineOption autostart{
        u"autostart"_s, CommandLine::tr("Start Quorvane at login (on) or not (off), and exit."), u"on|off"_s};

    void addTo(QCommandLineParser& parser) const
    {
        parser.setApplicationDescription(
            CommandLine::tr("Watches the deployments of a Vercel account from the system tray.\n"
                            "A second start opens the running one's popup."));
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

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

int runWithoutDisplay(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    describeApplication();
    installTranslations();
    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(app);

    if (parser.isSet(options.autostart)) {
        const QString value = parser.value(options.autostart);
        QString error;
        if (value == u"on") {
            if (!autostart::enable(QCoreApplication::applicationFilePath(), &error)) {
                //: %1 is the reason, as the file system gave it.
                printLine(stderr,
                          CommandLine::tr("Quorvane: the autostart entry could not be written: %1").arg(error));
                return 1;
            }
            //: %1 is the path of the autostart entry.
            printLine(stdout, CommandLine::tr("Quorvane starts at login: %1").arg(autostart::entryPath()));
            return 0;
        }
        if (value == u"off") {
            if (!autostart::disable(&error)) {
                printLine(stderr,
                          CommandLine::tr("Quorvane: the autostart entry could not be removed: %1").arg(error));
                return 1;
            }
            printLine(stdout, CommandLine::tr("Quorvane does not start at login."));
            return 0;
        }
        //: "on" and "off" are typed as they are; %1 is what the user gave instead.
        printLine(stderr, CommandLine::tr("Quorvane: --autostart takes on or off, not \"%1\".").arg(value));
        return 2;
    }
    if ((parser.isSet(options.follow) || parser.isSet(options.plainText)) && !parser.isSet(options.status)) {
        printLine(stderr, CommandLine::tr("Quorvane: --follow and --text go with --status."));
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
    if (needsNoDisplay(argc, argv)) {
        return runWithoutDisplay(argc, argv);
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
    installTranslations();

    const Options options;
    QCommandLineParser parser;
    options.addTo(parser);
    parser.process(app);

    if (!parser.isSet(options.demo)) {
        if (const auto checked = VercelAPI::baseURLFromEnvironment(); !checked) {
            // Refused rather than quietly replaced by the service's address: the user asked for another.
            //: %1 says what is wrong with the address.
            printLine(stderr, CommandLine::tr("Quorvane: %1").arg(checked.error()));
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
            printLine(stderr,
                      CommandLine::tr("Quorvane is already running in this session; its popup was opened."));
            return 0;
        }
        //: %1 is the D-Bus error, as the bus words it.
        printLine(stderr,
                  CommandLine::tr("Quorvane is already running in this session but did not answer: %1").arg(error));
        return 1;
    }
    if (claim == SessionInterface::Claim::NoBus) {
        printLine(stderr,
                  CommandLine::tr("Quorvane: no session bus; a second start will not find this one."));
    }

    std::unique_ptr<DemoService> demo;
    if (parser.isSet(options.demo)) {
        demo = std::make_unique<DemoService>();
        if (!demo->start()) {
            printLine(stderr, CommandLine::tr("Quorvane: the demo service could not listen on 127.0.0.1."));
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
