#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// Whether an item lies inside the view of the scrolling area that holds it, as an attached
// property: InView.shown. Qt reports an item scrolled out of its view as invisible to assistive
// technology but keeps it in the tree; the controls bind Accessible.ignored to this to leave it
// out. An item in no scrolling area is always shown; one in nested areas must be inside each view.
class InView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("InView is an attached property")
    QML_ATTACHED(InView)

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit InView(QObject* attachee);

    static InView* qmlAttachedProperties(QObject* object) { return new InView(object); }

    [[nodiscard]] bool shown() const { return m_shown; }

Q_SIGNALS:
    void shownChanged();

private Q_SLOTS:
    void update();

private:
    // Finds the scrolling area again and follows every item between it and this one.
    void rewire();

    QPointer<QQuickItem> m_item;
    // The scrolling areas that hold the item, innermost first.
    QList<QPointer<QQuickItem>> m_flickables;
    QList<QMetaObject::Connection> m_connections;
    bool m_shown = true;
};

} // namespace quorvane
