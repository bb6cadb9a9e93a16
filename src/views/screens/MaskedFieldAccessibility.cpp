#include "views/screens/MaskedFieldAccessibility.h"

#include "components/AccessibleAncestor.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

class MaskedFieldInterface : public QAccessibleObject
{
public:
    explicit MaskedFieldInterface(QQuickItem* item) : QAccessibleObject(item) {}

    [[nodiscard]] QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    [[nodiscard]] QWindow* window() const override { return item()->window(); }

    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return accessibleAncestor(*item(), this);
    }

    [[nodiscard]] QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::EditableText; }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.editable = true;
        state.passwordEdit = true;
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        state.disabled = !item()->isEnabled();
        state.invisible = !item()->isVisible();
        state.readOnly = item()->property("readOnly").toBool();
        return state;
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return item()->property("accessibleLabel").toString();
        case QAccessible::Value:
            // The bullets the field draws, never the text behind them.
            return item()->property("displayText").toString();
        default:
            return {};
        }
    }

    [[nodiscard]] QRect rect() const override
    {
        const QQuickWindow* window = item()->window();
        if (window == nullptr) {
            return {};
        }
        const QRectF scene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
        return {window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
    }
};

} // namespace

MaskedFieldAccessibility::MaskedFieldAccessibility(QObject* parent) : QObject(parent) {}

void MaskedFieldAccessibility::setTarget(QQuickItem* target)
{
    m_target = target;
    if (m_complete) {
        protect(m_target);
    }
    Q_EMIT targetChanged();
}

void MaskedFieldAccessibility::componentComplete()
{
    m_complete = true;
    protect(m_target);
}

void MaskedFieldAccessibility::protect(QQuickItem* item)
{
    if (item == nullptr) {
        return;
    }
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(item);
    if (current != nullptr && dynamic_cast<MaskedFieldInterface*>(current) != nullptr) {
        return;
    }
    // Qt Quick's own interface is dropped from the cache, and ours answers for the item from now
    // on; the cache deletes it with the item.
    if (current != nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
    QAccessible::registerAccessibleInterface(new MaskedFieldInterface(item));
}

} // namespace quorvane
