#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

struct SecretLookup
{
    enum class Status
    {
        Found,
        NotFound,
        Failed
    };
    Status status = Status::NotFound;
    QByteArray data;
};

// One item per account under the application's service. Implementations may block for as long as
// the secret store takes; they are only ever called from the keychain's worker thread.
class SecretBackend
{
public:
    virtual ~SecretBackend() = default;

    virtual SecretLookup lookup(const QString& account) = 0;
    // true: the item now exists.
    virtual bool add(const QString& account, const QByteArray& data) = 0;
    // true: the item was deleted, or there was none.
    virtual bool remove(const QString& account) = 0;
};

} // namespace quorvane
