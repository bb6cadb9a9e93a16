#include "views/navigation/PopupNavigation.h"

#include <QQmlEngine>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

PopupNavigation& PopupNavigation::shared()
{
    static auto* const instance = new PopupNavigation;
    return *instance;
}

PopupNavigation* PopupNavigation::create(QQmlEngine*, QJSEngine*)
{
    PopupNavigation* instance = &shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void PopupNavigation::showDeployment(const QString& uid, bool revealLog)
{
    m_pending = true;
    m_uid = uid;
    m_revealLog = revealLog;
    Q_EMIT requested();
}

void PopupNavigation::clear()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_uid.clear();
    m_revealLog = false;
    Q_EMIT requested();
}

QVariant PopupNavigation::take()
{
    if (!m_pending)
        return {};
    const QVariantMap request{{u"uid"_s, m_uid}, {u"revealLog"_s, m_revealLog}};
    m_pending = false;
    m_uid.clear();
    m_revealLog = false;
    return request;
}

} // namespace quorvane
