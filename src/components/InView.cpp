#include "components/InView.h"

#include <QQuickWindow>

namespace quorvane {

namespace {

// Tells every item when a modal layer comes or goes.
class ModalLayers : public QObject
{
    Q_OBJECT

public:
    static ModalLayers& shared()
    {
        static auto* layers = new ModalLayers;
        return *layers;
    }

    QList<QPointer<QQuickItem>> items;

Q_SIGNALS:
    void changed();
};

} // namespace

InView::InView(QObject* attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem*>(attachee))
{
    if (m_item != nullptr) {
        connect(m_item, &QQuickItem::visibleChanged, this, &InView::updateHidden);
    }
    connect(&ModalLayers::shared(), &ModalLayers::changed, this, &InView::updateHidden);
    rewire();
    updateHidden();
}

InView::~InView()
{
    if (m_modal) {
        ModalLayers::shared().items.removeAll(m_item);
        ModalLayers::shared().items.removeAll(nullptr);
        // Not now: the others may be going with this one.
        QMetaObject::invokeMethod(&ModalLayers::shared(), &ModalLayers::changed, Qt::QueuedConnection);
    }
}

void InView::setModal(bool modal)
{
    if (modal == m_modal || m_item == nullptr) {
        return;
    }
    m_modal = modal;
    auto& layers = ModalLayers::shared();
    if (modal) {
        layers.items << m_item;
        connect(m_item, &QQuickItem::visibleChanged, &layers, &ModalLayers::changed);
        // A layer made before it is placed covers only once it is in a window.
        connect(m_item, &QQuickItem::windowChanged, &layers, &ModalLayers::changed);
    } else {
        layers.items.removeAll(m_item);
        disconnect(m_item, &QQuickItem::visibleChanged, &layers, &ModalLayers::changed);
        disconnect(m_item, &QQuickItem::windowChanged, &layers, &ModalLayers::changed);
    }
    Q_EMIT modalChanged();
    Q_EMIT layers.changed();
}

void InView::readBefore(QQuickItem* sibling)
{
    if (m_item != nullptr && sibling != nullptr && sibling != m_item && sibling->parentItem() == m_item->parentItem()) {
        m_item->stackBefore(sibling);
    }
}

bool InView::covered() const
{
    for (const QPointer<QQuickItem>& layer : std::as_const(ModalLayers::shared().items)) {
        if (layer == nullptr || !layer->isVisible() || layer->window() != m_item->window()) {
            continue;
        }
        bool inside = false;
        for (const QQuickItem* up = m_item; up != nullptr && !inside; up = up->parentItem()) {
            inside = up == layer;
        }
        if (!inside) {
            return true;
        }
    }
    return false;
}

void InView::updateHidden()
{
    const bool hidden = m_item == nullptr || !m_item->isVisible() || !m_shown || covered();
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

#include "InView.moc"
