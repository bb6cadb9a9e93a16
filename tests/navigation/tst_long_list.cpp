// The main view over a long list, offscreen over a real store on the simulator: an open detail
// page follows its deployment by uid, and keeping it open costs a refresh about what the list alone
// costs, wherever in the list the deployment sits.
#include "components/Appearance.h"
#include "list/ListFixture.h"
#include "support/Coro.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickWindow>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_listPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_navigationPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_screensPlugin)

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ListFixture;
using quorvane::testing::run;

namespace {

constexpr int loadedCount = 1000;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

class LongListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void backBarFollowsTheOpenDeploymentByUid_data();
    void backBarFollowsTheOpenDeploymentByUid();
    void refreshWithADetailPageOpenCostsWhatTheListCosts();

private:
    void openDetail(const QString& uid);
    void goBack();
    [[nodiscard]] QString backBarState() const;
    [[nodiscard]] QString shownUid() const;
    // Main-thread CPU of one refresh drawn to the screen.
    double refreshCost();

    std::unique_ptr<ListFixture> f;
    std::unique_ptr<QQuickView> view;
    QQuickItem* main = nullptr;
};

void LongListTest::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    f = std::make_unique<ListFixture>();
    f->seed(loadedCount);
    QVERIFY(f->start());
    while (f->store->nextPage()) {
        run(f->store->loadMore());
    }
    QCOMPARE(f->store->deployments().size(), loadedCount);

    view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(380, 500);
    view->setInitialProperties({{u"store"_s, QVariant::fromValue(static_cast<QObject*>(f->store.get()))}});
    view->setSource(QUrl(u"qrc:/qt/qml/com/quorvane/views/navigation/MainView.qml"_s));
    QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().value(0).toString()));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    main = view->rootObject();
}

void LongListTest::cleanupTestCase()
{
    view.reset();
    f.reset();
}

void LongListTest::init()
{
    if (!main->property("onList").toBool()) {
        goBack();
    }
}

void LongListTest::openDetail(const QString& uid)
{
    const QVariant record = f->store->deployment(uid);
    QVERIFY(record.isValid() && !record.isNull());
    QVERIFY(QMetaObject::invokeMethod(main, "openDetail", Q_ARG(QVariant, record), Q_ARG(QVariant, false)));
    QTRY_COMPARE_WITH_TIMEOUT(main->findChild<QQuickItem*>(u"frontPage"_s)->x(), 0.0, 2000);
}

void LongListTest::goBack()
{
    QVERIFY(QMetaObject::invokeMethod(main, "goBack"));
    QTRY_VERIFY_WITH_TIMEOUT(main->property("onList").toBool(), 2000);
}

QString LongListTest::backBarState() const
{
    auto* status = main->findChild<QQuickItem*>(u"backBarStatus"_s);
    return status != nullptr ? status->property("state").toString() : u"(no back bar status)"_s;
}

QString LongListTest::shownUid() const
{
    QVariant shown = main->property("shownDeployment");
    if (shown.canConvert<QJSValue>()) {
        shown = shown.value<QJSValue>().toVariant();
    }
    return shown.value<Deployment>().uid;
}

double LongListTest::refreshCost()
{
    const double before = threadCpuMs();
    run(f->store->refresh());
    view->grabWindow();
    QCoreApplication::processEvents();
    return threadCpuMs() - before;
}

void LongListTest::backBarFollowsTheOpenDeploymentByUid_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("changeTo");
    QTest::addColumn<QString>("expected");
    // The first page is what a refresh reloads; deeper deployments stay as they were loaded.
    QTest::newRow("on the first page, changed") << 2 << u"ERROR"_s << u"ERROR"_s;
    QTest::newRow("deep in the list, unchanged") << loadedCount - 3 << QString() << u"READY"_s;
}

void LongListTest::backBarFollowsTheOpenDeploymentByUid()
{
    QFETCH(int, index);
    QFETCH(QString, changeTo);
    QFETCH(QString, expected);
    const QString uid = f->store->deployments().at(index).uid;
    const QString other = f->store->deployments().at(index == 2 ? 1 : 2).uid;
    openDetail(uid);
    QCOMPARE(backBarState(), u"READY"_s);

    // A change to another deployment leaves the bar on this one.
    f->sim.setDeploymentState(other, u"BUILDING"_s);
    if (!changeTo.isEmpty()) {
        f->sim.setDeploymentState(uid, changeTo);
    }
    run(f->store->refresh());
    QTRY_COMPARE_WITH_TIMEOUT(backBarState(), expected, 2000);
    QCOMPARE(shownUid(), uid);

    f->sim.setDeploymentState(other, u"READY"_s);
    f->sim.setDeploymentState(uid, u"READY"_s);
    run(f->store->refresh());
    QTRY_COMPARE_WITH_TIMEOUT(backBarState(), u"READY"_s, 2000);
}

void LongListTest::refreshWithADetailPageOpenCostsWhatTheListCosts()
{
    // Each refresh changes one row of the first page, so each one has something to redraw.
    const QString changing = f->store->deployments().at(4).uid;
    int flips = 0;
    const auto costs = [&] {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            f->sim.setDeploymentState(changing, (++flips % 2) != 0 ? u"ERROR"_s : u"READY"_s);
            runs.push_back(refreshCost());
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    costs(); // warm-up
    const double listAlone = costs();
    // The deepest deployment: a lookup that walks the list element by element costs most here.
    openDetail(f->store->deployments().constLast().uid);
    const int readsBefore = f->store->deploymentListReads();
    const double withDetail = costs();
    // Whatever the machine's load: script takes the whole list at most once per change, never
    // once per element it looks at.
    QVERIFY2(f->store->deploymentListReads() - readsBefore <= 5,
             qPrintable(u"%1 reads of the whole list in 5 refreshes"_s.arg(f->store->deploymentListReads() - readsBefore)));
    qInfo("main-thread CPU per refresh over %d deployments: list alone %.1f ms, detail page open %.1f ms",
          loadedCount, listAlone, withDetail);
    // Generous for a loaded machine and the sanitizers; a lookup per element costs a whole list
    // per element and lands far above it.
    QVERIFY2(withDetail <= 2 * listAlone + 25,
             qPrintable(u"detail open %1 ms, list alone %2 ms"_s.arg(withDetail).arg(listAlone)));
}

QTEST_MAIN(LongListTest)

#include "tst_long_list.moc"
