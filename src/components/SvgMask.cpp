#include "components/SvgMask.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QtQml/qqmlfile.h>
#include <cmath>

namespace quorvane {

SvgMask::SvgMask(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

void SvgMask::setSource(const QUrl& source)
{
    if (source == m_source) {
        return;
    }
    m_source = source;
    const QString file = QQmlFile::urlToLocalFileOrQrc(source);
    if (file.isEmpty() || !m_renderer.load(file)) {
        m_renderer.load(QByteArray());
    }
    const QSizeF size = m_renderer.isValid() ? m_renderer.viewBoxF().size() : QSizeF();
    setImplicitSize(size.width(), size.height());
    update();
    Q_EMIT sourceChanged();
}

void SvgMask::setColor(const QColor& color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void SvgMask::paint(QPainter* painter)
{
    if (!m_renderer.isValid()) {
        return;
    }
    QSizeF size = m_renderer.viewBoxF().size();
    if (size.isEmpty() || width() <= 0 || height() <= 0) {
        return;
    }
    size.scale(width(), height(), Qt::KeepAspectRatio);
    const qreal dpr = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)), static_cast<int>(std::ceil(size.height() * dpr)));
    if (pixels.isEmpty()) {
        return;
    }

    // Drawn into an image of its own first: the composition keeps only the SVG's coverage and must
    // not see what the painter already holds.
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(dpr);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer.render(&p, QRectF(QPointF(), size));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(QPointF(), size), m_color);
    }
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter->drawImage(origin, mask);
}

void SvgMask::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

void SvgMask::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemDevicePixelRatioHasChanged) {
        update();
    }
    QQuickPaintedItem::itemChange(change, value);
}

} // namespace quorvane
