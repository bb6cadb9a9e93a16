#pragma once

#include "model/Expected.h"
#include "model/JsonReader.h"

#include <QNetworkReply>
#include <QString>

#include <optional>
#include <variant>

namespace quorvane {

// When the service asks to be asked again: from Retry-After (seconds or a date) and X-RateLimit-Reset.
struct RetryHint
{
    std::optional<qint64> afterSeconds; // Retry-After as a number of seconds
    std::optional<qint64> atMs;         // Retry-After as a date, else X-RateLimit-Reset; ms since the epoch

    [[nodiscard]] bool isEmpty() const { return !afterSeconds && !atMs; }
    bool operator==(const RetryHint&) const = default;
};

// The error enumeration of the service client; errorDescription() is the text users see.
class APIError
{
public:
    enum class Kind
    {
        HttpError,
        DecodingError,
        NetworkError,
        InvalidURL,
        NoToken,
        InvalidToken,
        InvalidResponse,
        ResponseTooLarge
    };

    static APIError httpError(int statusCode, std::optional<QString> message);
    static APIError decodingError(DecodingError underlying);
    static APIError networkError(QString underlyingDescription);
    static APIError invalidURL() { return APIError(Kind::InvalidURL); }
    static APIError noToken() { return APIError(Kind::NoToken); }
    static APIError invalidToken() { return APIError(Kind::InvalidToken); }
    static APIError invalidResponse() { return APIError(Kind::InvalidResponse); }
    // The answer passed the most this route's answers may hold; reading stopped there.
    static APIError responseTooLarge(qint64 limitBytes);
    // The error a non-2xx response stands for, read from the service's error envelope.
    static APIError forResponse(int statusCode, const QByteArray& body);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // HTTP status of an httpError, 0 otherwise.
    [[nodiscard]] int statusCode() const { return m_statusCode; }
    // The service's message of an httpError, when it sent one.
    [[nodiscard]] const std::optional<QString>& message() const { return m_message; }
    // What the answer said about asking again; empty when it said nothing.
    [[nodiscard]] const RetryHint& retryHint() const { return m_retry; }
    [[nodiscard]] APIError withRetryHint(RetryHint hint) const
    {
        APIError copy = *this;
        copy.m_retry = hint;
        return copy;
    }
    // The bound a responseTooLarge passed, in bytes; 0 otherwise.
    [[nodiscard]] qint64 limitBytes() const { return m_limitBytes; }
    // The reason of a decodingError.
    [[nodiscard]] const std::optional<DecodingError>& decodingFailure() const { return m_decoding; }

    [[nodiscard]] QString errorDescription() const;

    bool operator==(const APIError&) const = default;

private:
    explicit APIError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_statusCode = 0;
    qint64 m_limitBytes = 0;
    std::optional<QString> m_message;
    std::optional<DecodingError> m_decoding;
    RetryHint m_retry;
};

// A failed exchange (no connection, time-out, dropped connection, refused redirect),
// passed through as the network layer describes it rather than as an APIError.
struct TransportError
{
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString message;

    [[nodiscard]] QString description() const { return message; }
    bool operator==(const TransportError&) const = default;
};

// Whatever a request can fail with.
class ClientError
{
public:
    ClientError(APIError error) : m_error(std::move(error)) {}
    ClientError(TransportError error) : m_error(std::move(error)) {}

    [[nodiscard]] const APIError* apiError() const { return std::get_if<APIError>(&m_error); }
    [[nodiscard]] const TransportError* transportError() const { return std::get_if<TransportError>(&m_error); }

    // The user-visible message.
    [[nodiscard]] QString description() const;
    [[nodiscard]] bool is(APIError::Kind kind) const { return apiError() && apiError()->kind() == kind; }
    [[nodiscard]] bool isHttpStatus(int status) const
    {
        return is(APIError::Kind::HttpError) && apiError()->statusCode() == status;
    }
    // A 429, or a 503 that says when to come back: the service asks to be left alone for a while.
    [[nodiscard]] bool asksToWait() const
    {
        return isHttpStatus(429) || (isHttpStatus(503) && !apiError()->retryHint().isEmpty());
    }

    bool operator==(const ClientError&) const = default;

private:
    std::variant<APIError, TransportError> m_error;
};

template <class T>
using ApiResult = Expected<T, ClientError>;

} // namespace quorvane
