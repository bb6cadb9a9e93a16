#include "shell/DemoMode.h"

#include "api/VercelAPI.h"
#include "demo/DemoService.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/SettingsManager.h"

#include <QDir>
#include <QStandardPaths>
#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {

void setUpDemoMode(const DemoService& demo)
{
    auto secrets = std::make_unique<MemorySecretBackend>();
    secrets->add(KeychainManager::tokenKey, QByteArray(DemoService::token.data(), DemoService::token.size()));
    KeychainManager::setSharedBackend(std::move(secrets));
    VercelAPI::setSharedBaseURL(demo.baseURL());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/Quorvane"_s;
    QDir().mkpath(folder);
    SettingsManager::setSharedSettingsFile(folder + u"/Quorvane-demo.conf"_s);
}

} // namespace quorvane
