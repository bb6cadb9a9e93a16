#include "shell/StatusLine.h"

#include "model/DeploymentState.h"
#include "model/DisplayText.h"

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
        return stateInfo(*state).statusWord;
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
        return u"just now"_s;
    }
    if (seconds < 3600) {
        return u"%1 min ago"_s.arg(seconds / 60);
    }
    if (seconds < 86400) {
        return u"%1 h ago"_s.arg(seconds / 3600);
    }
    return u"%1 d ago"_s.arg(seconds / 86400);
}

QJsonObject statusFields(const QVariantMap& state, qint64 now)
{
    QString text;
    QString tooltip;
    QString cls;
    const QString name = oneLine(state.value(u"name"_s).toString(), maxNameChars);
    if (state.value(u"waitingForKeyring"_s).toBool() && !state.value(u"signedIn"_s).toBool()) {
        cls = u"waiting"_s;
        text = u"Waiting for the keyring"_s;
        tooltip = u"Quorvane: waiting for the keyring..."_s;
    } else if (!state.value(u"signedIn"_s).toBool()) {
        cls = u"signed-out"_s;
        text = u"Signed out"_s;
        tooltip = u"Quorvane: not signed in"_s;
    } else {
        const QString icon = state.value(u"icon"_s).toString();
        cls = (icon == u"building" || icon == u"error") ? icon : u"normal"_s;
        const QString error = errorText(state.value(u"error"_s).toString());
        if (name.isEmpty() && state.value(u"loading"_s).toBool()) {
            text = u"Loading deployments"_s;
            tooltip = u"Quorvane: loading deployments"_s;
        } else if (name.isEmpty() && !error.isEmpty()) {
            text = u"Couldn't load deployments"_s;
            tooltip = u"Quorvane: "_s + error;
        } else if (name.isEmpty()) {
            text = u"No deployments"_s;
            tooltip = u"Quorvane: no deployments yet"_s;
        } else {
            const QString word = stateWord(oneLine(state.value(u"state"_s).toString(), 16));
            text = u"%1: %2"_s.arg(name, word);
            tooltip = u"%1: %2, %3"_s.arg(name, word, ageText(state.value(u"created"_s).toLongLong(), now));
        }
    }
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
