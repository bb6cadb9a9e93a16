#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// The swipe state of every row of the list: which row is being swiped or rests open, which one
// slides closed because another took over, and where each is drawn.
//
// One shared instance serves all rows, so only one row is ever open. The swipe monitor feeds it
// horizontal scroll deltas with their gesture phase; the row last entered by the pointer is the
// one that moves. The animations run here, so the whole state machine can be driven from C++.
class RowSwipeManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Row being swiped or resting open; empty when none.
    Q_PROPERTY(QString activeRowId READ activeRowId NOTIFY activeRowIdChanged)
    // Displayed x offset of the active row (0 or negative).
    Q_PROPERTY(qreal swipeOffset READ swipeOffset NOTIFY swipeOffsetChanged)
    // Row sliding closed because another row took over; empty when none.
    Q_PROPERTY(QString closingRowId READ closingRowId NOTIFY closingRowIdChanged)
    // Displayed x offset of the closing row.
    Q_PROPERTY(qreal closingOffset READ closingOffset NOTIFY closingOffsetChanged)
    // Row last entered by the pointer; leaving a row does not clear it.
    Q_PROPERTY(QString hoveredRowId READ hoveredRowId WRITE setHoveredRowId NOTIFY hoveredRowIdChanged)
    // The active row rests fully open.
    Q_PROPERTY(bool isRevealed READ isRevealed NOTIFY isRevealedChanged)
    // Width of the fully open action strip of the hovered row.
    Q_PROPERTY(qreal maxReveal READ maxReveal WRITE setMaxReveal NOTIFY maxRevealChanged)
    // Finger-tracking offset before rubber-banding.
    Q_PROPERTY(qreal rawOffset READ rawOffset NOTIFY rawOffsetChanged)

public:
    // Gesture phases as the swipe monitor reports them (bit values, one at a time).
    enum Phase
    {
        PhaseNone = 0,
        PhaseBegan = 1,
        PhaseStationary = 2,
        PhaseChanged = 4,
        PhaseEnded = 8,
        PhaseCancelled = 16,
        PhaseMayBegin = 32,
    };
    Q_ENUM(Phase)

    static constexpr qreal defaultMaxReveal = 192;
    static constexpr int closeDurationMs = 200;
    static constexpr int handOverDurationMs = 150;
    // Share of the rubber band's excess that the row follows.
    static constexpr qreal rubberBandFactor = 0.3;

    explicit RowSwipeManager(QObject* parent = nullptr);

    // The one instance the list's rows share; created on first use, never destroyed.
    static RowSwipeManager& shared();
    static RowSwipeManager* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    [[nodiscard]] QString activeRowId() const { return m_activeRowId; }
    [[nodiscard]] qreal swipeOffset() const { return m_swipeOffset; }
    [[nodiscard]] QString closingRowId() const { return m_closingRowId; }
    [[nodiscard]] qreal closingOffset() const { return m_closingOffset; }
    [[nodiscard]] QString hoveredRowId() const { return m_hoveredRowId; }
    [[nodiscard]] bool isRevealed() const { return m_isRevealed; }
    [[nodiscard]] qreal maxReveal() const { return m_maxReveal; }
    [[nodiscard]] qreal rawOffset() const { return m_rawOffset; }

    void setHoveredRowId(const QString& rowId);
    void setMaxReveal(qreal width);

    // The pointer entered a row whose open strip is revealWidth wide.
    Q_INVOKABLE void hoverRow(const QString& rowId, qreal revealWidth);
    // One horizontal scroll step: deltaX is negative when the content is pushed to the left.
    Q_INVOKABLE void handleRowSwipe(qreal deltaX, int phase);
    // Slides the active row closed; it stops being active once the slide is over.
    Q_INVOKABLE void closeActiveRow();

    // Where a row is drawn: its offset if it is active or closing, else 0.
    Q_INVOKABLE [[nodiscard]] qreal offsetOf(const QString& rowId) const;

    // Button geometry of a strip revealed revealWidth wide with count buttons: each is at least
    // minWidth wide, and they spread evenly from overlapping to side by side and beyond.
    Q_INVOKABLE [[nodiscard]] static qreal actionWidth(qreal revealWidth, int count, qreal minWidth);
    Q_INVOKABLE [[nodiscard]] static qreal actionX(int index, qreal revealWidth, int count);
    // Where the row is drawn for a finger offset, with the pull beyond the open strip damped.
    [[nodiscard]] static qreal rubberBanded(qreal rawOffset, qreal maxReveal);

Q_SIGNALS:
    void activeRowIdChanged();
    void swipeOffsetChanged();
    void closingRowIdChanged();
    void closingOffsetChanged();
    void hoveredRowIdChanged();
    void isRevealedChanged();
    void maxRevealChanged();
    void rawOffsetChanged();

private:
    void began();
    void changed(qreal deltaX);
    void ended();
    void handOverToClosing(const QString& rowId);

    void setActiveRowId(const QString& rowId);
    void setSwipeOffset(qreal offset);
    void setClosingRowId(const QString& rowId);
    void setClosingOffset(qreal offset);
    void setIsRevealed(bool revealed);
    void setRawOffset(qreal offset);

    // The finger takes the active row: no animation may move it any more.
    void trackSwipe(qreal offset);
    void animateSwipeOffset(qreal to, int durationMs, const QEasingCurve& curve);

    QString m_activeRowId;
    qreal m_swipeOffset = 0;
    QString m_closingRowId;
    qreal m_closingOffset = 0;
    QString m_hoveredRowId;
    bool m_isRevealed = false;
    qreal m_maxReveal = defaultMaxReveal;
    qreal m_rawOffset = 0;

    QVariantAnimation m_swipeAnimation;
    QVariantAnimation m_closingAnimation;
    // The delayed steps: they die with the manager, and a later gesture can call them off.
    QTimer m_clearActive;
    QString m_clearActiveFor;
    QTimer m_clearClosing;
    QString m_clearClosingFor;
};

} // namespace quorvane
