#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QVariantMap>

namespace quorvane {

// The instance's State as one line of JSON in the shape status bars' script modules read
// (waybar's custom modules): "text", "tooltip", "class" ("normal", "building", "error",
// "signed-out", or "waiting" while the keyring has not answered) and "alt" (the same as class, for icon tables). now: ms since the epoch, for the age.
[[nodiscard]] QJsonObject statusFields(const QVariantMap& state, qint64 now);
// statusFields as one compact line of JSON, or (plainText) its text alone, for bars that show a
// script's lines as they are (polybar, i3blocks).
[[nodiscard]] QByteArray statusLine(const QVariantMap& state, qint64 now, bool plainText = false);

// "just now", "5 min ago", "3 h ago", "2 d ago".
[[nodiscard]] QString ageText(qint64 created, qint64 now);

} // namespace quorvane
