#include "api/APIError.h"
#include "model/Account.h"
#include "model/Deployment.h"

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
    return 0;
}
