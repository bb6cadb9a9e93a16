#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// Whether an item lies inside the view of the scrolling area that holds it, as an attached
// property: InView.shown. An item in no scrolling area is always shown; one in nested areas must
// be inside each view.
//
// InView.hidden adds the item's own visibility, and is what leaves an item out of the
// accessibility tree: Accessible.ignored: InView.hidden. Qt reports an item scrolled out of its
// view as invisible to assistive technology but keeps it in the tree.
//
// InView.modal marks a layer (a dialog's content) that covers the rest of its window while it is
// visible: everything outside it is hidden then, as a screen reader must not reach what the
// dialog holds back.
class InView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("InView is an attached property")
    QML_ATTACHED(InView)

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // Not visible, or not shown.
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool modal READ modal WRITE setModal NOTIFY modalChanged)

public:
    explicit InView(QObject* attachee);
    ~InView() override;

    static InView* qmlAttachedProperties(QObject* object) { return new InView(object); }

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] bool hidden() const { return m_hidden; }
    [[nodiscard]] bool modal() const { return m_modal; }
    void setModal(bool modal);
    // Puts the item just before its sibling among its parent's children, the order a screen
    // reader reads them in. QQuickItem::stackBefore takes a const item, which QML cannot pass.
    Q_INVOKABLE void readBefore(QQuickItem* sibling);

Q_SIGNALS:
    void shownChanged();
    void hiddenChanged();
    void modalChanged();

private Q_SLOTS:
    void update();

private:
    // Finds the scrolling area again and follows every item between it and this one.
    void rewire();
    void updateHidden();
    // A visible modal layer of the same window that does not hold this item.
    [[nodiscard]] bool covered() const;

    QPointer<QQuickItem> m_item;
    // The scrolling areas that hold the item, innermost first.
    QList<QPointer<QQuickItem>> m_flickables;
    QList<QMetaObject::Connection> m_connections;
    bool m_shown = true;
    bool m_hidden = false;
    bool m_modal = false;
};

} // namespace quorvane
