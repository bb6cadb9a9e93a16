#include "list/ListFixture.h"
#include "support/Coro.h"
#include "views/list/DeploymentListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ListFixture;
using quorvane::testing::run;

namespace {

QStringList uidsOf(const DeploymentListModel& model)
{
    QStringList uids;
    for (int i = 0; i < model.rowCount(); ++i) {
        uids << model.index(i).data(DeploymentListModel::UidRole).toString();
    }
    return uids;
}

QStringList uidsOf(const QList<Deployment>& deployments)
{
    QStringList uids;
    for (const Deployment& d : deployments) {
        uids << d.uid;
    }
    return uids;
}

// Every signal of the model that says rows moved, came, went or changed, as text.
struct ModelLog
{
    explicit ModelLog(DeploymentListModel& model)
    {
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                entries << u"changed %1-%2%3"_s.arg(from.row())
                               .arg(to.row())
                               .arg(roles == QList<int>{DeploymentListModel::IsCurrentProductionRole}
                                        ? u" flag"_s
                                        : QString());
            });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int from, int to) {
                             entries << u"inserted %1-%2"_s.arg(from).arg(to);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int from, int to) {
                             entries << u"removed %1-%2"_s.arg(from).arg(to);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                             entries << u"moved %1 to %2"_s.arg(from).arg(to);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { entries << u"reset"_s; });
    }
    QStringList entries;
};

Deployment record(const QString& uid, DeploymentState state = DeploymentState::Ready)
{
    Deployment d;
    d.uid = uid;
    d.name = u"site"_s;
    d.created = 1'700'000'000'000;
    d.state = state;
    return d;
}

QList<Deployment> records(const QString& uids)
{
    QList<Deployment> list;
    for (const QChar c : uids) {
        list << record(QString(c));
    }
    return list;
}

} // namespace

class ListModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheStore();
    void refreshThatChangesOneRowUpdatesOnlyIt();
    void newDeploymentGoesInAtTheTop();
    void deletedDeploymentIsRemoved();
    void productionFlagFollowsTheStore();
    void ordersTheServiceDoesNotSend_data();
    void ordersTheServiceDoesNotSend();
};

void ListModelTest::followsTheStore()
{
    ListFixture f;
    f.seed(5);
    const QString building = f.add(10'000, u"BUILDING"_s, u"production"_s);
    QVERIFY(f.start());

    DeploymentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy count(&model, &DeploymentListModel::countChanged);
    model.setStore(f.store.get());
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(count.size(), 1);
    QCOMPARE(uidsOf(model), uidsOf(f.store->deployments()));

    const QModelIndex top = model.index(0);
    QCOMPARE(top.data(DeploymentListModel::UidRole).toString(), building);
    QCOMPARE(top.data(DeploymentListModel::StateRole).toString(), u"BUILDING"_s);
    QCOMPARE(top.data(DeploymentListModel::TargetRole).toString(), u"production"_s);
    QCOMPARE(top.data(DeploymentListModel::BranchRole).toString(), u"main"_s);
    QCOMPARE(top.data(DeploymentListModel::CommitMessageRole).toString(), u"Fix the header\nand more"_s);
    QCOMPARE(top.data(DeploymentListModel::CreatedRole).toDouble(),
             double(f.store->deployments().first().created));
    QCOMPARE(top.data(DeploymentListModel::DeploymentRole).value<Deployment>(),
             f.store->deployments().first());
    QCOMPARE(model.get(0).value<Deployment>(), f.store->deployments().first());
    QVERIFY(!model.get(6).isValid());
    QCOMPARE(model.indexOf(building), 0);
    QCOMPARE(model.indexOf(u"dpl_none"_s), -1);

    // Signing out empties it; the store going away too.
    f.store->signOut();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(f.start());
    QCOMPARE(model.rowCount(), 0);
    model.setStore(f.store.get());
    QCOMPARE(model.rowCount(), 6);
    QVERIFY(f.settle());
    f.store.reset();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.store(), nullptr);
}

