#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>

class QQuickView;
class QQmlEngine;

namespace quorvane {

class DeploymentStore;
class Theme;

// Puts the interface into the popup's scene: the root view with the store, on a background that
// follows the light or dark appearance while the popup is open.
class PopoverContentController : public QObject
{
    Q_OBJECT

public:
    static const QUrl rootView;

    // store is asked for when the view is built, not before.
    PopoverContentController(std::function<DeploymentStore&()> store, Theme& theme, QObject* parent = nullptr);

    // Builds the content into the view; false, with the view empty, when the root view failed to load.
    bool loadView(QQuickView& view);

private:
    void updateBackground();
    // Collects the hidden scene's garbage and gives freed memory back, after delayMs.
    void collectWhileHidden(int delayMs);

    std::function<DeploymentStore&()> m_store;
    Theme& m_theme;
    QQuickView* m_view = nullptr;
    QTimer m_collectTimer;
};

// The QML engine's search path for the application's own modules, compiled into the binary.
void addApplicationImportPath(QQmlEngine& engine);

} // namespace quorvane
