#pragma once

#include "storage/SecretBackend.h"

namespace quorvane {

// Generic-password items in the Secret Service's default collection, keyed by the attributes
// `service` and `account`. Every failure (no service, locked keyring, refusal, timeout) is reported
// as a failed result; nothing is ever written anywhere else.
class LibsecretBackend final : public SecretBackend
{
public:
    SecretLookup lookup(const QString& account) override;
    bool add(const QString& account, const QByteArray& data) override;
    bool remove(const QString& account) override;
};

} // namespace quorvane
