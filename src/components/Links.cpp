#include "components/Links.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QQmlEngine>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvane {

Links& Links::shared()
{
    static Links* instance = new Links;
    return *instance;
}

Links* Links::create(QQmlEngine* /*qmlEngine*/, QJSEngine* /*jsEngine*/)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

QUrl Links::webAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != "https"_L1 && scheme != "http"_L1) {
        return {};
    }
    return url;
}

bool Links::isWebAddress(const QString& address)
{
    return webAddress(address).isValid();
}

bool Links::open(const QString& address)
{
    const QUrl url = webAddress(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool Links::isSecureWebAddress(const QString& address)
{
    return webAddress(address).scheme().compare("https"_L1, Qt::CaseInsensitive) == 0;
}

bool Links::openSecure(const QString& address)
{
    return isSecureWebAddress(address) && open(address);
}

QString Links::displayAddress(const QString& url)
{
    // The field holds a host name; a web scheme in front of it, in any case, is not part of it.
    static const QRegularExpression scheme(u"^(https?://)+"_s, QRegularExpression::CaseInsensitiveOption);
    QString host = url;
    host.remove(scheme);
    return host.remove(u"https://"_s, Qt::CaseInsensitive);
}

QString Links::deploymentAddress(const QString& url)
{
    return u"https://"_s + displayAddress(url);
}

} // namespace quorvane
