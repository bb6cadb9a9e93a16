#include "api/APIError.h"
#include "model/Account.h"
#include "model/BuildEvent.h"
#include "model/Deployment.h"

#include <QUtf8StringView>

#include <cstddef>
#include <cstdint>

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (auto page = DeploymentsResponse::fromJson(body)) {
        for (const Deployment& d : page->deployments)
            (void)d.isLiveProduction();
    }
    (void)UserResponse::fromJson(body);
    (void)TeamsResponse::fromJson(body);
    (void)ProjectsResponse::fromJson(body);
    (void)APIError::forResponse(403, body).errorDescription();
    // The repair of ill-formed UTF-8 is byte work of our own: what it gives is always valid.
    if (!QUtf8StringView(repairedUtf8(QByteArray(body))).isValidUtf8())
        __builtin_trap();
    (void)BuildEvent::listFromJson(QByteArray(body));
    return 0;
}
