#pragma once

#include <QString>

namespace quorvane::autostart {

// The user's XDG autostart entry: $XDG_CONFIG_HOME/autostart/com.quorvane.app.desktop.
[[nodiscard]] QString entryPath();

// An Exec line's program, quoted as desktop entries require when the path holds a space or
// another reserved character.
[[nodiscard]] QString execValue(const QString& program);

// Writes the entry, starting program at login; false with the reason when it cannot.
bool enable(const QString& program, QString* error);
// Removes the entry; true also when there was none.
bool disable(QString* error);

} // namespace quorvane::autostart
