// The hidden popup's script heap over many refreshes: each refresh re-evaluates the hidden scene's
// bindings, and the garbage that leaves must not pile up between the engine's own collections.
#include "ShellFixture.h"
#include "shell/Popover.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ShellFixture;

namespace {

// The script heap in use as each collection began: the engine reports it (managed and large
// items apart) on its collector's statistics category, when that is on as the engine starts.
QList<qint64>& heapsBeforeCollection()
{
    static QList<qint64> heaps;
    return heaps;
}

QtMessageHandler previousHandler = nullptr;

void recordCollection(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr && qstrncmp(context.category, "qt.qml.gc.", 10) == 0) {
        static const QRegularExpression used(u"^(Used|Large item) memory before GC:\\s*(\\d+)"_s);
        const QRegularExpressionMatch match = used.match(message);
        if (!match.hasMatch()) {
            return;
        }
        const qint64 bytes = match.captured(2).toLongLong();
        // Large items, when there are any, are reported after the managed heap of the same collection.
        if (match.captured(1) == u"Used"_s) {
            heapsBeforeCollection().append(bytes);
        } else if (!heapsBeforeCollection().isEmpty()) {
            heapsBeforeCollection().last() += bytes;
        }
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

class HiddenPopupHeapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptHeapStaysFlatOverRefreshes();
};

void HiddenPopupHeapTest::scriptHeapStaysFlatOverRefreshes()
{
    QLoggingCategory::setFilterRules(u"qt.qml.gc.allocatorStats.debug=true\nqt.qml.gc.statistics.debug=true"_s);
    previousHandler = qInstallMessageHandler(recordCollection);
    auto restore = qScopeGuard([] {
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());
    });

    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(!f.store->deployments().isEmpty() && f.store->pendingTasks() == 0, 10'000);

    // Shown once, so that the scene exists, then hidden as it is at rest.
    QSignalSpy presented(delegate.popover(), &Popover::presented);
    delegate.togglePopover();
    QVERIFY(presented.wait(5'000));
    delegate.popover()->close();
    QTRY_VERIFY(!delegate.popover()->isShown());
    QQuickView* view = delegate.popover()->view();
    QVERIFY(view && !view->isVisible());

    const auto refresh = [&f] {
        f.store->fireRefreshTimer();
        QTRY_COMPARE(f.store->pendingTasks(), 0);
        // What the refresh left queued (a collection after its signal's handlers) runs now.
        QCoreApplication::processEvents();
    };
    // The heap as a collection finds it now.
    const auto heapNow = [view] {
        const qsizetype before = heapsBeforeCollection().size();
        view->engine()->collectGarbage();
        return heapsBeforeCollection().size() > before ? heapsBeforeCollection().constLast() : qint64(-1);
    };

    for (int i = 0; i < 5; ++i) {
        refresh();
    }
    // Collected twice: the second finds what is live and nothing else.
    view->engine()->collectGarbage();
    const qint64 live = heapNow();
    QVERIFY2(live > 0, "the engine reported no collection statistics");

    heapsBeforeCollection().clear();
    constexpr int refreshes = 300;
    for (int i = 0; i < refreshes; ++i) {
        refresh();
    }
    const qint64 atEnd = heapNow();
    QVERIFY(atEnd > 0);
    const qint64 peak = *std::max_element(heapsBeforeCollection().cbegin(), heapsBeforeCollection().cend());
    qInfo() << "live script heap" << live << "bytes; over" << refreshes << "refreshes at most" << peak << "and"
            << atEnd << "at the end," << heapsBeforeCollection().size() << "collections";
    // One refresh's garbage is well under a tenth of the live heap (about 4 KB against 760 KB
    // here); left to the engine's own thresholds, it piles up to half as much again.
    QVERIFY2(peak < live + live / 10,
             qPrintable(u"the script heap grew from %1 to %2 bytes"_s.arg(live).arg(peak)));
}

QTEST_MAIN(HiddenPopupHeapTest)
#include "tst_hidden_popup_heap.moc"
