#include "ShellFixture.h"
#include "shell/Popover.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ShellFixture;

// Qt.quit() from the popup's interface ends the application's event loop.
class PopoverQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qtQuitEndsTheApplication()
    {
        ShellFixture f;
        AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
        delegate.applicationDidFinishLaunching();
        delegate.togglePopover();
        QQuickView* view = delegate.popover()->view();
        QVERIFY(view);

        QTimer::singleShot(0, view, [view] { view->engine()->evaluate(u"Qt.quit()"_s); });
        // Should nothing answer, this ends the loop with another code.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

QTEST_MAIN(PopoverQuitTest)

#include "tst_popover_quit.moc"
