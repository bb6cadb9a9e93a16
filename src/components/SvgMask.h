#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QSvgRenderer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// An SVG drawn as a single-colour mask: its coverage filled with one colour, fitted into the item
// with its aspect ratio kept. Painted with QPainter, so it needs no shader and renders on the
// software scene graph as well; the implicit size is the SVG's own.
class SvgMask : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // False while there is no source or it could not be read.
    Q_PROPERTY(bool valid READ isValid NOTIFY sourceChanged)

public:
    explicit SvgMask(QQuickItem* parent = nullptr);

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] bool isValid() const { return m_renderer.isValid(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QUrl m_source;
    QColor m_color = Qt::black;
    QSvgRenderer m_renderer;
};

} // namespace quorvane
