#include "shell/PopoverContentController.h"

#include "components/Theme.h"
#include "store/DeploymentStore.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QVariantMap>
#include <malloc.h>
#include <QtQml/qqmlextensionplugin.h>

// The views are compiled in; these keep the linker from dropping their registrations.
Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_navigationPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_screensPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_listPlugin)

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// Long enough for the pages a closed popup drops to be deleted.
constexpr int hiddenSettleMs = 1000;
} // namespace

const QUrl PopoverContentController::rootView{u"qrc:/qt/qml/com/quorvane/views/navigation/ContentView.qml"_s};

void addApplicationImportPath(QQmlEngine& engine)
{
    engine.addImportPath(u"qrc:/qt/qml"_s);
}

PopoverContentController::PopoverContentController(std::function<DeploymentStore&()> store, Theme& theme,
                                                   QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_theme(theme)
{
    connect(&m_theme, &Theme::darkChanged, this, &PopoverContentController::updateBackground);
    m_collectTimer.setSingleShot(true);
    connect(&m_collectTimer, &QTimer::timeout, this, [this] {
        if (m_view != nullptr && !m_view->isVisible()) {
            m_view->engine()->collectGarbage();
            // What the scene and the tick freed stays in the allocator's free lists (an arena per
            // thread that allocated) until it is given back.
            malloc_trim(0);
        }
    });
}

bool PopoverContentController::loadView(QQuickView& view)
{
    m_view = &view;
    addApplicationImportPath(*view.engine());
    // A view's engine, unlike an application engine, leaves Qt.quit() (the settings page's Quit)
    // unanswered.
    connect(view.engine(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit,
            Qt::QueuedConnection);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{u"store"_s, QVariant::fromValue(&m_store())}});
    updateBackground();
    view.setSource(rootView);
    if (view.status() != QQuickView::Ready || view.rootObject() == nullptr) {
        return false;
    }
    // A hidden scene still re-evaluates its bindings on every refresh, and the script garbage that
    // leaves would pile up until the engine's own thresholds: collect it at the tick, when the
    // process is awake anyway, once the signal's handlers are done.
    connect(&m_store(), &DeploymentStore::deploymentsChanged, this, [this] { collectWhileHidden(0); });
    // Closing the popup tears down the pages it no longer shows: collect once they are gone.
    connect(&view, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) {
            collectWhileHidden(hiddenSettleMs);
        }
    });
    return true;
}

void PopoverContentController::collectWhileHidden(int delayMs)
{
    if (m_view == nullptr || m_view->isVisible()) {
        return;
    }
    // A later collection already waiting must not hold back a sooner one: the ticks' garbage
    // would pile up for as long as the settle after closing lasts.
    if (m_collectTimer.isActive() && m_collectTimer.remainingTime() <= delayMs) {
        return;
    }
    m_collectTimer.start(delayMs);
}

void PopoverContentController::updateBackground()
{
    if (m_view != nullptr) {
        // The scene's clear colour is the ground under the content: opaque, in the page colour.
        m_view->setColor(m_theme.pageBackground());
    }
}

} // namespace quorvane
