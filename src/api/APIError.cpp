#include "api/APIError.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// "256 KB", "8 MB": the bounds are whole binary units.
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QCoreApplication::translate("APIError", "%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QCoreApplication::translate("APIError", "%1 KB").arg(bytes / 1024);
    const int count = int(bytes);
    return QCoreApplication::translate("APIError", "%n bytes", nullptr, count);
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
        // The service's own message follows as it sent it: it is not ours to translate.
        if (m_message)
            //: %1 is the HTTP status code, %2 the message Vercel sent (in English).
            return QCoreApplication::translate("APIError",
                    "Vercel returned an error (%1): %2").arg(QString::number(m_statusCode), *m_message);
        //: %1 is the HTTP status code.
        return QCoreApplication::translate("APIError", "Vercel returned an error (%1)").arg(m_statusCode);
    case Kind::DecodingError:
        // What failed to decode where is a developer's detail, kept in English for a bug report.
        //: %1 says, in English, which field of the answer was wrong.
        return QCoreApplication::translate("APIError",
                "Failed to decode response: %1").arg(m_decoding ? m_decoding->description() : QString());
    case Kind::NetworkError:
        //: %1 is the network layer's description of the failure.
        return QCoreApplication::translate("APIError",
                "Network error: %1").arg(m_message.value_or(QString()));
    case Kind::InvalidURL:
        return QCoreApplication::translate("APIError", "Invalid URL");
    case Kind::NoToken:
        return QCoreApplication::translate("APIError", "No access token configured");
    case Kind::InvalidToken:
        return QCoreApplication::translate("APIError",
                "Your access token is invalid, expired, or was revoked.");
    case Kind::InvalidResponse:
        return QCoreApplication::translate("APIError", "Invalid response from server");
    case Kind::ResponseTooLarge:
        //: %1 is a size, such as "4 MB".
        return QCoreApplication::translate("APIError", "Vercel's answer was larger than %1 and was not read.")
            .arg(sizeText(m_limitBytes));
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
