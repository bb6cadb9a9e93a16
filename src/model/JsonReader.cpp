#include "model/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUtf8StringView>

// l10n: no text in this file is translated: where a body failed to decode is a detail for a bug
// report, shown after a translated "Failed to decode response:".

namespace quorvane {

namespace {

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

} // namespace

std::optional<qint64> asInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const qint64 first = value.toInteger(0);
    if (first == 0 && value.toInteger(1) == 1)
        return std::nullopt;
    return first;
}

QByteArray repairedUtf8(QByteArray body)
{
    if (QUtf8StringView(body).isValidUtf8())
        return body;
    // One U+FFFD for each maximal ill-formed subsequence, as the Unicode standard recommends and
    // the WHATWG decoder does: a lone bad byte is one replacement, so is a cut-off sequence.
    static const QByteArray replacement("\xEF\xBF\xBD");
    const auto* in = reinterpret_cast<const unsigned char*>(body.constData());
    const qsizetype n = body.size();
    QByteArray out;
    out.reserve(n + 16);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out.append(char(b));
            ++i;
            continue;
        }
        int needed = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            needed = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            needed = 2;
            lower = b == 0xE0 ? 0xA0 : 0x80;
            upper = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            needed = 3;
            lower = b == 0xF0 ? 0x90 : 0x80;
            upper = b == 0xF4 ? 0x8F : 0xBF;
        }
        qsizetype k = 1;
        while (needed > 0 && k <= needed && i + k < n) {
            const unsigned char c = in[i + k];
            if (c < lower || c > upper)
                break;
            lower = 0x80;
            upper = 0xBF;
            ++k;
        }
        if (needed > 0 && k == needed + 1)
            out.append(body.constData() + i, k);
        else
            out.append(replacement);
        i += k;
    }
    return out;
}

bool cutArray(QJsonObject& object, QLatin1StringView key, qsizetype maxItems)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->isArray())
        return false;
    const QJsonArray array = it->toArray();
    if (array.size() <= maxItems)
        return false;
    QJsonArray kept;
    for (qsizetype i = 0; i < maxItems; ++i)
        kept.append(array.at(i));
    *it = kept;
    return true;
}

ObjectReader::ObjectReader(const QJsonObject& object, QString path,
                           std::shared_ptr<std::optional<DecodingError>> sink)
    : m_object(object), m_path(std::move(path)), m_sink(std::move(sink))
{
}

Decoded<QJsonObject> ObjectReader::parseObject(const QByteArray& body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return unexpected(DecodingError{QStringLiteral("the body is not valid JSON (%1 at offset %2)")
                                            .arg(parseError.errorString())
                                            .arg(parseError.offset)});
    }
    if (!document.isObject())
        return unexpected(DecodingError{QStringLiteral("expected a JSON object at the top level")});
    return document.object();
}

ObjectReader::Presence ObjectReader::presence(QLatin1StringView key, QJsonValue& out) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        return Presence::Missing;
    out = it.value();
    return out.isNull() ? Presence::Null : Presence::Value;
}

QString ObjectReader::pathOf(QLatin1StringView key) const
{
    return m_path.isEmpty() ? QString(key) : m_path + u'.' + key;
}

void ObjectReader::failWith(const QString& path, const char* expected, const QJsonValue* found)
{
    if (failed())
        return;
    const QString what = found ? QStringLiteral("found ") + typeName(*found) : QStringLiteral("key is missing");
    *m_sink = DecodingError{path + QStringLiteral(": expected ") + QLatin1String(expected) + QStringLiteral(", ") +
                            what};
}

void ObjectReader::fail(QLatin1StringView key, const char* expected)
{
    QJsonValue value;
    const bool missing = presence(key, value) == Presence::Missing;
    failWith(pathOf(key), expected, missing ? nullptr : &value);
}

QString ObjectReader::requiredString(QLatin1StringView key)
{
    QJsonValue value;
    if (failed())
        return {};
    const Presence p = presence(key, value);
    if (p != Presence::Value || !value.isString()) {
        failWith(pathOf(key), "a string", p == Presence::Missing ? nullptr : &value);
        return {};
    }
    return value.toString();
}

std::optional<QString> ObjectReader::optionalString(QLatin1StringView key)
{
    QJsonValue value;
    if (failed() || presence(key, value) != Presence::Value)
        return std::nullopt;
    if (!value.isString()) {
        failWith(pathOf(key), "a string", &value);
        return std::nullopt;
    }
    return value.toString();
}

qint64 ObjectReader::requiredInteger(QLatin1StringView key)
{
    QJsonValue value;
    if (failed())
        return 0;
    const Presence p = presence(key, value);
    const auto integer = p == Presence::Value ? asInteger(value) : std::nullopt;
    if (!integer) {
        failWith(pathOf(key), "an integer", p == Presence::Missing ? nullptr : &value);
        return 0;
    }
    return *integer;
}

std::optional<qint64> ObjectReader::optionalInteger(QLatin1StringView key)
{
    QJsonValue value;
    if (failed() || presence(key, value) != Presence::Value)
        return std::nullopt;
    const auto integer = asInteger(value);
    if (!integer)
        failWith(pathOf(key), "an integer", &value);
    return integer;
}

std::optional<bool> ObjectReader::optionalBoolean(QLatin1StringView key)
{
    QJsonValue value;
    if (failed() || presence(key, value) != Presence::Value)
        return std::nullopt;
    if (!value.isBool()) {
        failWith(pathOf(key), "a boolean", &value);
        return std::nullopt;
    }
    return value.toBool();
}

} // namespace quorvane
