#include "components/Appearance.h"
#include "components/Palette.h"
#include "components/Theme.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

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
    void pairsStandOut_data();
    void pairsStandOut();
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
    QTest::newRow("errorRed") << "errorRed"_ba << QColor(0xD50020) << QColor(0xFF5E63);
    QTest::newRow("neutralDot") << "neutralDot"_ba << QColor(0x8C8C8C) << QColor(0x666666);
    QTest::newRow("blueBadgeFill") << "blueBadgeFill"_ba << QColor(0xDFEDFC) << QColor(0x002552);
    QTest::newRow("buildingAmber") << "buildingAmber"_ba << QColor(0xC27C09) << QColor(0xF5A623);
    QTest::newRow("tertiaryText") << "tertiaryText"_ba << QColor(0x6E6E6E) << QColor(0x8F8F8F);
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

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour of the theme by property name, or "white".
QColor themeColor(const quorvane::Theme& theme, const QByteArray& name)
{
    if (name == "white") {
        return Qt::white;
    }
    const QVariant value = theme.property(name.constData());
    [&] { QVERIFY2(value.isValid(), name.constData()); }();
    return value.value<QColor>();
}

} // namespace

// The pairs the interface draws, in both appearances: a control or its edge at least 3 : 1 against
// what surrounds it, a label at least 4.5 : 1 against its fill. A fill drawn at an opacity is
// measured over the page.
void tst_palette::pairsStandOut_data()
{
    QTest::addColumn<QByteArray>("foreground");
    QTest::addColumn<QByteArray>("background");
    QTest::addColumn<double>("fillOpacity");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<bool>("dark");

    struct Pair
    {
        const char* name;
        QByteArray foreground;
        QByteArray background;
        double fillOpacity;
        double minimum;
    };
    const Pair pairs[] = {
        // Controls and their edges.
        {"switch off, on a card", "switchTrackOff", "subtleFill", 1, 3},
        {"switch on, on a card", "actionBlue", "subtleFill", 1, 3},
        {"knob on a switch that is off", "white", "switchTrackOff", 1, 3},
        {"knob on a switch that is on", "white", "actionBlue", 1, 3},
        {"spinner dots on the page", "spinnerDot", "pageBackground", 1, 3},
        {"focus ring on the page", "focusRing", "pageBackground", 1, 3},
        {"focus ring on a card or a highlighted row", "focusRing", "subtleFill", 1, 3},
        {"menu line on a dark menu", "menuLine", "subtleFill", 1, 3},
        {"focus ring of a switch that is on, on its track", "primaryText", "actionBlue", 1, 3},
        {"edge of a control or card on the page", "border", "pageBackground", 1, 3},
        {"building dot on the page", "buildingAmber", "pageBackground", 1, 3},
        {"building dot on a hovered row", "buildingAmber", "subtleFill", 1, 3},
        {"queued or canceled dot on the page", "neutralDot", "pageBackground", 1, 3},
        {"queued or canceled dot on a hovered row", "neutralDot", "subtleFill", 1, 3},
        {"ready dot on the page", "successGreen", "pageBackground", 1, 3},
        {"ready dot on a hovered row", "successGreen", "subtleFill", 1, 3},
        {"failed dot on a hovered row", "failedDot", "subtleFill", 1, 3},
        // Labels on their fills.
        {"label of a destructive button", "errorButtonLabel", "errorRed", 1, 4.5},
        {"label of a primary button", "pageBackground", "primaryText", 1, 4.5},
        {"label of a secondary button", "primaryText", "subtleFill", 1, 4.5},
        {"label of the quit button", "secondaryText", "subtleFill", 1, 4.5},
        {"label of sign-out and cancel", "errorRed", "errorRed", 0.1, 4.5},
        {"label of a disabled Connect", "pageBackground", "tertiaryText", 1, 4.5},
        {"tertiary text on the page", "tertiaryText", "pageBackground", 1, 4.5},
        {"tertiary text on a card, a chip or a hovered row", "tertiaryText", "subtleFill", 1, 4.5},
        {"error text on the page", "errorRed", "pageBackground", 1, 4.5},
        {"Visit row action", "white", "actionBlue", 1, 4.5},
        {"Deployment row action", "white", "deploymentAction", 1, 4.5},
        {"Logs row action", "white", "logsAction", 1, 4.5},
        {"green badge", "greenBadgeText", "greenBadgeFill", 1, 4.5},
        {"blue badge", "accentBlue", "blueBadgeFill", 1, 4.5},
    };
    for (const Pair& pair : pairs) {
        for (const bool dark : {false, true}) {
            // The menu's fill is the desktop's own in the light appearance.
            if (!dark && pair.foreground == "menuLine") {
                continue;
            }
            QTest::addRow("%s, %s", pair.name, dark ? "dark" : "light")
                << pair.foreground << pair.background << pair.fillOpacity << pair.minimum << dark;
        }
    }
}

void tst_palette::pairsStandOut()
{
    QFETCH(QByteArray, foreground);
    QFETCH(QByteArray, background);
    QFETCH(double, fillOpacity);
    QFETCH(double, minimum);
    QFETCH(bool, dark);

    Appearance appearance(std::nullopt);
    appearance.setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    quorvane::Theme theme(appearance);
    const QColor fg = themeColor(theme, foreground);
    QColor bg = themeColor(theme, background);
    if (fillOpacity < 1) {
        const QColor page = theme.pageBackground();
        bg = QColor::fromRgbF(float(bg.redF() * fillOpacity + page.redF() * (1 - fillOpacity)),
                              float(bg.greenF() * fillOpacity + page.greenF() * (1 - fillOpacity)),
                              float(bg.blueF() * fillOpacity + page.blueF() * (1 - fillOpacity)));
    }
    const double ratio = contrast(fg, bg);
    QVERIFY2(ratio >= minimum, qPrintable(u"%1 on %2: %3 : 1"_s.arg(fg.name(), bg.name()).arg(ratio, 0, 'f', 2)));
}

QTEST_MAIN(tst_palette)
#include "tst_palette.moc"
