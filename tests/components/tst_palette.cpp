#include "components/Appearance.h"
#include "components/Palette.h"
#include "components/Theme.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using quorvane::Appearance;

class tst_palette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorFromHex_data();
    void colorFromHex();
    void adaptiveColorResolves();
    void themeSwitchesWithTheAppearance_data();
    void themeSwitchesWithTheAppearance();
    void everyAdaptivePropertyDiffersAndFixedOnesDoNot();
};

void tst_palette::colorFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");

    const QColor nearBlack(10, 10, 10);
    // What a length it cannot read gives, on the 0..255 scale.
    const QColor fallback(1, 1, 0, 1);

    QTest::newRow("six digits") << u"0A0A0A"_s << nearBlack;
    QTest::newRow("leading hash") << u"#0A0A0A"_s << nearBlack;
    QTest::newRow("surrounding blanks") << u"  #0A0A0A \t\n"_s << nearBlack;
    QTest::newRow("lower case") << u"0a0a0a"_s << nearBlack;
    QTest::newRow("three digits, white") << u"FFF"_s << QColor(255, 255, 255);
    QTest::newRow("three digits, each times 17") << u"#F00"_s << QColor(255, 0, 0);
    QTest::newRow("three mixed digits") << u"a5c"_s << QColor(0xAA, 0x55, 0xCC);
    QTest::newRow("eight digits, alpha first") << u"80FF0000"_s << QColor(255, 0, 0, 128);
    QTest::newRow("eight digits, transparent") << u"00000000"_s << QColor(0, 0, 0, 0);
    QTest::newRow("five digits") << u"12345"_s << fallback;
    QTest::newRow("seven digits") << u"1234567"_s << fallback;
    QTest::newRow("empty") << QString() << fallback;
    QTest::newRow("only blanks and a hash") << u"  # "_s << fallback;
    QTest::newRow("no hex digit at all") << u"GGGGGG"_s << QColor(0, 0, 0);
    QTest::newRow("0x prefix counts toward the length") << u"0xFFFF"_s << QColor(0, 255, 255);
    QTest::newRow("0x prefix with six digits is eight") << u"0XFFFFFF"_s << QColor(255, 255, 255, 0);
    QTest::newRow("0x prefix alone is four") << u"0x12"_s << fallback;
    QTest::newRow("inner blank kept, scan stops there") << u"12 456"_s << QColor(0, 0, 0x12);
    QTest::newRow("ends trimmed, inside kept") << u"--12 456--"_s << QColor(0, 0, 0x12);
    QTest::newRow("inner punctuation kept") << u"#A-B-C"_s << fallback;
    QTest::newRow("trailing punctuation trimmed") << u"#abc!!"_s << QColor(0xAA, 0xBB, 0xCC);
    QTest::newRow("emoji at both ends trimmed") << u"\U0001F600FFF\U0001F600"_s << QColor(255, 255, 255);
    QTest::newRow("combining mark is one character with its base")
        << u"FFFFe\u0301F"_s << QColor(0x0F, 0xFF, 0xFE);
    QTest::newRow("non-hex letter counts but stops the scan") << u"FFFFF\u00E9"_s << QColor(0x0F, 0xFF, 0xFF);
    QTest::newRow("other digits count but scan as nothing") << u"\u0661\u0662\u0663"_s << QColor(0, 0, 0);
}

void tst_palette::colorFromHex()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);

    const QColor actual = quorvane::colorFromHex(text);
    QCOMPARE(actual.rgba(), expected.rgba());
    QCOMPARE(actual, expected);
}

void tst_palette::adaptiveColorResolves()
{
    const auto color = quorvane::adaptiveColor(u"FFF", u"#000000");
    QCOMPARE(color.resolved(false), QColor(255, 255, 255));
    QCOMPARE(color.resolved(true), QColor(0, 0, 0));

    // Without a portal and with a light palette the appearance is unknown-or-light: light colours.
    Appearance appearance(std::nullopt);
    quorvane::Theme theme(appearance);
    QVERIFY(!theme.dark());
    QCOMPARE(theme.successGreen(), quorvane::successGreen().light);
}

void tst_palette::themeSwitchesWithTheAppearance_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");

    // One of each kind: a scheme pair, a shared adaptive colour, a dot and a badge colour.
    QTest::newRow("pageBackground") << "pageBackground"_ba << QColor(0xFFFFFF) << QColor(0x0A0A0A);
    QTest::newRow("divider") << "divider"_ba << QColor(0xE0E0E0) << QColor(0x383838);
    QTest::newRow("errorRed") << "errorRed"_ba << QColor(0xD60020) << QColor(0xFF5E63);
    QTest::newRow("neutralDot") << "neutralDot"_ba << QColor(0xEAEAEA) << QColor(0x333333);
    QTest::newRow("blueBadgeFill") << "blueBadgeFill"_ba << QColor(0xDFEDFC) << QColor(0x002552);
    QTest::newRow("buildingAmber stays") << "buildingAmber"_ba << QColor(0xF5A623) << QColor(0xF5A623);
}

void tst_palette::themeSwitchesWithTheAppearance()
{
    QFETCH(QByteArray, property);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);

    Appearance appearance(std::nullopt);
    quorvane::Theme theme(appearance);
    QSignalSpy darkChanged(&theme, &quorvane::Theme::darkChanged);
    QCOMPARE(theme.property(property.constData()).value<QColor>(), light);

    appearance.setForcedScheme(Appearance::Scheme::Dark);
    QCOMPARE(darkChanged.count(), 1);
    QVERIFY(theme.property("dark").toBool());
    QCOMPARE(theme.property(property.constData()).value<QColor>(), dark);

    // Forcing what already holds is no change.
    appearance.setForcedScheme(Appearance::Scheme::Dark);
    QCOMPARE(darkChanged.count(), 1);

    appearance.setForcedScheme(Appearance::Scheme::Light);
    QCOMPARE(darkChanged.count(), 2);
    QCOMPARE(theme.property(property.constData()).value<QColor>(), light);
}

void tst_palette::everyAdaptivePropertyDiffersAndFixedOnesDoNot()
{
    Appearance appearance(std::nullopt);
    quorvane::Theme theme(appearance);
    const QMetaObject* meta = theme.metaObject();
    const QMetaMethod darkChanged = QMetaMethod::fromSignal(&quorvane::Theme::darkChanged);

    QHash<QByteArray, QColor> lightValues;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.metaType() == QMetaType::fromType<QColor>()) {
            lightValues.insert(p.name(), p.read(&theme).value<QColor>());
        }
    }
    QVERIFY(lightValues.size() > 20);

    appearance.setForcedScheme(Appearance::Scheme::Dark);
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.metaType() != QMetaType::fromType<QColor>()) {
            continue;
        }
        const QColor darkValue = p.read(&theme).value<QColor>();
        // A colour that changes must say so to QML bindings, and one that says so must change.
        if (p.notifySignal() == darkChanged) {
            QVERIFY2(darkValue != lightValues.value(p.name()), p.name());
        } else {
            QVERIFY2(p.isConstant(), p.name());
            QCOMPARE(darkValue, lightValues.value(p.name()));
        }
    }
}

QTEST_MAIN(tst_palette)
#include "tst_palette.moc"
