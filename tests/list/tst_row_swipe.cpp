#include "views/list/RowSwipeManager.h"
#include "views/list/SpringCurve.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using namespace Qt::StringLiterals;
using quorvane::RowSwipeManager;

namespace {

constexpr int began = RowSwipeManager::PhaseBegan;
constexpr int changed = RowSwipeManager::PhaseChanged;
constexpr int ended = RowSwipeManager::PhaseEnded;

// One whole gesture: began, one change per delta, ended.
void swipe(RowSwipeManager& m, std::initializer_list<qreal> deltas, int end = ended)
{
    m.handleRowSwipe(0, began);
    for (qreal d : deltas) {
        m.handleRowSwipe(d, changed);
    }
    m.handleRowSwipe(0, end);
}

} // namespace

class RowSwipeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripGeometry_data();
    void stripGeometry();
    void rubberBandNeverReachesTwiceTheStrip();
    void releaseThreshold_data();
    void releaseThreshold();
    void swipesTheRowLastEntered();
    void dragOnOpenRowContinuesFromOpen();
    void secondRowTakesOverWhileFirstSlidesClosed();
    void closeSlidesThenClears();
    void dragDuringCloseKeepsTheRow();
    void springCurve();
};

void RowSwipeTest::stripGeometry_data()
{
    QTest::addColumn<qreal>("reveal");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qreal>>("xs");
    QTest::addColumn<qreal>("width");

    QTest::newRow("one action, open") << 72.0 << 1 << QList<qreal>{0} << 72.0;
    QTest::newRow("one action, half open") << 36.0 << 1 << QList<qreal>{0} << 72.0;
    QTest::newRow("three actions, open") << 216.0 << 3 << QList<qreal>{0, 72, 144} << 72.0;
    // While opening the buttons overlap, each still at its narrowest width.
    QTest::newRow("three actions, half open") << 108.0 << 3 << QList<qreal>{0, 36, 72} << 72.0;
    // Past the open width they widen evenly.
    QTest::newRow("three actions, rubber band") << 300.0 << 3 << QList<qreal>{0, 100, 200} << 100.0;
}

void RowSwipeTest::stripGeometry()
{
    QFETCH(qreal, reveal);
    QFETCH(int, count);
    QFETCH(QList<qreal>, xs);
    QFETCH(qreal, width);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(RowSwipeManager::actionX(i, reveal, count), xs.at(i));
        QCOMPARE(RowSwipeManager::actionWidth(reveal, count, 72), width);
    }
}

void RowSwipeTest::rubberBandNeverReachesTwiceTheStrip()
{
    RowSwipeManager m;
    m.hoverRow(u"a"_s, 216);
    m.handleRowSwipe(0, began);
    m.handleRowSwipe(-216, changed);
    QCOMPARE(m.swipeOffset(), -216.0);

    qreal previous = m.swipeOffset();
    for (int i = 0; i < 200; ++i) {
        m.handleRowSwipe(-500, changed);
        QVERIFY2(m.swipeOffset() < previous, "the row keeps following the fingers");
        QVERIFY2(m.swipeOffset() > -2 * 216, qPrintable(QString::number(m.swipeOffset())));
        previous = m.swipeOffset();
    }
    QCOMPARE(m.rawOffset(), -216.0 - 200 * 500);
    // Pulling 100 points past the strip moves the row by 30 / (30 / 216 + 1).
    QCOMPARE(RowSwipeManager::rubberBanded(-316, 216), -(216 + 30 / (30.0 / 216 + 1)));

    // The row never moves right of where it rests.
    m.handleRowSwipe(1e6, changed);
    QCOMPARE(m.rawOffset(), 0.0);
    QCOMPARE(m.swipeOffset(), 0.0);
}

void RowSwipeTest::releaseThreshold_data()
{
    QTest::addColumn<qreal>("reveal");
    QTest::addColumn<qreal>("drag");
    QTest::addColumn<bool>("opens");

    QTest::newRow("200: exactly 35 %") << 200.0 << -70.0 << false;
    QTest::newRow("200: just beyond") << 200.0 << -70.5 << true;
    // 0.35 * 60 is 20.999... in binary floating point: exactly 35 % must still close.
    QTest::newRow("60: exactly 35 %") << 60.0 << -21.0 << false;
    QTest::newRow("60: just beyond") << 60.0 << -21.25 << true;
    QTest::newRow("216: short of it") << 216.0 << -75.0 << false;
    QTest::newRow("216: beyond") << 216.0 << -76.0 << true;
    QTest::newRow("216: past the strip") << 216.0 << -400.0 << true;
}

