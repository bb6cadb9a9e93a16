#include "storage/LibsecretBackend.h"

#include "storage/KeychainManager.h"

// GLib's headers use `signals` as a member name, which Qt may define as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace quorvane {
namespace {

// The generic-password class, so other Secret Service clients see the same item model.
const SecretSchema* schema()
{
    static const SecretSchema generic = [] {
        SecretSchema schema{}; // the reserved fields must be zero
        schema.name = "org.freedesktop.Secret.Generic";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        schema.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return schema;
    }();
    return &generic;
}

// The Secret Service requires a label; it is what keyring managers show the user.
QByteArray labelFor(const QString& account)
{
    if (account == KeychainManager::tokenKey) {
        return QByteArrayLiteral("Quorvane: Vercel access token");
    }
    if (account == KeychainManager::teamIdKey) {
        return QByteArrayLiteral("Quorvane: Vercel team id");
    }
    return "Quorvane: " + account.toUtf8();
}

// Consumes the error: callers only need to know whether there was one.
bool failed(GError* error)
{
    if (error == nullptr) {
        return false;
    }
    g_error_free(error);
    return true;
}

} // namespace

SecretLookup LibsecretBackend::lookup(const QString& account)
{
    const QByteArray accountUtf8 = account.toUtf8();
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service",
                                                            KeychainManager::service.data(), "account",
                                                            accountUtf8.constData(), nullptr);
    if (failed(error)) {
        if (value != nullptr) {
            secret_value_unref(value);
        }
        return {SecretLookup::Status::Failed, {}};
    }
    if (value == nullptr) {
        return {SecretLookup::Status::NotFound, {}};
    }

    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    SecretLookup result{SecretLookup::Status::Found, QByteArray(bytes, static_cast<qsizetype>(length))};
    secret_value_unref(value);
    return result;
}

bool LibsecretBackend::add(const QString& account, const QByteArray& data)
{
    const QByteArray accountUtf8 = account.toUtf8();
    const QByteArray label = labelFor(account);
    SecretValue* value = secret_value_new(data.constData(), data.size(), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr, &error, "service",
        KeychainManager::service.data(), "account", accountUtf8.constData(), nullptr);
    secret_value_unref(value);
    return !failed(error) && stored != FALSE;
}

bool LibsecretBackend::remove(const QString& account)
{
    const QByteArray accountUtf8 = account.toUtf8();
    GError* error = nullptr;
    // FALSE without an error means there was nothing to delete, which is what the caller wants.
    secret_password_clear_sync(schema(), nullptr, &error, "service", KeychainManager::service.data(),
                               "account", accountUtf8.constData(), nullptr);
    return !failed(error);
}

} // namespace quorvane
