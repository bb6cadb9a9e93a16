#include "api/APIError.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// "256 KB", "8 MB": the bounds are whole binary units.
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QString::number(bytes / (1024 * 1024)) + u" MB"_s;
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QString::number(bytes / 1024) + u" KB"_s;
    return QString::number(bytes) + u" bytes"_s;
}

} // namespace

APIError APIError::forResponse(int statusCode, const QByteArray& body)
{
    struct EnvelopeError
    {
        std::optional<QString> message;
        std::optional<bool> invalidToken;
    };
    // The envelope counts only when every field it has is of the right type; a body that
    // fails to read is simply no envelope.
    const auto envelope = decodeBody(body, [](ObjectReader& reader) {
        return reader.optionalObject("error"_L1, [](ObjectReader& error) {
            EnvelopeError e;
            e.message = error.optionalString("message"_L1);
            e.invalidToken = error.optionalBoolean("invalidToken"_L1);
            return e;
        });
    });

    if (statusCode == 401)
        return APIError::invalidToken();
    if (!envelope || !envelope->has_value())
        return APIError::httpError(statusCode, std::nullopt);
    const EnvelopeError& error = **envelope;
    // Only the service's own verdict on the token ends a session: a "missing token" answer (a
    // proxy that strips the header, say) is shown, and the stored token is kept.
    if (error.invalidToken.value_or(false))
        return APIError::invalidToken();
    return APIError::httpError(statusCode, error.message);
}

APIError APIError::httpError(int statusCode, std::optional<QString> message)
{
    APIError error(Kind::HttpError);
    error.m_statusCode = statusCode;
    error.m_message = std::move(message);
    return error;
}

APIError APIError::responseTooLarge(qint64 limitBytes)
{
    APIError error(Kind::ResponseTooLarge);
    error.m_limitBytes = limitBytes;
    return error;
}

APIError APIError::decodingError(DecodingError underlying)
{
    APIError error(Kind::DecodingError);
    error.m_decoding = std::move(underlying);
    return error;
}

APIError APIError::networkError(QString underlyingDescription)
{
    APIError error(Kind::NetworkError);
    error.m_message = std::move(underlyingDescription);
    return error;
}

QString APIError::errorDescription() const
{
    switch (m_kind) {
    case Kind::HttpError:
        if (m_message)
            return QStringLiteral("Vercel returned an error (") + QString::number(m_statusCode) +
                   QStringLiteral("): ") + *m_message;
        return QStringLiteral("Vercel returned an error (") + QString::number(m_statusCode) + u')';
    case Kind::DecodingError:
        return QStringLiteral("Failed to decode response: ") + (m_decoding ? m_decoding->description() : QString());
    case Kind::NetworkError:
        return QStringLiteral("Network error: ") + m_message.value_or(QString());
    case Kind::InvalidURL:
        return QStringLiteral("Invalid URL");
    case Kind::NoToken:
        return QStringLiteral("No access token configured");
    case Kind::InvalidToken:
        return QStringLiteral("Your access token is invalid, expired, or was revoked.");
    case Kind::InvalidResponse:
        return QStringLiteral("Invalid response from server");
    case Kind::ResponseTooLarge:
        return QStringLiteral("Vercel's answer was larger than %1 and was not read.").arg(sizeText(m_limitBytes));
    }
    return {};
}

QString ClientError::description() const
{
    if (const auto* api = apiError())
        return api->errorDescription();
    return transportError()->description();
}

} // namespace quorvane
