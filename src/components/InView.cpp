#include "components/InView.h"

namespace quorvane {

InView::InView(QObject* attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem*>(attachee))
{
    if (m_item != nullptr) {
        connect(m_item, &QQuickItem::visibleChanged, this, &InView::updateHidden);
    }
    rewire();
    updateHidden();
}

void InView::updateHidden()
{
    const bool hidden = m_item == nullptr || !m_item->isVisible() || !m_shown;
    if (hidden != m_hidden) {
        m_hidden = hidden;
        Q_EMIT hiddenChanged();
    }
}

void InView::rewire()
{
    for (const auto& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_flickables.clear();
    if (m_item == nullptr) {
        return;
    }
    // Every item up to the window moves this one and any may be moved to another parent; an area
    // inside another (a log's list on a scrolling page) shows the item only where both show it.
    for (QQuickItem* up = m_item; up != nullptr; up = up->parentItem()) {
        if (up != m_item && up->inherits("QQuickFlickable")) {
            m_flickables << QPointer<QQuickItem>(up);
            // QQuickFlickable is not public API: by name.
            for (const char* signal : {SIGNAL(contentXChanged()), SIGNAL(contentYChanged())}) {
                m_connections << connect(up, signal, this, SLOT(update()));
            }
            m_connections << connect(up, &QQuickItem::widthChanged, this, &InView::update);
            m_connections << connect(up, &QQuickItem::heightChanged, this, &InView::update);
        }
        m_connections << connect(up, &QQuickItem::xChanged, this, &InView::update);
        m_connections << connect(up, &QQuickItem::yChanged, this, &InView::update);
        m_connections << connect(up, &QQuickItem::parentChanged, this, &InView::rewire);
    }
    m_connections << connect(m_item, &QQuickItem::widthChanged, this, &InView::update);
    m_connections << connect(m_item, &QQuickItem::heightChanged, this, &InView::update);
    update();
}

void InView::update()
{
    bool shown = true;
    if (m_item != nullptr) {
        const QRectF own(0, 0, m_item->width(), m_item->height());
        for (const QPointer<QQuickItem>& flickable : std::as_const(m_flickables)) {
            if (flickable == nullptr) {
                continue;
            }
            const QRectF area(0, 0, flickable->width(), flickable->height());
            if (!m_item->mapRectToItem(flickable, own).intersects(area)) {
                shown = false;
                break;
            }
        }
    }
    if (shown != m_shown) {
        m_shown = shown;
        Q_EMIT shownChanged();
    }
    updateHidden();
}

} // namespace quorvane
