#pragma once

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

namespace quorvane {

// The accessible parent of an item whose interface is our own, as Qt Quick's own items report
// theirs: the nearest ancestor with an interface, else the window. An interface that stands in
// for one Qt made (listing: this interface) takes only an ancestor that lists it as a child, so
// the tree reads the same walked up or down.
[[nodiscard]] inline QAccessibleInterface* accessibleAncestor(const QQuickItem& item,
                                                             const QAccessibleInterface* listing = nullptr)
{
    QQuickWindow* window = item.window();
    for (QQuickItem* up = item.parentItem(); up != nullptr; up = up->parentItem()) {
        if (window != nullptr && up == window->contentItem()) {
            break;
        }
        QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(up);
        if (candidate != nullptr && (listing == nullptr || candidate->indexOfChild(listing) >= 0)) {
            return candidate;
        }
    }
    return window != nullptr ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

} // namespace quorvane
