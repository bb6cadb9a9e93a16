#include "api/VercelAPI.h"
#include "components/SoftwareRendering.h"
#include "demo/DemoService.h"
#include "shell/AppDelegate.h"
#include "shell/DemoMode.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

void addOptions(QCommandLineParser& parser, const QCommandLineOption& demo)
{
    parser.setApplicationDescription(u"Watches the deployments of a Vercel account from the system tray."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(demo);
}

void describeApplication()
{
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
}

// --help and --version answer without a display, so they work over ssh and in scripts.
bool asksOnlyForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-v" || arg == "--version" || arg == "--help-all") {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const QCommandLineOption demoOption(u"demo"_s, u"Run against a built-in demo service instead of Vercel."_s);
    if (asksOnlyForText(argc, argv)) {
        QCoreApplication textOnly(argc, argv);
        describeApplication();
        QCommandLineParser parser;
        addOptions(parser, demoOption);
        parser.process(textOnly);
        return 0;
    }

    useSoftwareRendering();
    QApplication app(argc, argv);
    describeApplication();
    QGuiApplication::setDesktopFileName(u"com.quorvane.app"_s);
    QGuiApplication::setApplicationDisplayName(u"Quorvane"_s);
    // The popup closing is not the application ending.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    addOptions(parser, demoOption);
    parser.process(app);

    std::unique_ptr<DemoService> demo;
    if (parser.isSet(demoOption)) {
        demo = std::make_unique<DemoService>();
        if (!demo->start()) {
            std::fprintf(stderr, "Quorvane: the demo service could not listen on 127.0.0.1.\n");
            return 1;
        }
        setUpDemoMode(*demo);
    } else if (const auto checked = VercelAPI::baseURLFromEnvironment(); !checked) {
        // Refused rather than quietly replaced by the service's address: the user asked for another.
        std::fprintf(stderr, "Quorvane: %s\n", qPrintable(checked.error()));
        return 2;
    }

    AppDelegate delegate(AppDelegate::sharedCollaborators());
    delegate.applicationDidFinishLaunching();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    return QApplication::exec();
}
