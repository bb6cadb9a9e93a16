#pragma once

#include "storage/SecretBackend.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace quorvane {

// Secrets that live only as long as the process: for a session that must leave the
// user's keyring alone (a demonstration, a test of something else).
class MemorySecretBackend : public SecretBackend
{
public:
    SecretLookup lookup(const QString& account) override
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_items.constFind(account);
        if (it == m_items.cend())
            return {SecretLookup::Status::NotFound, {}};
        return {SecretLookup::Status::Found, *it};
    }

    bool add(const QString& account, const QByteArray& data) override
    {
        QMutexLocker lock(&m_mutex);
        m_items.insert(account, data);
        return true;
    }

    bool remove(const QString& account) override
    {
        QMutexLocker lock(&m_mutex);
        m_items.remove(account);
        return true;
    }

private:
    QMutex m_mutex;
    QHash<QString, QByteArray> m_items;
};

} // namespace quorvane
