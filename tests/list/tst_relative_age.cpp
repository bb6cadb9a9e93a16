#include "views/list/RelativeAge.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A Monday at noon, clear of daylight-saving changes.
const qint64 now = QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();

qint64 at(QDate date, QTime time = QTime(12, 0))
{
    return QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
}

constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

} // namespace

class RelativeAgeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void text_data();
    void text();
    void followsTheDefaultLocale();
};

void RelativeAgeTest::initTestCase()
{
    // Calendar units are counted in the local time zone; the table's dates are in UTC.
    qputenv("TZ", "UTC");
}

void RelativeAgeTest::text_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("created");
    QTest::addColumn<QString>("expected");

    const auto en = u"en_US"_s;
    QTest::newRow("same instant") << en << now << u"in 0 sec."_s;
    QTest::newRow("under a second") << en << now - 400 << u"in 0 sec."_s;
    QTest::newRow("seconds") << en << now - 42 * second << u"42 sec. ago"_s;
    // Seconds would read "125 sec. ago": the largest unit with a whole count wins.
    QTest::newRow("minutes, not seconds") << en << now - 125 * second << u"2 min. ago"_s;
    QTest::newRow("just short of an hour") << en << now - hour + second << u"59 min. ago"_s;
    QTest::newRow("hours") << en << now - 3 * hour - 59 * minute << u"3 hr. ago"_s;
    QTest::newRow("a day") << en << now - day << u"1 day ago"_s;
    QTest::newRow("days") << en << now - 6 * day - 23 * hour << u"6 days ago"_s;
    QTest::newRow("a week") << en << now - 7 * day << u"1 wk. ago"_s;
    // 15 May to 15 June is a month; from 16 May it is not, and counts in weeks.
    QTest::newRow("four weeks, not a month") << en << at(QDate(2026, 5, 16)) << u"4 wk. ago"_s;
    QTest::newRow("a calendar month") << en << at(QDate(2026, 5, 15)) << u"1 mo. ago"_s;
    QTest::newRow("months") << en << at(QDate(2025, 12, 1)) << u"6 mo. ago"_s;
    QTest::newRow("a year") << en << at(QDate(2025, 6, 15)) << u"1 yr. ago"_s;
    QTest::newRow("years") << en << at(QDate(2019, 1, 1)) << u"7 yr. ago"_s;
    QTest::newRow("future minutes") << en << now + 5 * minute + 10 * second << u"in 5 min."_s;
    QTest::newRow("future days") << en << now + 3 * day << u"in 3 days"_s;

    const auto de = u"de_DE"_s;
    QTest::newRow("de: seconds") << de << now - 42 * second << u"vor 42 Sek."_s;
    QTest::newRow("de: minutes") << de << now - 125 * second << u"vor 2 Min."_s;
    QTest::newRow("de: hours") << de << now - 3 * hour << u"vor 3 Std."_s;
    QTest::newRow("de: days") << de << now - 2 * day << u"vor 2 Tagen"_s;
    QTest::newRow("de: weeks") << de << now - 14 * day << u"vor 2 Wochen"_s;
    QTest::newRow("de: months") << de << at(QDate(2026, 3, 1)) << u"vor 3\u00A0Monaten"_s;
    QTest::newRow("de: years") << de << at(QDate(2024, 6, 1)) << u"vor 2 Jahren"_s;
    QTest::newRow("de: future") << de << now + 5 * minute << u"in 5 Min."_s;

    // What containers and minimal installs run under: no language named, so English rules.
    for (const char* name : {"C", "POSIX", "C.UTF-8", ""}) {
        QTest::addRow("'%s': a day", name) << QString::fromLatin1(name) << now - day << u"1 day ago"_s;
        QTest::addRow("'%s': days", name) << QString::fromLatin1(name) << now - 3 * day << u"3 days ago"_s;
    }
    QTest::newRow("en_US_POSIX") << u"en_US_POSIX"_s << now - day << u"1 day ago"_s;

    // Far off, and past what the calendar holds: still an age.
    QTest::newRow("in a thousand years") << en << at(QDate(3026, 6, 15)) << u"in 1,000 yr."_s;
    QTest::newRow("far future") << en << qint64(8'640'000'000'000'000) << u"in 273,734 yr."_s;
    QTest::newRow("past the calendar") << en << std::numeric_limits<qint64>::max() << u"in 3,168,817 yr."_s;
    QTest::newRow("before the calendar") << en << std::numeric_limits<qint64>::min() << u"3,168,865 yr. ago"_s;
}

void RelativeAgeTest::text()
{
    QFETCH(QString, locale);
    QFETCH(qint64, created);
    QFETCH(QString, expected);
    QCOMPARE(quorvane::RelativeAge::shared().text(created, now, locale), expected);
}

void RelativeAgeTest::followsTheDefaultLocale()
{
    auto& age = quorvane::RelativeAge::shared();
    QLocale::setDefault(QLocale(u"de_DE"_s));
    QCOMPARE(age.text(double(now - 3 * hour), double(now)), u"vor 3 Std."_s);
    QLocale::setDefault(QLocale(u"en_US"_s));
    QCOMPARE(age.text(double(now - 3 * hour), double(now)), u"3 hr. ago"_s);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(age.text(double(now - day), double(now)), u"1 day ago"_s);
    QLocale::setDefault(QLocale(u"en_US"_s));
    // A creation time as far off as a deployment record can carry.
    QVERIFY(age.text(double(std::numeric_limits<qint64>::max() / 2), double(now)).startsWith(u"in "_s));

    // What QML may pass for a missing time.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        QCOMPARE(age.text(bad, double(now)), QString());
        QCOMPARE(age.text(double(now), bad), QString());
    }
}

QTEST_GUILESS_MAIN(RelativeAgeTest)

#include "tst_relative_age.moc"