void RowSwipeTest::releaseThreshold()
{
    QFETCH(qreal, reveal);
    QFETCH(qreal, drag);
    QFETCH(bool, opens);

    RowSwipeManager m;
    m.hoverRow(u"a"_s, reveal);
    swipe(m, {drag / 2, drag / 2});
    QCOMPARE(m.activeRowId(), u"a"_s);
    QCOMPARE(m.isRevealed(), opens);
    if (opens) {
        QCOMPARE(m.rawOffset(), -reveal);
        QTRY_COMPARE_WITH_TIMEOUT(m.swipeOffset(), -reveal, 2000);
        // It rests open.
        QTest::qWait(300);
        QCOMPARE(m.activeRowId(), u"a"_s);
        QCOMPARE(m.swipeOffset(), -reveal);
    } else {
        QCOMPARE(m.rawOffset(), 0.0);
        QTRY_COMPARE_WITH_TIMEOUT(m.activeRowId(), QString(), 2000);
        QCOMPARE(m.swipeOffset(), 0.0);
    }
}

void RowSwipeTest::swipesTheRowLastEntered()
{
    RowSwipeManager m;
    // Before the pointer entered any row, a swipe moves nothing.
    swipe(m, {-100}, RowSwipeManager::PhaseCancelled);
    QCOMPARE(m.activeRowId(), QString());
    QCOMPARE(m.swipeOffset(), 0.0);
    QCOMPARE(m.offsetOf(u"a"_s), 0.0);

    // Entering a row sets the strip's width from its actions; leaving it forgets nothing.
    m.hoverRow(u"a"_s, 216);
    m.hoverRow(u"b"_s, 72);
    QCOMPARE(m.hoveredRowId(), u"b"_s);
    QCOMPARE(m.maxReveal(), 72.0);
    m.handleRowSwipe(0, began);
    m.handleRowSwipe(-30, changed);
    QCOMPARE(m.activeRowId(), u"b"_s);
    QCOMPARE(m.offsetOf(u"b"_s), -30.0);
    QCOMPARE(m.offsetOf(u"a"_s), 0.0);
    // Phases other than began, changed, ended and cancelled do nothing.
    for (int phase : {int(RowSwipeManager::PhaseNone), int(RowSwipeManager::PhaseStationary),
                      int(RowSwipeManager::PhaseMayBegin)}) {
        m.handleRowSwipe(-10, phase);
    }
    QCOMPARE(m.offsetOf(u"b"_s), -30.0);
}

void RowSwipeTest::dragOnOpenRowContinuesFromOpen()
{
    RowSwipeManager m;
    m.hoverRow(u"a"_s, 216);
    swipe(m, {-150});
    QTRY_COMPARE(m.swipeOffset(), -216.0);

    m.handleRowSwipe(0, began);
    QCOMPARE(m.rawOffset(), -216.0);
    QVERIFY(m.isRevealed());
    // Pushing right closes it bit by bit from where it rests.
    m.handleRowSwipe(100, changed);
    QCOMPARE(m.swipeOffset(), -116.0);
    m.handleRowSwipe(60, changed);
    m.handleRowSwipe(0, ended);
    QTRY_COMPARE(m.activeRowId(), QString());
    QVERIFY(!m.isRevealed());
    QCOMPARE(m.swipeOffset(), 0.0);
}

void RowSwipeTest::secondRowTakesOverWhileFirstSlidesClosed()
{
    RowSwipeManager m;
    m.hoverRow(u"a"_s, 216);
    swipe(m, {-150});
    QTRY_COMPARE(m.swipeOffset(), -216.0);
    QTest::qWait(100);

    QSignalSpy closingMoves(&m, &RowSwipeManager::closingOffsetChanged);
    QElapsedTimer clock;
    m.hoverRow(u"b"_s, 216);
    clock.start();
    m.handleRowSwipe(0, began);
    QCOMPARE(m.activeRowId(), u"b"_s);
    QCOMPARE(m.closingRowId(), u"a"_s);
    QCOMPARE(m.offsetOf(u"a"_s), -216.0);
    QCOMPARE(m.offsetOf(u"b"_s), 0.0);
    QVERIFY(!m.isRevealed());

    // The new row follows the fingers while the old one slides on its own.
    QList<qreal> closing;
    connect(&m, &RowSwipeManager::closingOffsetChanged, this, [&] { closing.append(m.closingOffset()); });
    m.handleRowSwipe(-40, changed);
    QCOMPARE(m.offsetOf(u"b"_s), -40.0);
    QTRY_COMPARE_WITH_TIMEOUT(m.closingRowId(), QString(), 5000);
    const qint64 took = clock.elapsed();
    QCOMPARE(m.closingOffset(), 0.0);
    QCOMPARE(m.offsetOf(u"a"_s), 0.0);
    // At least its slide's length; the upper bound is for a slide that never ends, with room for a
    // loaded machine.
    QVERIFY2(took >= 140 && took < 4000, qPrintable(QString::number(took)));
    // It slid through steps in between rather than jumping.
    QVERIFY2(closing.size() >= 2, qPrintable(QString::number(closing.size())));
    QVERIFY(std::is_sorted(closing.cbegin(), closing.cend()));
    QVERIFY(closing.first() > -216 && closing.first() < 0);
    QCOMPARE(m.offsetOf(u"b"_s), -40.0);
    QCOMPARE(m.activeRowId(), u"b"_s);
}

