#include "views/screens/CreatedTime.h"

#include <QTest>
#include <clocale>

using namespace Qt::StringLiterals;
using quorvane::CreatedTime;

class CreatedTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mediumDateShortTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");

        // 2026-03-14 15:07:30 UTC.
        QTest::newRow("en_US, afternoon") << u"en_US"_s << u"UTC"_s << u"Mar 14, 2026, 3:07\u202FPM"_s;
        QTest::newRow("en_GB, 24 hours") << u"en_GB"_s << u"UTC"_s << u"14 Mar 2026, 15:07"_s;
        QTest::newRow("de_DE") << u"de_DE"_s << u"UTC"_s << u"14.03.2026, 15:07"_s;
        QTest::newRow("fr_FR") << u"fr_FR"_s << u"UTC"_s << u"14 mars 2026, 15:07"_s;
        // The zone moves the clock and, here, the day.
        QTest::newRow("en_US, Tokyo") << u"en_US"_s << u"Asia/Tokyo"_s << u"Mar 15, 2026, 12:07\u202FAM"_s;
    }

    void mediumDateShortTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        QCOMPARE(CreatedTime::format(1'773'500'850'000, locale, zone), expected);
    }

    // The user's choice for times decides, not the language of messages; the POSIX locale reads
    // as US English.
    void followsTheTimeLocale_data()
    {
        QTest::addColumn<QByteArray>("timeLocale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C") << QByteArray("C") << QString() << u"Mar 14, 2026, 3:07\u202FPM"_s;
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QString() << u"Mar 14, 2026, 3:07\u202FPM"_s;
        QTest::newRow("de_DE.UTF-8") << QByteArray("de_DE.UTF-8") << u"de_DE"_s << u"14.03.2026, 15:07"_s;
    }

    void followsTheTimeLocale()
    {
        QFETCH(QByteArray, timeLocale);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QByteArray saved = std::setlocale(LC_TIME, nullptr);
        if (std::setlocale(LC_TIME, timeLocale.constData()) == nullptr) {
            // A row that skipped would let the others pass with the locale ignored.
            QFAIL(qPrintable(u"the %1 locale is not available here (scripts/install-deps.sh generates it)"_s.arg(
                QString::fromLatin1(timeLocale))));
        }
        const QString userName = CreatedTime::userLocaleName();
        const QString text = CreatedTime::format(1'773'500'850'000, {}, u"UTC"_s);
        std::setlocale(LC_TIME, saved.constData());
        QCOMPARE(userName, name);
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(CreatedTimeTest)

#include "tst_created_time.moc"
