#include "components/PushControl.h"

#include "components/AccessibleAncestor.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Qt Quick's attached Accessible object of the item, where QML sets its name and description.
QObject* attachedAccessible(const QObject* item)
{
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached")) {
            return child;
        }
    }
    return nullptr;
}

class PushControlAccessible : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    explicit PushControlAccessible(PushControl* control) : QAccessibleObject(control)
    {
        control->noteAccessibleInterface();
    }

    [[nodiscard]] PushControl* control() const { return static_cast<PushControl*>(object()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QWindow* window() const override { return control()->window(); }

    // The nearest accessible ancestor, as Qt Quick's own items report theirs.
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return accessibleAncestor(*control());
    }

    // Its label and icon are the button; nothing inside is an object of its own.
    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Button; }

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        const QObject* attached = attachedAccessible(control());
        if (attached == nullptr) {
            return {};
        }
        switch (type) {
        case QAccessible::Name:
            return attached->property("name").toString();
        case QAccessible::Description:
            return attached->property("description").toString();
        default:
            return {};
        }
    }

    [[nodiscard]] QRect rect() const override
    {
        const PushControl* item = control();
        QQuickWindow* window = item->window();
        if (window == nullptr) {
            return {};
        }
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        const PushControl* item = control();
        QAccessible::State state;
        state.focusable = item->activeFocusOnTab();
        state.focused = item->hasActiveFocus();
        state.invisible = !item->isVisible() || qFuzzyIsNull(item->opacity());
        state.disabled = !item->acts();
        state.busy = item->busy();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && control()->acts()) {
            Q_EMIT control()->accessiblePressed();
        }
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }
};

QAccessibleInterface* pushControlFactory(const QString& className, QObject* object)
{
    if (className == "quorvane::PushControl"_L1) {
        if (auto* control = qobject_cast<PushControl*>(object)) {
            return new PushControlAccessible(control);
        }
    }
    return nullptr;
}

} // namespace

PushControl::PushControl(QQuickItem* parent) : QQuickItem(parent)
{
    // Qt Quick's own factory answers only for the class QQuickItem itself, and the lookup walks
    // the class chain from the most derived, so this one is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(&pushControlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    connect(this, &QQuickItem::enabledChanged, this, [this] { announceState(true, false); });
}

PushControl::~PushControl()
{
    // The base destructor hides the item, which assistive technology hears and may answer by
    // asking the interface for what this object no longer holds: retire the interface first.
    if (m_hasInterface) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(this)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
}

void PushControl::setAvailable(bool available)
{
    if (available == m_available) {
        return;
    }
    m_available = available;
    Q_EMIT availableChanged();
    announceState(true, false);
}

void PushControl::setBusy(bool busy)
{
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    Q_EMIT busyChanged();
    announceState(false, true);
}

void PushControl::announceState(bool disabled, bool busy)
{
    if (!m_hasInterface || !QAccessible::isActive()) {
        return;
    }
    QAccessible::State changed;
    changed.disabled = disabled;
    changed.busy = busy;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace quorvane
