#pragma once

#include "components/Palette.h"
#include "model/Deployment.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

class Appearance;

// Every colour, the icon glyphs and the state names of the interface, for QML.
//
// Each colour is a property that changes with the appearance, so a binding to it follows a
// light/dark switch at once; scheme-selected pairs and adaptive colours resolve alike here.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The appearance is dark.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

    // Scheme-selected pairs.
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor subtleFill READ subtleFill NOTIFY darkChanged)
    Q_PROPERTY(QColor pressedFill READ pressedFill NOTIFY darkChanged)
    Q_PROPERTY(QColor border READ border NOTIFY darkChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY darkChanged)

    // Fixed colours.
    Q_PROPERTY(QColor deploymentAction READ deploymentAction CONSTANT)
    Q_PROPERTY(QColor logsAction READ logsAction CONSTANT)

    // Darker in the light appearance than in the dark one, so that they read on white and on the
    // subtle fill (see tertiaryText() below).
    Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor buildingAmber READ buildingAmber NOTIFY darkChanged)

    // The shared adaptive colours.
    Q_PROPERTY(QColor actionBlue READ actionBlue NOTIFY darkChanged)
    Q_PROPERTY(QColor accentBlue READ accentBlue NOTIFY darkChanged)
    Q_PROPERTY(QColor successGreen READ successGreen NOTIFY darkChanged)
    Q_PROPERTY(QColor errorRed READ errorRed NOTIFY darkChanged)
    Q_PROPERTY(QColor warningAmber READ warningAmber NOTIFY darkChanged)

    // Adaptive pairs of the status dots and badges.
    Q_PROPERTY(QColor neutralDot READ neutralDot NOTIFY darkChanged)
    Q_PROPERTY(QColor failedDot READ failedDot NOTIFY darkChanged)
    Q_PROPERTY(QColor greenBadgeText READ greenBadgeText NOTIFY darkChanged)
    Q_PROPERTY(QColor greenBadgeFill READ greenBadgeFill NOTIFY darkChanged)
    Q_PROPERTY(QColor blueBadgeFill READ blueBadgeFill NOTIFY darkChanged)

    // Colours chosen for contrast (see Palette.h).
    Q_PROPERTY(QColor switchTrackOff READ switchTrackOff NOTIFY darkChanged)
    Q_PROPERTY(QColor menuLine READ menuLine NOTIFY darkChanged)
    Q_PROPERTY(QColor errorButtonLabel READ errorButtonLabel NOTIFY darkChanged)
    Q_PROPERTY(QColor spinnerDot READ spinnerDot CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY darkChanged)

    // The family of the icon font that symbol() glyphs are drawn with.
    Q_PROPERTY(QString iconFont READ iconFont CONSTANT)

