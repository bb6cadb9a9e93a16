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

} // namespace quorvane::simulator::detail
