#include "shell/Popover.h"

#include "components/PopupMenus.h"
#include "shell/PopoverContentController.h"
#include "shell/PopoverPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlError>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// A tray click that arrives this soon after the popup lost activation is the click that took it.
constexpr qint64 deactivationGraceMs = 400;
constexpr int grabAttempts = 20;
constexpr int grabRetryMs = 50;
// The scene's window; a key the interface leaves unused may still close the popup.
class PopoverView : public QQuickView
{
public:
    std::function<void()> onUnhandledEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        QQuickView::keyPressEvent(event);
        // A field or dialog that takes Escape for itself keeps it.
        if (!event->isAccepted() && event->key() == Qt::Key_Escape && onUnhandledEscape) {
            event->accept();
            onUnhandledEscape();
        }
    }
};

} // namespace

Popover::Popover(PopoverContentController& content, QObject* parent) : QObject(parent), m_content(content)
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(releaseAfterMs);
    connect(&m_releaseTimer, &QTimer::timeout, this, &Popover::releaseFrameBuffers);
    // A menu of the popup's own takes the pointer grab and activation; neither means the user
    // clicked elsewhere, and both come back when it closes.
    auto& menus = PopupMenus::shared();
    connect(&menus, &PopupMenus::opened, this, [this] {
        if (isShown() && usesPointerGrab()) {
            m_view->setMouseGrabEnabled(false);
        }
    });
    connect(&menus, &PopupMenus::closed, this, [this] {
        if (!isShown()) {
            return;
        }
        m_view->requestActivate();
        if (usesPointerGrab()) {
            grabPointer(grabAttempts);
        }
    });
}

Popover::~Popover() = default;

void Popover::setOrdinaryWindow(bool ordinary)
{
    m_ordinaryWindow = ordinary;
    if (m_view) {
        m_view->setFlags(ordinary ? Qt::Window : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
}

bool Popover::isShown() const
{
    return m_view && m_view->isVisible();
}

bool Popover::justClosedByDeactivation() const
{
    return m_sinceDeactivation.isValid() && m_sinceDeactivation.elapsed() < deactivationGraceMs;
}

bool Popover::ensureView()
{
    if (m_view) {
        return true;
    }
    auto view = std::make_unique<PopoverView>();
    view->onUnhandledEscape = [this] {
        if (!m_ordinaryWindow) {
            close();
        }
    };
    view->setTitle(u"Quorvane"_s);
    view->setFlags(m_ordinaryWindow ? Qt::Window : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view->resize(contentSize);
    view->setMinimumSize(contentSize);
    view->setMaximumSize(contentSize);
    if (!m_content.loadView(*view)) {
        QStringList reasons;
        for (const QQmlError& error : view->errors()) {
            reasons << error.toString();
        }
        Q_EMIT failed(reasons.join(u'\n'));
        return false;
    }
    view->installEventFilter(this);
    connect(view.get(), &QWindow::activeChanged, this, &Popover::onActiveChanged);
    connect(view.get(), &QWindow::visibleChanged, this, &Popover::shownChanged);
    connect(view.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible) {
            m_releaseTimer.stop();
        } else {
            m_plasmaSurface.reset();
            m_releaseTimer.start();
        }
    });
    connect(view.get(), &QQuickWindow::frameSwapped, this, [this] {
        if (m_awaitingFrame) {
            m_awaitingFrame = false;
            Q_EMIT presented();
        }
    });
    m_view = std::move(view);
    return true;
}

void Popover::prepare()
{
    if (m_view || !ensureView()) {
        return;
    }
    // The platform window is made now too; the frame loads the fonts and lays out the text, which
    // is most of a first frame's cost. The buffers it fills go back at once.
    m_view->create();
    if (m_view->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        static_cast<void>(m_view->grabWindow());
        releaseFrameBuffers();
    }
}

void Popover::show(const QRect& anchor)
{
    if (!ensureView()) {
        return;
    }
    if (!m_ordinaryWindow) {
        const QRect target = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
        QScreen* screen = QGuiApplication::screenAt(target.center());
        if (screen == nullptr) {
            screen = QGuiApplication::primaryScreen();
        }
        if (screen != nullptr) {
            m_view->setScreen(screen);
            m_position = popoverPosition(target, contentSize, screen->availableGeometry());
            m_view->setPosition(m_position);
        }
    }
    restoreSize();
    m_awaitingFrame = true;
    m_wasActive = false;
    m_sinceDeactivation.invalidate();
    // Qt's Wayland plugin has no call that takes a token; it reads this variable when it asks
    // the compositor to activate a window, and it is not left for the programs we start.
    const bool withToken = !m_activationToken.isEmpty() && QGuiApplication::platformName().startsWith("wayland"_L1);
    if (withToken) {
        qputenv("XDG_ACTIVATION_TOKEN", m_activationToken.toUtf8());
    }
    m_activationToken.clear();
    m_view->show();
    if (!m_ordinaryWindow) {
        m_plasmaSurface.place(*m_view, m_position);
    }
    m_view->raise();
    m_view->requestActivate();
    if (withToken) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
    if (usesPointerGrab()) {
        grabPointer(grabAttempts);
    }
}

bool Popover::usesPointerGrab() const
{
    // X11 reports clicks in other windows only to a pointer grab; elsewhere losing activation is
    // the signal.
    return !m_ordinaryWindow && QGuiApplication::platformName() == "xcb"_L1;
}

void Popover::grabPointer(int attemptsLeft)
{
    if (!isShown() || m_view->setMouseGrabEnabled(true)) {
        return;
    }
    // The click that opened us may still hold the pointer in the tray's window.
    if (attemptsLeft > 0) {
        QTimer::singleShot(grabRetryMs, this, [this, attemptsLeft] { grabPointer(attemptsLeft - 1); });
    }
}

void Popover::close()
{
    if (!isShown()) {
        return;
    }
    if (usesPointerGrab()) {
        m_view->setMouseGrabEnabled(false);
    }
    m_view->hide();
}

// The software renderer keeps a backing store of the window's size while the window is hidden.
// Qt has no call that drops it, but it sizes the backing store to the window whenever it renders,
// grabs included: a grab of the hidden window at 1 x 1 shrinks it. (The xcb plugin's flush buffer,
// used without shared memory for frames, stays at its size whatever we do.) The scene keeps its own
// size meanwhile, so nothing in it is laid out again, and the next show renders a full frame at the
// popup's size.
void Popover::releaseFrameBuffers()
{
    if (!m_view || m_view->isVisible() || m_view->size() == QSize(1, 1)
        || m_view->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        return;
    }
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
    m_view->setMinimumSize(QSize(1, 1));
    m_view->resize(1, 1);
    static_cast<void>(m_view->grabWindow());
}

void Popover::restoreSize()
{
    if (m_view->size() == contentSize) {
        return;
    }
    m_view->resize(contentSize);
    m_view->setMinimumSize(contentSize);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
}

void Popover::onActiveChanged()
{
    if (m_view->isActive()) {
        m_wasActive = true;
    } else if (m_wasActive && isShown() && !m_ordinaryWindow && !PopupMenus::shared().isOpen()) {
        m_sinceDeactivation.start();
        close();
    }
}

bool Popover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.get() && !m_ordinaryWindow && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!QRectF(QPointF(0, 0), QSizeF(m_view->size())).contains(press->position())) {
            close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