public:
    explicit Theme(Appearance& appearance, QObject* parent = nullptr);

    // The one instance over the shared appearance; C++ keeps ownership.
    static Theme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    static Theme& shared();

    [[nodiscard]] bool dark() const;

    // Where a colour below differs from the design's, the design's stood below 4.5 : 1 (a text) or
    // 3 : 1 (an edge, a dot, an icon) against what it is drawn on; it is the nearest colour of the
    // same hue that reaches it, darker in the light appearance, lighter in the dark one.
    [[nodiscard]] QColor pageBackground() const { return pair(u"FFFFFF", u"0A0A0A"); }
    [[nodiscard]] QColor primaryText() const { return pair(u"171717", u"EDEDED"); }
    [[nodiscard]] QColor secondaryText() const { return pair(u"4D4D4D", u"A1A1A1"); }
    [[nodiscard]] QColor subtleFill() const { return pair(u"F2F2F2", u"1A1A1A"); }
    [[nodiscard]] QColor pressedFill() const { return pair(u"EBEBEB", u"1F1F1F"); }
    [[nodiscard]] QColor border() const { return pair(u"949494", u"5D5D5D"); }
    [[nodiscard]] QColor divider() const { return pair(u"E0E0E0", u"383838"); }

    [[nodiscard]] static QColor deploymentAction() { return colorFromHex(u"555555"); }
    [[nodiscard]] static QColor logsAction() { return colorFromHex(u"6E56CF"); }
    // 8F8F8F in both appearances was 2.89 : 1 on the subtle fill.
    [[nodiscard]] QColor tertiaryText() const { return adaptive(u"6E6E6E", u"8F8F8F"); }
    [[nodiscard]] QColor buildingAmber() const { return stateColor(StateColor::Building, dark()); }

    [[nodiscard]] QColor actionBlue() const { return quorvane::actionBlue().resolved(dark()); }
    [[nodiscard]] QColor accentBlue() const { return quorvane::accentBlue().resolved(dark()); }
    [[nodiscard]] QColor successGreen() const { return quorvane::successGreen().resolved(dark()); }
    [[nodiscard]] QColor errorRed() const { return quorvane::errorRed().resolved(dark()); }
    [[nodiscard]] QColor warningAmber() const { return quorvane::warningAmber().resolved(dark()); }

    [[nodiscard]] QColor neutralDot() const { return stateColor(StateColor::Neutral, dark()); }
    [[nodiscard]] QColor failedDot() const { return stateColor(StateColor::Failed, dark()); }
    [[nodiscard]] QColor greenBadgeText() const { return adaptive(u"0F7A31", u"00CA52"); }
    [[nodiscard]] QColor greenBadgeFill() const { return adaptive(u"D7F5D9", u"003011"); }
    [[nodiscard]] QColor blueBadgeFill() const { return adaptive(u"DFEDFC", u"002552"); }

    [[nodiscard]] QColor switchTrackOff() const { return quorvane::switchTrackOff().resolved(dark()); }
    [[nodiscard]] QColor menuLine() const { return quorvane::menuLine().resolved(dark()); }
    [[nodiscard]] QColor errorButtonLabel() const { return quorvane::errorButtonLabel().resolved(dark()); }
    [[nodiscard]] static QColor spinnerDot() { return quorvane::spinnerDot(); }
    [[nodiscard]] QColor focusRing() const { return quorvane::focusRing().resolved(dark()); }

    [[nodiscard]] QString iconFont() const { return m_iconFont; }

    // The glyph that stands for a symbol name such as "arrow.clockwise"; empty for an unknown name.
    Q_INVOKABLE [[nodiscard]] static QString symbol(const QString& name);
    // Every name symbol() knows, sorted.
    Q_INVOKABLE [[nodiscard]] static QStringList symbolNames();
    // The display name of a deployment state given as the service's raw text, e.g. "Ready".
    Q_INVOKABLE [[nodiscard]] static QString stateTitle(const QString& rawState);
    // A state's dot colour in the given appearance (any unknown text takes the neutral grey);
    // the appearance is an argument so that a binding follows a switch.
    Q_INVOKABLE [[nodiscard]] static QColor stateColor(const QString& rawState, bool dark);
    [[nodiscard]] static QColor stateColor(StateColor role, bool dark);
    // The state is on its way, and its dot pulses.
    Q_INVOKABLE [[nodiscard]] static bool statePulses(const QString& rawState);
    // A row in this state shows its running build time.
    Q_INVOKABLE [[nodiscard]] static bool stateInProgress(const QString& rawState);
    // Colours of any hex text, for the rare view that quotes one directly.
    Q_INVOKABLE [[nodiscard]] static QColor hex(const QString& text) { return colorFromHex(text); }

Q_SIGNALS:
    void darkChanged();

private:
    [[nodiscard]] QColor pair(QStringView light, QStringView dark) const
    {
        return colorFromHex(this->dark() ? dark : light);
    }
    [[nodiscard]] QColor adaptive(QStringView light, QStringView dark) const
    {
        return adaptiveColor(light, dark).resolved(this->dark());
    }

    Appearance& m_appearance;
    QString m_iconFont;
};

} // namespace quorvane
