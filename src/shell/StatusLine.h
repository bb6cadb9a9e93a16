#pragma once

#include <QByteArray>
#include <QVariantMap>

namespace quorvane {

// The instance's State as one line of JSON in the shape status bars' script modules read
// (waybar's custom modules): "text", "tooltip", "class" ("normal", "building", "error" or
// "signed-out") and "alt" (the same as class, for icon tables). now: ms since the epoch, for the age.
[[nodiscard]] QByteArray statusLine(const QVariantMap& state, qint64 now);

// "just now", "5 min ago", "3 h ago", "2 d ago".
[[nodiscard]] QString ageText(qint64 created, qint64 now);

} // namespace quorvane
