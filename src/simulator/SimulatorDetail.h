#pragma once

// Small helpers shared by the simulator's parts; not part of its interface.

#include "simulator/ServiceStates.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace quorvane::simulator::detail {

inline QJsonValue optionalString(const std::optional<QString>& s)
{
    return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null);
}

using simulator::isInProgress;

inline QString orFallback(const QString& s, const QString& fallback)
{
    return s.isEmpty() ? fallback : s;
}

inline const QRegularExpression& cancelPath()
{
    static const QRegularExpression re(QStringLiteral("^/v12/deployments/([^/]+)/cancel$"));
    return re;
}

// A path of one segment after the prefix, e.g. "/v13/deployments/dpl_x"; the segment is captured.
inline const QRegularExpression& deploymentPath()
{
    static const QRegularExpression re(QStringLiteral("^/v13/deployments/([^/]+)$"));
    return re;
}

inline const QRegularExpression& teamPath()
{
    static const QRegularExpression re(QStringLiteral("^/v2/teams/([^/]+)$"));
    return re;
}

inline const QRegularExpression& projectPath()
{
    static const QRegularExpression re(QStringLiteral("^/v9/projects/([^/]+)$"));
    return re;
}

inline const QRegularExpression& eventsPath()
{
    static const QRegularExpression re(QStringLiteral("^/v3/deployments/([^/]+)/events$"));
    return re;
}

} // namespace quorvane::simulator::detail
