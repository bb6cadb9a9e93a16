#include "components/DropdownTrigger.h"

#include "components/AccessibleAncestor.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The choice is also its text: AT-SPI carries no value text, and screen readers read a combo
// box's choice from its text.
class DropdownTriggerAccessible : public QAccessibleObject,
                                  public QAccessibleActionInterface,
                                  public QAccessibleTextInterface
{
public:
    explicit DropdownTriggerAccessible(DropdownTrigger* trigger) : QAccessibleObject(trigger)
    {
        trigger->noteAccessibleInterface();
    }

    [[nodiscard]] DropdownTrigger* trigger() const { return static_cast<DropdownTrigger*>(object()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return nullptr;
    }

    [[nodiscard]] QWindow* window() const override { return trigger()->window(); }

    // The nearest accessible ancestor, as Qt Quick's own items report theirs.
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return accessibleAncestor(*trigger());
    }

    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ComboBox; }

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return trigger()->label();
        case QAccessible::Value:
            return trigger()->accessibleValue();
        default:
            return {};
        }
    }

    [[nodiscard]] QRect rect() const override
    {
        const DropdownTrigger* item = trigger();
        QQuickWindow* window = item->window();
        if (window == nullptr) {
            return {};
        }
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        const DropdownTrigger* item = trigger();
        QAccessible::State state;
        state.hasPopup = true;
        state.focusable = item->activeFocusOnTab();
        state.focused = item->hasActiveFocus();
        state.invisible = !item->isVisible();
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            Q_EMIT trigger()->accessiblePressed();
        }
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

    // Read-only text: the current choice, without selection or caret.
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        const QString value = trigger()->accessibleValue();
        const int start = qBound(0, startOffset, int(value.size()));
        const int end = endOffset < 0 ? int(value.size()) : qBound(start, endOffset, int(value.size()));
        return value.mid(start, end - start);
    }
    [[nodiscard]] int characterCount() const override { return int(trigger()->accessibleValue().size()); }
    [[nodiscard]] QRect characterRect(int /*offset*/) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }
};

QAccessibleInterface* dropdownTriggerFactory(const QString& className, QObject* object)
{
    if (className == "quorvane::DropdownTrigger"_L1) {
        if (auto* trigger = qobject_cast<DropdownTrigger*>(object)) {
            return new DropdownTriggerAccessible(trigger);
        }
    }
    return nullptr;
}

} // namespace

DropdownTrigger::DropdownTrigger(QQuickItem* parent) : QQuickItem(parent)
{
    // Qt Quick's own factory answers only for the class QQuickItem itself, and the lookup walks
    // the class chain from the most derived, so this one is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(&dropdownTriggerFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

DropdownTrigger::~DropdownTrigger()
{
    // The base destructor hides the item, which assistive technology hears and may answer by
    // asking the interface for texts this object no longer holds: retire the interface first.
    if (m_hasInterface) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(this)) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
}

void DropdownTrigger::setLabel(const QString& label)
{
    if (label == m_label) {
        return;
    }
    m_label = label;
    Q_EMIT labelChanged();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void DropdownTrigger::setAccessibleValue(const QString& value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    Q_EMIT accessibleValueChanged();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace quorvane
