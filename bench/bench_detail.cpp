// The main view over 1,000 and 10,000 loaded deployments, offscreen on the software renderer: the
// main thread's CPU time for one refresh (the request, the merge, the list's diff and the frames
// it draws) with the list alone and with the detail page of a deployment deep in the list open,
// and how long a click takes to reach the screen: on such a row, and on the settings button while
// that detail page is open.
#include "components/Appearance.h"
#include "list/ListFixture.h"
#include "support/Coro.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick/QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <ctime>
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

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void settleFrames(QQuickView& view, int frames = 2)
{
    for (int i = 0; i < frames; ++i) {
        view.grabWindow();
        QCoreApplication::processEvents();
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Main-thread CPU of refreshes that each change one deployment, drawn to the screen: at least
// three, more while the budget lasts, so that a slow case still finishes.
std::vector<double> refreshCosts(ListFixture& f, QQuickView& view, const QString& changing, int& flips)
{
    std::vector<double> costs;
    QElapsedTimer budget;
    budget.start();
    while (costs.size() < 3 || (costs.size() < 15 && budget.elapsed() < 3000)) {
        f.sim.setDeploymentState(changing, (++flips % 2) != 0 ? u"ERROR"_s : u"READY"_s);
        const double before = threadCpuMs();
        run(f.store->refresh());
        settleFrames(view);
        costs.push_back(threadCpuMs() - before);
        if (budget.elapsed() > 60'000) {
            break;
        }
    }
    return costs;
}

// Wall time from a click at the item's centre to the end of the first frame drawn after it.
double clickToFrameMs(QQuickView& view, QQuickItem* item)
{
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    view.grabWindow();
    return double(clock.nsecsElapsed()) / 1e6;
}

QQuickItem* visibleRow(QQuickItem* list, int fromEnd)
{
    auto* content = qvariant_cast<QQuickItem*>(list->property("contentItem"));
    std::vector<QQuickItem*> rows;
    const double top = list->property("contentY").toDouble();
    for (QQuickItem* child : content->childItems()) {
        if (child->objectName().startsWith(u"row_"_s) && child->isVisible() && child->y() >= top &&
            child->y() + child->height() <= top + list->height()) {
            rows.push_back(child);
        }
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return rows.size() > size_t(fromEnd) ? rows[rows.size() - 1 - fromEnd] : nullptr;
}

void measure(int total)
{
    ListFixture f;
    f.seed(total);
    if (!f.start()) {
        std::printf("the store did not load\n");
        return;
    }
    while (f.store->nextPage()) {
        run(f.store->loadMore());
    }
    const qsizetype loaded = f.store->deployments().size();

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(380, 500);
    view.setInitialProperties({{u"store"_s, QVariant::fromValue(static_cast<QObject*>(f.store.get()))}});
    view.setSource(QUrl(u"qrc:/qt/qml/com/quorvane/views/navigation/MainView.qml"_s));
    if (view.status() != QQuickView::Ready) {
        std::printf("the main view did not load: %s\n", qPrintable(view.errors().value(0).toString()));
        return;
    }
    view.show();
    QQuickItem* main = view.rootObject();
    auto* list = main->findChild<QQuickItem*>(u"deploymentList"_s);
    settleFrames(view);

    // A deployment on the first page changes at every refresh, so each one redraws a row.
    const QString changing = f.store->deployments().at(3).uid;
    int flips = 0;
    refreshCosts(f, view, changing, flips); // warm-up

    const std::vector<double> listAlone = refreshCosts(f, view, changing, flips);

    // Deep in the list: scrolled to its end, a row near the bottom.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settleFrames(view, 4);
    QQuickItem* row = visibleRow(list, 2);
    if (row == nullptr) {
        std::printf("no row to click at the end of the list\n");
        return;
    }
    const double openMs = clickToFrameMs(view, row);
    const bool opened = !main->property("onList").toBool();
    QTest::qWait(400); // the slide
    settleFrames(view);

    const std::vector<double> withDetail = refreshCosts(f, view, changing, flips);

    auto* settings = main->findChild<QQuickItem*>(u"settingsButton"_s);
    const double settingsMs = settings != nullptr ? clickToFrameMs(view, settings) : -1;

    const double alone = median(listAlone);
    const double detail = median(withDetail);
    std::printf("%lld loaded (%s after the click)\n", qlonglong(loaded), opened ? "detail page open" : "still the list");
    std::printf("  main-thread CPU per refresh, list alone:         median %8.2f ms  min %8.2f ms  (%zu runs)\n",
                alone, *std::min_element(listAlone.begin(), listAlone.end()), listAlone.size());
    std::printf("  main-thread CPU per refresh, detail page open:   median %8.2f ms  min %8.2f ms  (%zu runs)\n",
                detail, *std::min_element(withDetail.begin(), withDetail.end()), withDetail.size());
    std::printf("  detail open against list alone:                  %+.1f %%\n",
                alone > 0 ? (detail - alone) * 100 / alone : 0.0);
    std::printf("  click on a row near the end to its first frame:  %8.2f ms\n", openMs);
    std::printf("  click on settings over that page to its frame:   %8.2f ms\n", settingsMs);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);

    std::vector<int> sizes{1000, 10000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i) {
            sizes.push_back(QByteArray(argv[i]).toInt());
        }
    }
    for (const int total : sizes) {
        measure(total);
    }
    return 0;
}
