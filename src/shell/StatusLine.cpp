#include "shell/StatusLine.h"

#include "model/DeploymentState.h"
#include "model/DisplayText.h"

#include <QCoreApplication>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// A bar has room for a few words: a name longer than this is cut with an ellipsis.
constexpr qsizetype maxNameChars = 64;

// A deployment's name comes from the service: keep the line one short line whatever it holds.
QString oneLine(const QString& text, qsizetype maxChars)
{
    return displaytext::bounded(displaytext::oneLine(text), maxChars);
}

// "BUILDING" -> "Building". The text comes from another instance over the bus, which may be of a
// version that knows a state this one does not: that is worded from its raw text.
QString stateWord(const QString& raw)
{
    if (const auto state = deploymentStateFromRaw(raw)) {
        return statusWord(*state);
    }
    if (raw.isEmpty()) {
        return raw;
    }
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

// A failure's text comes from the service too: one line, and short enough for a bar's tooltip.
QString errorText(const QString& raw)
{
    constexpr qsizetype longest = 200;
    return oneLine(raw, longest);
}

} // namespace

QString ageText(qint64 created, qint64 now)
{
    const qint64 seconds = qMax<qint64>(0, (now - created) / 1000);
    if (seconds < 60) {
        return QCoreApplication::translate("StatusLine", "just now");
    }
    // The counts are computed first: lupdate's parser hangs on an expression in the count argument.
    if (seconds < 3600) {
        const int minutes = int(seconds / 60);
        //: How long ago the newest deployment was created, abbreviated for a tooltip.
        return QCoreApplication::translate("StatusLine", "%n min ago", nullptr, minutes);
    }
    if (seconds < 86400) {
        const int hours = int(seconds / 3600);
        return QCoreApplication::translate("StatusLine", "%n h ago", nullptr, hours);
    }
    const int days = int(seconds / 86400);
    return QCoreApplication::translate("StatusLine", "%n d ago", nullptr, days);
}

QJsonObject statusFields(const QVariantMap& state, qint64 now)
{
    QString text;
    QString tooltip;
    QString cls;
    const QString name = oneLine(state.value(u"name"_s).toString(), maxNameChars);
    if (state.value(u"waitingForKeyring"_s).toBool() && !state.value(u"signedIn"_s).toBool()) {
        cls = u"waiting"_s;
        text = QCoreApplication::translate("StatusLine", "Waiting for the keyring");
        tooltip = QCoreApplication::translate("StatusLine", "Quorvane: waiting for the keyring...");
    } else if (!state.value(u"signedIn"_s).toBool()) {
        cls = u"signed-out"_s;
        text = QCoreApplication::translate("StatusLine", "Signed out");
        tooltip = QCoreApplication::translate("StatusLine", "Quorvane: not signed in");
    } else {
        const QString icon = state.value(u"icon"_s).toString();
        cls = (icon == u"building" || icon == u"error") ? icon : u"normal"_s;
        const QString error = errorText(state.value(u"error"_s).toString());
        if (name.isEmpty() && state.value(u"loading"_s).toBool()) {
            text = QCoreApplication::translate("StatusLine", "Loading deployments");
            tooltip = QCoreApplication::translate("StatusLine", "Quorvane: loading deployments");
        } else if (name.isEmpty() && !error.isEmpty()) {
            text = QCoreApplication::translate("StatusLine", "Couldn't load deployments");
            //: %1 is the error message.
            tooltip = QCoreApplication::translate("StatusLine", "Quorvane: %1").arg(error);
        } else if (name.isEmpty()) {
            text = QCoreApplication::translate("StatusLine", "No deployments");
            tooltip = QCoreApplication::translate("StatusLine", "Quorvane: no deployments yet");
        } else {
            const QString word = stateWord(oneLine(state.value(u"state"_s).toString(), 16));
            //: %1 is the deployment's name, %2 its state.
            text = QCoreApplication::translate("StatusLine", "%1: %2").arg(name, word);
            //: %1 is the deployment's name, %2 its state, %3 its age ("5 min ago").
            tooltip = QCoreApplication::translate("StatusLine", "%1: %2, %3")
                          .arg(name, word, ageText(state.value(u"created"_s).toLongLong(), now));
        }
    }
    // The class is for the bar's style sheet and icon table: never translated.
    return {{u"text"_s, text}, {u"tooltip"_s, tooltip}, {u"class"_s, cls}, {u"alt"_s, cls}};
}

QByteArray statusLine(const QVariantMap& state, qint64 now, bool plainText)
{
    const QJsonObject fields = statusFields(state, now);
    if (plainText) {
        return fields.value(u"text"_s).toString().toUtf8();
    }
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

} // namespace quorvane
