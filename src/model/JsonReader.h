#pragma once

#include "model/Expected.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

// Why a body could not be read, naming the key path and the type that was expected,
// e.g. "deployments[3].created: expected an integer, found a string".
struct DecodingError
{
    QString reason;

    [[nodiscard]] QString description() const { return reason; }
    bool operator==(const DecodingError&) const = default;
};

template <class T>
using Decoded = Expected<T, DecodingError>;

// QJsonValue keeps integers that fit in 64 bits exactly; a whole-valued double in range
// is accepted as well, anything else (fractions, overflow, other types) is not an integer.
std::optional<qint64> asInteger(const QJsonValue& value);

// Strict reader of one JSON object. The first failure is kept and every later read is
// a no-op, so a decoder reads field after field and checks once at the end.
class ObjectReader
{
public:
    ObjectReader(const QJsonObject& object, QString path, std::shared_ptr<std::optional<DecodingError>> sink);

    // Parses a whole body that must be a JSON object.
    static Decoded<QJsonObject> parseObject(const QByteArray& body);

    QString requiredString(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    qint64 requiredInteger(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    [[nodiscard]] QJsonValue raw(QLatin1StringView key) const { return m_object.value(key); }

    // Decodes a nested object with decode(ObjectReader&) -> T.
    template <class F>
    auto optionalObject(QLatin1StringView key, F decode) -> std::optional<decltype(decode(*this))>;
    template <class F>
    auto requiredObject(QLatin1StringView key, F decode) -> decltype(decode(*this));
    // Decodes an array whose elements are objects; one bad element fails the whole array.
    template <class F>
    auto requiredArray(QLatin1StringView key, F decode) -> QList<decltype(decode(*this))>;
    template <class F>
    auto optionalArray(QLatin1StringView key, F decode) -> std::optional<QList<decltype(decode(*this))>>;

    [[nodiscard]] bool failed() const { return m_sink->has_value(); }
    [[nodiscard]] const DecodingError& error() const { return **m_sink; }
    void fail(QLatin1StringView key, const char* expected);

    template <class T>
    Decoded<T> finish(T value) const
    {
        if (failed())
            return unexpected(error());
        return value;
    }

private:
    enum class Presence { Value, Null, Missing };
    Presence presence(QLatin1StringView key, QJsonValue& out) const;
    [[nodiscard]] QString pathOf(QLatin1StringView key) const;
    void failWith(const QString& path, const char* expected, const QJsonValue* found);
    template <class F>
    auto decodeArray(QLatin1StringView key, const QJsonArray& array, F decode) -> QList<decltype(decode(*this))>;

    QJsonObject m_object;
    QString m_path;
    std::shared_ptr<std::optional<DecodingError>> m_sink;
};

template <class F>
auto ObjectReader::optionalObject(QLatin1StringView key, F decode) -> std::optional<decltype(decode(*this))>
{
    QJsonValue value;
    if (failed() || presence(key, value) != Presence::Value)
        return std::nullopt;
    if (!value.isObject()) {
        failWith(pathOf(key), "an object", &value);
        return std::nullopt;
    }
    ObjectReader nested(value.toObject(), pathOf(key), m_sink);
    auto result = decode(nested);
    if (failed())
        return std::nullopt;
    return result;
}

template <class F>
auto ObjectReader::requiredObject(QLatin1StringView key, F decode) -> decltype(decode(*this))
{
    QJsonValue value;
    if (failed())
        return {};
    if (presence(key, value) != Presence::Value || !value.isObject()) {
        failWith(pathOf(key), "an object", presence(key, value) == Presence::Missing ? nullptr : &value);
        return {};
    }
    ObjectReader nested(value.toObject(), pathOf(key), m_sink);
    return decode(nested);
}

template <class F>
auto ObjectReader::decodeArray(QLatin1StringView key, const QJsonArray& array, F decode)
    -> QList<decltype(decode(*this))>
{
    QList<decltype(decode(*this))> items;
    items.reserve(array.size());
    const QString base = pathOf(key);
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        const QString elementPath = base + u'[' + QString::number(i) + u']';
        if (!element.isObject()) {
            failWith(elementPath, "an object", &element);
            return {};
        }
        ObjectReader nested(element.toObject(), elementPath, m_sink);
        items.append(decode(nested));
        if (failed())
            return {};
    }
    return items;
}

template <class F>
auto ObjectReader::requiredArray(QLatin1StringView key, F decode) -> QList<decltype(decode(*this))>
{
    QJsonValue value;
    if (failed())
        return {};
    const Presence p = presence(key, value);
    if (p != Presence::Value || !value.isArray()) {
        failWith(pathOf(key), "an array", p == Presence::Missing ? nullptr : &value);
        return {};
    }
    return decodeArray(key, value.toArray(), decode);
}

template <class F>
auto ObjectReader::optionalArray(QLatin1StringView key, F decode)
    -> std::optional<QList<decltype(decode(*this))>>
{
    QJsonValue value;
    if (failed() || presence(key, value) != Presence::Value)
        return std::nullopt;
    if (!value.isArray()) {
        failWith(pathOf(key), "an array", &value);
        return std::nullopt;
    }
    auto items = decodeArray(key, value.toArray(), decode);
    if (failed())
        return std::nullopt;
    return items;
}

// The body with every ill-formed UTF-8 sequence replaced by U+FFFD, so that one bad byte in a
// string costs that one character rather than the whole body (the JSON reader refuses such a
// body outright). A valid body, the usual case, is returned as it is without a copy.
QByteArray repairedUtf8(QByteArray body);

// Keeps the first maxItems elements of the array under key, when it holds more; true when it cut.
bool cutArray(QJsonObject& object, QLatin1StringView key, qsizetype maxItems);

// Runs decode(ObjectReader&) -> T over a JSON object.
template <class F>
auto decodeObject(const QJsonObject& object, F decode) -> Decoded<decltype(decode(std::declval<ObjectReader&>()))>
{
    ObjectReader reader(object, QString(), std::make_shared<std::optional<DecodingError>>());
    auto value = decode(reader);
    return reader.finish(std::move(value));
}

// Runs decode(ObjectReader&) -> T over a whole body.
template <class F>
auto decodeBody(const QByteArray& body, F decode) -> Decoded<decltype(decode(std::declval<ObjectReader&>()))>
{
    auto object = ObjectReader::parseObject(body);
    if (!object)
        return unexpected(object.error());
    return decodeObject(*object, decode);
}

} // namespace quorvane
