#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// The one way the interface hands an address to the desktop. Addresses come from the service, so
// only web addresses go out: a "file:", "mailto:" or custom-scheme address would launch another
// handler or open something local.
class Links : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Links* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    static Links& shared();

    // The address as an absolute http or https URL with a host; invalid for anything else.
    [[nodiscard]] static QUrl webAddress(const QString& address);
    Q_INVOKABLE [[nodiscard]] static bool isWebAddress(const QString& address);
    // Opens the address in the default browser when it is a web address; false when it was not.
    Q_INVOKABLE static bool open(const QString& address);
    // The same for https addresses only, for fields that must not send the user anywhere in the
    // clear (the inspector's page, where the user is signed in to the service).
    Q_INVOKABLE [[nodiscard]] static bool isSecureWebAddress(const QString& address);
    Q_INVOKABLE static bool openSecure(const QString& address);
    // "https://" and the host name of a deployment, whatever scheme the service sent with it.
    Q_INVOKABLE [[nodiscard]] static QString deploymentAddress(const QString& url);
    // The host name shown for a deployment: its url without a leading "http://" or "https://", nor
    // any "https://" further on.
    Q_INVOKABLE [[nodiscard]] static QString displayAddress(const QString& url);

private:
    Links() = default;
};

} // namespace quorvane
