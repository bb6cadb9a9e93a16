#pragma once

#include "shell/PlasmaShellSurface.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <memory>

class QQuickView;
class QWindow;

namespace quorvane {

class PopoverContentController;

// The popup that holds the whole interface: a frameless window of 380 x 500 that stays out of the
// task bar, opens next to the tray icon, takes the keyboard, and closes when it loses activation or
// the user clicks elsewhere. Its scene is built ahead of the first open, or by it.
class Popover : public QObject
{
    Q_OBJECT

public:
    static constexpr QSize contentSize{380, 500};
    // How long the popup stays closed before it gives back its frame buffers: a popup opened again
    // sooner shows its last frame at once, one opened later draws a whole new frame first.
    static constexpr int releaseAfterMs = 5000;

    explicit Popover(PopoverContentController& content, QObject* parent = nullptr);
    ~Popover() override;

    // Without a tray the popup is an ordinary small window with a frame, which closing hides.
    void setOrdinaryWindow(bool ordinary);

    [[nodiscard]] bool isShown() const;
    // anchor: the tray icon's rectangle on screen; empty when the tray gives none (the pointer then
    // stands in).
    void show(const QRect& anchor);
    // An activation token (xdg-activation) for the next show, from whoever asked for it: a
    // compositor that prevents focus stealing gives the popup the keyboard only with one. Empty
    // drops a token that no show took.
    void setActivationToken(const QString& token) { m_activationToken = token; }
    void close();
    // True when the popup lost activation a moment ago: the click that took it away was probably
    // the one on the tray icon that is now asking to toggle.
    [[nodiscard]] bool justClosedByDeactivation() const;

    // Builds the scene and its window ahead of the first show and draws one frame offscreen, so
    // that the first open costs a show and a frame; does nothing once the scene exists.
    void prepare();

    // Null until the scene is first prepared or shown.
    [[nodiscard]] QQuickView* view() const { return m_view.get(); }

Q_SIGNALS:
    void shownChanged(bool shown);
    // The first frame after a show is on screen.
    void presented();
    // The scene could not be built; the message says why.
    void failed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ensureView();
    [[nodiscard]] bool usesPointerGrab() const;
    void grabPointer(int attemptsLeft);
    void onActiveChanged();
    void releaseFrameBuffers();
    void restoreSize();

    PopoverContentController& m_content;
    // Before the view: the view's destruction hides it, which restarts the timer.
    QTimer m_releaseTimer;
    std::unique_ptr<QQuickView> m_view;
    PlasmaShellSurface m_plasmaSurface;
    QString m_activationToken;
    // Where the last show put the popup; a Wayland compositor that lets it place itself is told.
    QPoint m_position;
    bool m_ordinaryWindow = false;
    bool m_awaitingFrame = false;
    bool m_wasActive = false;
    QElapsedTimer m_sinceDeactivation;
};

} // namespace quorvane
