#include "model/BuildEvent.h"

#include "model/DisplayText.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

struct Fields
{
    std::optional<QString> text;
    std::optional<QString> id;
    std::optional<QString> serial;
    std::optional<qint64> date;
    std::optional<qint64> created;
    std::optional<QString> readyState;
    std::optional<QString> level;
};

// The keys that the wrapped form keeps in its payload and the flat form beside the type.
Fields readFields(ObjectReader& reader)
{
    Fields f;
    f.text = reader.optionalString("text"_L1);
    f.id = reader.optionalString("id"_L1);
    f.serial = reader.optionalString("serial"_L1);
    f.date = reader.optionalInteger("date"_L1);
    f.created = reader.optionalInteger("created"_L1);
    f.level = reader.optionalString("level"_L1);
    f.readyState = reader
                       .optionalObject("info"_L1,
                                       [](ObjectReader& info) { return info.optionalString("readyState"_L1); })
                       .value_or(std::nullopt);
    return f;
}

BuildEvent decodeEvent(ObjectReader& reader)
{
    BuildEvent event;
    event.type = reader.requiredString("type"_L1);
    const Fields outer = readFields(reader);
    const std::optional<Fields> payload = reader.optionalObject("payload"_L1, readFields);
    const Fields& f = payload ? *payload : outer;
    event.text = f.text.value_or(QString());
    event.id = f.id.value_or(QString());
    event.serial = f.serial.value_or(QString());
    event.readyState = f.readyState.value_or(QString());
    // The flat form has it beside the type; taken from the payload too, should it move there.
    event.level = outer.level ? *outer.level : f.level.value_or(QString());
    const std::optional<qint64> created = outer.created ? outer.created : f.date ? f.date : f.created;
    if (!created && !reader.failed())
        reader.fail("created"_L1, "an integer");
    event.created = created.value_or(0);
    return event;
}

// Where the service gave no level, a stderr line that opens as the tools write their warnings
// ("npm warn", "warn", "Warning:", a warning sign) is one: much of what builds put on stderr is.
bool readsAsWarning(QStringView line)
{
    line = line.trimmed();
    if (line.startsWith(u'\u26a0'))
        return true;
    if (line.startsWith(u"npm "_s, Qt::CaseInsensitive))
        line = line.sliced(4);
    for (const QLatin1StringView word : {"warning"_L1, "warn"_L1}) {
        if (line.startsWith(word, Qt::CaseInsensitive))
            return line.size() == word.size() || !line.at(word.size()).isLetterOrNumber();
    }
    return false;
}

bool isLineBreakAt(QStringView text, qsizetype i)
{
    return text.at(i) == u'\n';
}

} // namespace

Decoded<QList<BuildEvent>> BuildEvent::listFromJson(QByteArray body, qsizetype maxItems)
{
    // Null, for no events yet; the JSON reader takes only an array or an object at the top.
    if (body.trimmed() == "null")
        return QList<BuildEvent>();
    body = repairedUtf8(std::move(body));
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    body = QByteArray();
    if (error.error != QJsonParseError::NoError)
        return unexpected(DecodingError{u"the body is not JSON: "_s + error.errorString()});
    if (!doc.isArray())
        return unexpected(DecodingError{u"expected an array of events, found an object"_s});
    QJsonArray array = doc.array();
    doc = QJsonDocument();
    while (array.size() > maxItems)
        array.removeLast();
    QList<BuildEvent> events;
    events.reserve(array.size());
    auto sink = std::make_shared<std::optional<DecodingError>>();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (element.isNull())
            continue;
        const QString path = u'[' + QString::number(i) + u']';
        if (!element.isObject())
            return unexpected(DecodingError{path + u": expected an object"_s});
        ObjectReader reader(element.toObject(), path, sink);
        BuildEvent event = decodeEvent(reader);
        if (reader.failed())
            return unexpected(reader.error());
        events.append(std::move(event));
    }
    return events;
}

namespace buildlog {

std::optional<BuildLogLineKind> kindOf(const BuildEvent& event)
{
    const QString& t = event.type;
    if (t == "command"_L1)
        return BuildLogLineKind::Command;
    if (t == "exit"_L1 || t == "fatal"_L1)
        return BuildLogLineKind::Error;
    if (t == "stdout"_L1 || t == "stderr"_L1) {
        if (event.level == "error"_L1)
            return BuildLogLineKind::Error;
        if (event.level == "warning"_L1)
            return BuildLogLineKind::Warning;
        return t == "stdout"_L1 ? BuildLogLineKind::Output : BuildLogLineKind::Error;
    }
    // Separators between builds and state changes: shown when they say something.
    if ((t == "delimiter"_L1 || t == "deployment-state"_L1) && !event.text.isEmpty())
        return BuildLogLineKind::Note;
    return std::nullopt;
}

QString plainText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0x1b || c == 0x9b) {
            // CSI: ESC [ (or the one-byte form), parameters and intermediates, one final byte.
            qsizetype j = i + 1;
            if (c == 0x9b || (j < n && text.at(j) == u'[')) {
                if (c == 0x1b)
                    ++j;
                while (j < n && text.at(j).unicode() >= 0x20 && text.at(j).unicode() <= 0x3f)
                    ++j;
                // j is the final byte (or past the end of a cut-off sequence).
                i = std::min(j, n - 1);
                continue;
            }
            // OSC, DCS, SOS, PM, APC: a string up to BEL or ESC backslash.
            if (j < n && (text.at(j) == u']' || text.at(j) == u'P' || text.at(j) == u'X' ||
                          text.at(j) == u'^' || text.at(j) == u'_')) {
                ++j;
                while (j < n && text.at(j) != u'\a' && !(text.at(j) == u'\x1b' && j + 1 < n && text.at(j + 1) == u'\\'))
                    ++j;
                if (j < n && text.at(j) == u'\x1b')
                    ++j;
                i = std::min(j, n - 1);
                continue;
            }
            // Character set selection takes one more character; anything else is ESC and one.
            if (j < n && (text.at(j) == u'(' || text.at(j) == u')' || text.at(j) == u'#'))
                ++j;
            i = std::min(j, n - 1);
            continue;
        }
        // The bidirectional controls too: one left open would reorder the rest of the line.
        if (c == u'\t' || (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && !displaytext::isBidiControl(c)))
            out.append(QChar(c));
    }
    return out;
}

QList<BuildLogLine> linesOf(const BuildEvent& event)
{
    QList<BuildLogLine> lines;
    const std::optional<BuildLogLineKind> kind = kindOf(event);
    if (!kind)
        return lines;
    const QStringView text(event.text);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n) {
        qsizetype end = start;
        while (end < n && !isLineBreakAt(text, end))
            ++end;
        // A final line break ends the last line; it does not open another.
        if (end == n && start == n && start > 0)
            break;
        QStringView piece = text.sliced(start, end - start);
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        if (const qsizetype cr = piece.lastIndexOf(u'\r'); cr >= 0)
            piece = piece.sliced(cr + 1);
        QString plain = plainText(piece);
        BuildLogLineKind lineKind = *kind;
        if (lineKind == BuildLogLineKind::Error && event.type == "stderr"_L1 && event.level.isEmpty() &&
            readsAsWarning(plain))
            lineKind = BuildLogLineKind::Warning;
        lines.append({std::move(plain), lineKind});
        start = end + 1;
    }
    return lines;
}

} // namespace buildlog

} // namespace quorvane
