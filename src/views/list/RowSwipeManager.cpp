#include "views/list/RowSwipeManager.h"

#include "views/list/SpringCurve.h"

#include <QQmlEngine>
#include <algorithm>

namespace quorvane {

RowSwipeManager::RowSwipeManager(QObject* parent) : QObject(parent)
{
    connect(&m_swipeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setSwipeOffset(value.toReal()); });
    connect(&m_closingAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setClosingOffset(value.toReal()); });
    m_closingAnimation.setDuration(handOverDurationMs);
    m_closingAnimation.setEasingCurve(easeOutCurve());

    m_clearActive.setSingleShot(true);
    m_clearActive.setInterval(closeDurationMs);
    connect(&m_clearActive, &QTimer::timeout, this, [this] {
        if (m_activeRowId == m_clearActiveFor) {
            // The slide closed ends with the row's active role, whichever timer fires first.
            trackSwipe(0);
            setActiveRowId(QString());
            setIsRevealed(false);
        }
    });
    m_clearClosing.setSingleShot(true);
    m_clearClosing.setInterval(handOverDurationMs);
    connect(&m_clearClosing, &QTimer::timeout, this, [this] {
        if (m_closingRowId == m_clearClosingFor) {
            m_closingAnimation.stop();
            setClosingRowId(QString());
            setClosingOffset(0);
        }
    });
}

RowSwipeManager& RowSwipeManager::shared()
{
    static auto* instance = new RowSwipeManager;
    return *instance;
}

RowSwipeManager* RowSwipeManager::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    RowSwipeManager* manager = &shared();
    QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);
    return manager;
}

void RowSwipeManager::hoverRow(const QString& rowId, qreal revealWidth)
{
    setHoveredRowId(rowId);
    setMaxReveal(revealWidth);
}

void RowSwipeManager::handleRowSwipe(qreal deltaX, int phase)
{
    switch (phase) {
    case PhaseBegan:
        began();
        break;
    case PhaseChanged:
        changed(deltaX);
        break;
    case PhaseEnded:
    case PhaseCancelled:
        ended();
        break;
    default:
        break;
    }
}

void RowSwipeManager::began()
{
    if (!m_hoveredRowId.isEmpty() && m_hoveredRowId != m_activeRowId) {
        if (!m_activeRowId.isEmpty()) {
            handOverToClosing(m_activeRowId);
        }
        m_clearActive.stop();
        setActiveRowId(m_hoveredRowId);
        trackSwipe(0);
        setRawOffset(0);
        setIsRevealed(false);
    } else if (!m_activeRowId.isEmpty() && m_clearActive.isActive()) {
        // The row is still sliding closed: the fingers pick it up where it is, and it stays
        // active instead of being dropped half-way through the new drag.
        m_clearActive.stop();
        setRawOffset(m_swipeOffset);
        trackSwipe(m_swipeOffset);
    }
    if (m_activeRowId.isEmpty()) {
        setRawOffset(m_isRevealed ? -m_maxReveal : 0);
    }
}

void RowSwipeManager::changed(qreal deltaX)
{
    if (m_activeRowId.isEmpty()) {
        return;
    }
    setRawOffset(std::min<qreal>(0, m_rawOffset + deltaX));
    trackSwipe(rubberBanded(m_rawOffset, m_maxReveal));
}

void RowSwipeManager::ended()
{
    if (m_activeRowId.isEmpty()) {
        return;
    }
    // Opened by more than 35 %: compared as -offset * 20 > reveal * 7, which is exact for the
    // whole-point offsets a gesture adds up to, where 0.35 * reveal is not.
    if (-m_swipeOffset * 20 > m_maxReveal * 7) {
        m_clearActive.stop();
        animateSwipeOffset(-m_maxReveal, int(rowSpringDuration.count()), rowSpringCurve());
        setRawOffset(-m_maxReveal);
        setIsRevealed(true);
    } else {
        closeActiveRow();
    }
}

void RowSwipeManager::closeActiveRow()
{
    m_clearActiveFor = m_activeRowId;
    setRawOffset(0);
    animateSwipeOffset(0, closeDurationMs, easeOutCurve());
    m_clearActive.start();
}

