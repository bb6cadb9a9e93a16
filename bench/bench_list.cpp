// The deployment list with 1,000 loaded deployments, offscreen on the software renderer: the
// time to draw a frame while scrolling, the memory each loaded row costs, and how many rows are
// rebuilt or told of a change when a refresh changes one deployment.
#include "components/Appearance.h"
#include "list/ListFixture.h"
#include "support/Coro.h"
#include "views/list/DeploymentListModel.h"

#include "BenchUtil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_listPlugin)

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ListFixture;
using quorvane::testing::run;

namespace {

QSet<QQuickItem*> rowItems(QQuickItem* list)
{
    QSet<QQuickItem*> rows;
    auto* content = qvariant_cast<QQuickItem*>(list->property("contentItem"));
    for (QQuickItem* child : content->childItems()) {
        if (child->objectName().startsWith(u"row_"_s)) {
            rows.insert(child);
        }
    }
    return rows;
}

void settleFrames(QQuickView& view, int frames = 3)
{
    for (int i = 0; i < frames; ++i) {
        view.grabWindow();
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);

    constexpr int total = 1000;
    ListFixture f;
    f.seed(total);
    if (!f.start()) {
        std::printf("the store did not load\n");
        return 0;
    }

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(380, 452);
    view.setInitialProperties({{u"store"_s, QVariant::fromValue(static_cast<QObject*>(f.store.get()))}});
    view.setSource(QUrl(u"qrc:/qt/qml/com/quorvane/views/list/DeploymentListView.qml"_s));
    if (view.status() != QQuickView::Ready) {
        std::printf("the list did not load: %s\n", qPrintable(view.errors().value(0).toString()));
        return 0;
    }
    view.show();
    QQuickItem* root = view.rootObject();
    auto* list = root->findChild<QQuickItem*>(u"deploymentList"_s);
    auto* model = root->findChild<DeploymentListModel*>();
    settleFrames(view);

    // Older pages through the store, as the footer loads them.
    const long beforeKiB = residentKiB();
    const int firstCount = model->rowCount();
    QElapsedTimer loading;
    loading.start();
    while (f.store->nextPage()) {
        run(f.store->loadMore());
    }
    const double loadMs = double(loading.nsecsElapsed()) / 1e6;
    settleFrames(view);
    const long afterKiB = residentKiB();
    const int loaded = model->rowCount();
    std::printf("rows loaded: %d (from %d) in %.1f ms, %d requests\n", loaded, firstCount, loadMs,
                (loaded - firstCount + DeploymentStore::pageSize - 1) / DeploymentStore::pageSize);
    std::printf("memory per loaded row (store and model, resident): %.2f KiB (%.1f MB for %d rows)\n",
                double(afterKiB - beforeKiB) / (loaded - firstCount), double(afterKiB - beforeKiB) / 1024.0,
                loaded - firstCount);
    std::printf("delegates alive: %lld\n", qlonglong(rowItems(list).size()));

    // Scrolling: each step moves the view and draws one frame.
    const double contentHeight = list->property("contentHeight").toDouble();
    const double height = list->height();
    std::vector<double> frames;
    for (const double step : {12.0, 120.0}) {
        frames.clear();
        for (double y = 0; y < contentHeight - height; y += step) {
            list->setProperty("contentY", y);
            QElapsedTimer frame;
            frame.start();
            view.grabWindow();
            frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        }
        std::sort(frames.begin(), frames.end());
        std::printf("scroll by %3.0f px per frame over %.0f px: %zu frames, median %.2f ms, p95 %.2f ms, max "
                    "%.2f ms\n",
                    step, contentHeight, frames.size(), frames[frames.size() / 2],
                    frames[frames.size() * 95 / 100], frames.back());
    }

    // A refresh that changes one visible row.
    list->setProperty("contentY", 300.0);
    settleFrames(view);
    const QSet<QQuickItem*> before = rowItems(list);
    const QString changed = f.store->deployments().at(6).uid;
    f.sim.setDeploymentState(changed, u"ERROR"_s);
    int dataChanged = 0;
    int inserted = 0;
    int removed = 0;
    int resets = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++dataChanged; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    const double contentY = list->property("contentY").toDouble();
    run(f.store->refresh());
    settleFrames(view);
    const QSet<QQuickItem*> after = rowItems(list);
    std::printf("refresh changing one row: dataChanged %d, rows inserted %d, removed %d, resets %d, "
                "delegates created %lld, destroyed %lld, scroll %.0f -> %.0f\n",
                dataChanged, inserted, removed, resets, qlonglong((after - before).size()),
                qlonglong((before - after).size()), contentY, list->property("contentY").toDouble());

    // The same refresh under a list bound to the store's converted list, for comparison.
    {
        QQuickView plain;
        plain.engine()->addImportPath(u"qrc:/qt/qml"_s);
        plain.setResizeMode(QQuickView::SizeRootObjectToView);
        plain.resize(380, 452);
        QQmlComponent component(plain.engine());
        component.setData(R"(
            import QtQuick
            import com.quorvane.views.list
            ListView {
                property QtObject store
                model: store.deployments
                delegate: DeploymentRowView {
                    required property var modelData
                    objectName: "row_" + modelData.uid
                    width: ListView.view.width
                    deployment: modelData
                }
            })",
                          QUrl());
        auto* plainList = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{u"store"_s, QVariant::fromValue(static_cast<QObject*>(f.store.get()))}}));
        if (plainList == nullptr) {
            std::printf("the plain list did not load: %s\n", qPrintable(component.errorString()));
            return 0;
        }
        plainList->setParentItem(plain.contentItem());
        plainList->setSize(QSizeF(380, 452));
        plain.show();
        plainList->setProperty("contentY", 300.0);
        settleFrames(plain);
        const QSet<QQuickItem*> plainBefore = rowItems(plainList);
        f.sim.setDeploymentState(changed, u"READY"_s);
        run(f.store->refresh());
        settleFrames(plain);
        const QSet<QQuickItem*> plainAfter = rowItems(plainList);
        std::printf(
            "the same refresh, list bound to the converted list: delegates created %lld, destroyed %lld, "
            "scroll 300 -> %.0f\n",
            qlonglong((plainAfter - plainBefore).size()), qlonglong((plainBefore - plainAfter).size()),
            plainList->property("contentY").toDouble());
        delete plainList;
    }

    // The diff alone over 1,000 rows, with one record changed.
    QList<Deployment> next = f.store->deployments();
    int flips = 0;
    QElapsedTimer diff;
    std::vector<double> diffs;
    for (int i = 0; i < 50; ++i) {
        next[6].state = (++flips % 2) ? DeploymentState::Ready : DeploymentState::Error;
        diff.start();
        model->apply(next);
        diffs.push_back(double(diff.nsecsElapsed()) / 1e3);
    }
    std::sort(diffs.begin(), diffs.end());
    std::printf("model diff over %lld rows with one change: median %.1f us, min %.1f us\n",
                qlonglong(next.size()), diffs[diffs.size() / 2], diffs.front());
    return 0;
}
