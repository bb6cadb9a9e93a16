#pragma once

#include "api/VercelAPI.h"
#include "components/Appearance.h"
#include "components/Theme.h"
#include "shell/AppDelegate.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace quorvane::testing {

// The shell's collaborators, all real: preferences in a file of the test's own, a store whose
// keyring is empty (so it sends nothing), no notification bus, and a forced appearance.
struct ShellFixture
{
    QTemporaryDir dir;
    MessageCenter messages;
    SettingsManager settings{std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat),
                             messages};
    KeychainManager keychain{std::make_unique<MemorySecretBackend>()};
    VercelAPI api{keychain, QStringLiteral("http://127.0.0.1:9")};
    NotificationManager notifications{settings, std::nullopt};
    DeploymentStore store{api, keychain, notifications, settings, messages};
    Appearance appearance{std::nullopt};
    Theme theme{appearance};

    ShellFixture() { appearance.setForcedScheme(Appearance::Scheme::Light); }

    AppDelegate::Collaborators collaborators()
    {
        return {[this]() -> DeploymentStore& { return store; }, settings, messages, notifications, appearance, theme};
    }
};

} // namespace quorvane::testing