void RowSwipeTest::closeSlidesThenClears()
{
    RowSwipeManager m;
    m.hoverRow(u"a"_s, 72);
    swipe(m, {-60});
    QTRY_COMPARE(m.swipeOffset(), -72.0);

    // Each step of the slide as it comes, with the row that was active then.
    QList<std::pair<qreal, QString>> steps;
    connect(&m, &RowSwipeManager::swipeOffsetChanged, this,
            [&] { steps.append({m.swipeOffset(), m.activeRowId()}); });
    QElapsedTimer clock;
    clock.start();
    m.closeActiveRow();
    QCOMPARE(m.rawOffset(), 0.0);
    QTRY_COMPARE_WITH_TIMEOUT(m.activeRowId(), QString(), 5000);
    // Still the active row while it slid, through steps in between.
    const auto between = std::find_if(steps.cbegin(), steps.cend(),
                                      [](const auto& step) { return step.first > -72 && step.first < 0; });
    QVERIFY2(between != steps.cend(), "the row jumped shut");
    QCOMPARE(between->second, u"a"_s);
    QVERIFY(clock.elapsed() >= 190);
    QCOMPARE(m.swipeOffset(), 0.0);
    QVERIFY(!m.isRevealed());
}

void RowSwipeTest::dragDuringCloseKeepsTheRow()
{
    RowSwipeManager m;
    m.hoverRow(u"a"_s, 216);
    swipe(m, {-150});
    QTRY_COMPARE(m.swipeOffset(), -216.0);
    QSignalSpy slid(&m, &RowSwipeManager::swipeOffsetChanged);
    m.closeActiveRow();
    // The first step of the slide, rather than a moment that a busy machine may already be past.
    QVERIFY(slid.wait(5000));

    // The fingers catch the sliding row and open it again before the close would have cleared it.
    m.handleRowSwipe(0, began);
    const qreal caught = m.swipeOffset();
    QVERIFY(caught < 0);
    m.handleRowSwipe(-20, changed);
    QCOMPARE(m.swipeOffset(), RowSwipeManager::rubberBanded(caught - 20, 216));
    m.handleRowSwipe(-100, changed);
    m.handleRowSwipe(0, ended);
    QTest::qWait(400);
    QCOMPARE(m.activeRowId(), u"a"_s);
    QVERIFY(m.isRevealed());
    QTRY_COMPARE(m.swipeOffset(), -216.0);
}

void RowSwipeTest::springCurve()
{
    constexpr double response = 0.3;
    constexpr double damping = 0.85;
    QCOMPARE(quorvane::springPosition(0, response, damping), 0.0);

    // The one overshoot of an underdamped spring peaks half a damped period in.
    const double omega = 2 * std::numbers::pi / response;
    const double peakTime = std::numbers::pi / (omega * std::sqrt(1 - damping * damping));
    double peak = 0;
    for (double t = 0; t <= 1.0; t += 0.001) {
        peak = std::max(peak, quorvane::springPosition(t, response, damping));
    }
    const double expectedPeak = 1 + std::exp(-damping * omega * peakTime);
    QVERIFY2(std::abs(peak - expectedPeak) < 1e-4, qPrintable(QString::number(peak, 'f', 6)));
    QVERIFY(peak > 1.005 && peak < 1.01);

    // Settled within a thousandth when the animation ends, and it ends exactly at 1.
    const double end = std::chrono::duration<double>(quorvane::rowSpringDuration).count();
    QVERIFY(std::abs(quorvane::springPosition(end, response, damping) - 1) < 1e-3);
    const QEasingCurve curve = quorvane::rowSpringCurve();
    QCOMPARE(curve.valueForProgress(0), 0.0);
    QCOMPARE(curve.valueForProgress(1), 1.0);
    QVERIFY(curve.valueForProgress(0.2) > 0.5);
}

QTEST_GUILESS_MAIN(RowSwipeTest)

#include "tst_row_swipe.moc"