void RowSwipeManager::handOverToClosing(const QString& rowId)
{
    m_closingAnimation.stop();
    setClosingRowId(rowId);
    setClosingOffset(m_swipeOffset);
    QTimer::singleShot(0, this, [this] {
        if (m_closingRowId.isEmpty()) {
            return;
        }
        m_closingAnimation.stop();
        m_closingAnimation.setStartValue(m_closingOffset);
        m_closingAnimation.setEndValue(qreal(0));
        m_closingAnimation.start();
    });
    m_clearClosingFor = rowId;
    m_clearClosing.start();
}

qreal RowSwipeManager::offsetOf(const QString& rowId) const
{
    if (rowId.isEmpty()) {
        return 0;
    }
    if (rowId == m_activeRowId) {
        return m_swipeOffset;
    }
    if (rowId == m_closingRowId) {
        return m_closingOffset;
    }
    return 0;
}

qreal RowSwipeManager::actionWidth(qreal revealWidth, int count, qreal minWidth)
{
    if (count <= 0) {
        return 0;
    }
    return std::max(minWidth, revealWidth / count);
}

qreal RowSwipeManager::actionX(int index, qreal revealWidth, int count)
{
    if (count <= 0) {
        return 0;
    }
    return index * revealWidth / count;
}

qreal RowSwipeManager::rubberBanded(qreal rawOffset, qreal maxReveal)
{
    if (rawOffset >= -maxReveal) {
        return rawOffset;
    }
    if (maxReveal <= 0) {
        // Nothing to reveal: the row stays where it rests.
        return 0;
    }
    const qreal excess = (-rawOffset - maxReveal) * rubberBandFactor;
    return -(maxReveal + excess / (excess / maxReveal + 1));
}

void RowSwipeManager::trackSwipe(qreal offset)
{
    m_swipeAnimation.stop();
    setSwipeOffset(offset);
}

void RowSwipeManager::animateSwipeOffset(qreal to, int durationMs, const QEasingCurve& curve)
{
    m_swipeAnimation.stop();
    m_swipeAnimation.setDuration(durationMs);
    m_swipeAnimation.setEasingCurve(curve);
    m_swipeAnimation.setStartValue(m_swipeOffset);
    m_swipeAnimation.setEndValue(to);
    m_swipeAnimation.start();
}

void RowSwipeManager::setHoveredRowId(const QString& rowId)
{
    if (m_hoveredRowId != rowId) {
        m_hoveredRowId = rowId;
        Q_EMIT hoveredRowIdChanged();
    }
}

void RowSwipeManager::setMaxReveal(qreal width)
{
    if (m_maxReveal != width) {
        m_maxReveal = width;
        Q_EMIT maxRevealChanged();
    }
}

void RowSwipeManager::setActiveRowId(const QString& rowId)
{
    if (m_activeRowId != rowId) {
        m_activeRowId = rowId;
        Q_EMIT activeRowIdChanged();
    }
}

void RowSwipeManager::setSwipeOffset(qreal offset)
{
    if (m_swipeOffset != offset) {
        m_swipeOffset = offset;
        Q_EMIT swipeOffsetChanged();
    }
}

void RowSwipeManager::setClosingRowId(const QString& rowId)
{
    if (m_closingRowId != rowId) {
        m_closingRowId = rowId;
        Q_EMIT closingRowIdChanged();
    }
}

void RowSwipeManager::setClosingOffset(qreal offset)
{
    if (m_closingOffset != offset) {
        m_closingOffset = offset;
        Q_EMIT closingOffsetChanged();
    }
}

void RowSwipeManager::setIsRevealed(bool revealed)
{
    if (m_isRevealed != revealed) {
        m_isRevealed = revealed;
        Q_EMIT isRevealedChanged();
    }
}

void RowSwipeManager::setRawOffset(qreal offset)
{
    if (m_rawOffset != offset) {
        m_rawOffset = offset;
        Q_EMIT rawOffsetChanged();
    }
}

} // namespace quorvane
