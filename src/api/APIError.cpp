#include "api/APIError.h"

namespace quorvane {

APIError APIError::httpError(int statusCode, std::optional<QString> message)
{
    APIError error(Kind::HttpError);
    error.m_statusCode = statusCode;
    error.m_message = std::move(message);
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