void ListModelTest::refreshThatChangesOneRowUpdatesOnlyIt()
{
    ListFixture f;
    f.seed(8);
    const QString building = f.add(5 * ListFixture::minute + 30'000, u"BUILDING"_s);
    QVERIFY(f.start());
    DeploymentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(f.store.get());
    const int row = model.indexOf(building);
    QVERIFY(row > 0);

    // A refresh that brings nothing new changes nothing.
    ModelLog log(model);
    QSignalSpy published(&model, &DeploymentListModel::publishedAtChanged);
    run(f.store->refresh());
    QCOMPARE(log.entries, QStringList());
    QCOMPARE(published.size(), 1);

    f.sim.setDeploymentState(building, u"READY"_s);
    run(f.store->refresh());
    QCOMPARE(log.entries, QStringList{u"changed %1-%1"_s.arg(row)});
    QCOMPARE(model.index(row).data(DeploymentListModel::StateRole).toString(), u"READY"_s);
    QCOMPARE(uidsOf(model), uidsOf(f.store->deployments()));
}

void ListModelTest::newDeploymentGoesInAtTheTop()
{
    ListFixture f;
    f.seed(4);
    QVERIFY(f.start());
    DeploymentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(f.store.get());
    const QStringList before = uidsOf(model);

    ModelLog log(model);
    const QString fresh = f.add(0, u"QUEUED"_s);
    const QString second = f.add(1'000, u"QUEUED"_s);
    run(f.store->refresh());
    QCOMPARE(log.entries, QStringList{u"inserted 0-1"_s});
    QCOMPARE(uidsOf(model), QStringList({fresh, second}) + before);
}

void ListModelTest::deletedDeploymentIsRemoved()
{
    ListFixture f;
    f.seed(6);
    QVERIFY(f.start());
    DeploymentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(f.store.get());
    QStringList expected = uidsOf(model);

    ModelLog log(model);
    f.sim.removeDeployment(expected.at(2));
    f.sim.removeDeployment(expected.at(3));
    f.sim.removeDeployment(expected.at(5));
    run(f.store->refresh());
    // Runs go at once, from the end so the rows before keep their places.
    QCOMPARE(log.entries, QStringList({u"removed 5-5"_s, u"removed 2-3"_s}));
    expected.remove(5);
    expected.remove(2, 2);
    QCOMPARE(uidsOf(model), expected);
}

void ListModelTest::productionFlagFollowsTheStore()
{
    ListFixture f;
    f.sim.setSingleLiveProduction(true);
    const QString older = f.add(10 * ListFixture::minute, u"READY"_s, u"production"_s);
    f.add(5 * ListFixture::minute, u"READY"_s);
    const QString building = f.add(ListFixture::minute, u"BUILDING"_s, u"production"_s);
    QVERIFY(f.start());
    DeploymentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(f.store.get());
    QVERIFY(model.index(model.indexOf(older)).data(DeploymentListModel::IsCurrentProductionRole).toBool());
    QVERIFY(
        !model.index(model.indexOf(building)).data(DeploymentListModel::IsCurrentProductionRole).toBool());

    // The new production deployment goes live: its record changes and the older one's too (no
    // longer aliased); their flags follow when the store publishes the new ids. No other row hears.
    ModelLog log(model);
    f.sim.setDeploymentState(building, u"READY"_s);
    run(f.store->refresh());
    QVERIFY(model.index(model.indexOf(building)).data(DeploymentListModel::IsCurrentProductionRole).toBool());
    QVERIFY(!model.index(model.indexOf(older)).data(DeploymentListModel::IsCurrentProductionRole).toBool());
    QCOMPARE(log.entries,
             QStringList({u"changed 0-0"_s, u"changed 2-2"_s, u"changed 0-0 flag"_s, u"changed 2-2 flag"_s}));

    // Only a flag that changes is told.
    log.entries.clear();
    f.store->updateProductionDeploymentIds();
    QCOMPARE(log.entries, QStringList());
}

void ListModelTest::ordersTheServiceDoesNotSend_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("from nothing") << u""_s << u"abc"_s;
    QTest::newRow("to nothing") << u"abc"_s << u""_s;
    QTest::newRow("replaced whole") << u"abc"_s << u"xyz"_s;
    QTest::newRow("moved to the front") << u"abcd"_s << u"dabc"_s;
    QTest::newRow("moved to the end") << u"abcd"_s << u"bcda"_s;
    QTest::newRow("reversed") << u"abcde"_s << u"edcba"_s;
    QTest::newRow("mixed") << u"abcdef"_s << u"xbfyaz"_s;
    QTest::newRow("inserted between") << u"ad"_s << u"abcd"_s;
    QTest::newRow("twice in the new list") << u"abc"_s << u"abca"_s;
    QTest::newRow("twice in the old list") << u"abca"_s << u"bac"_s;
}

void ListModelTest::ordersTheServiceDoesNotSend()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    DeploymentListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.apply(records(before));
    ModelLog log(model);
    // Rows that stay keep their identity: a changed record among them is the only change.
    QList<Deployment> next = records(after);
    if (!next.isEmpty() && before.contains(next.first().uid)) {
        next.first().state = DeploymentState::Error;
    }
    model.apply(next);
    QCOMPARE(uidsOf(model), uidsOf(next));
    for (int i = 0; i < next.size(); ++i) {
        QCOMPARE(model.get(i).value<Deployment>(), next.at(i));
    }
    QVERIFY(!log.entries.contains(u"reset"_s));
    const auto changes = std::count_if(log.entries.cbegin(), log.entries.cend(),
                                       [](const QString& e) { return e.startsWith(u"changed"_s); });
    QCOMPARE(changes, (!next.isEmpty() && before.contains(next.first().uid)) ? 1 : 0);
}

QTEST_GUILESS_MAIN(ListModelTest)

#include "tst_list_model.moc"
