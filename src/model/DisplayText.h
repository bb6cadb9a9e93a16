#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane::displaytext {

// Text from the service, made safe to show: the bidirectional embedding, override and isolate
// controls (U+202A..U+202E, U+2066..U+2069) are removed, since unbalanced they reorder the text
// that follows them ("gnp.exe" shown as "exe.png"); other control characters are removed too.
// The marks (LRM, RLM, ALM) stay: they reorder nothing beyond their neighbours.

// For a field shown on one line (a name, a branch): every run of line breaks and tabs becomes
// one space, and (unless keepEnds) the ends are trimmed.
[[nodiscard]] QString oneLine(QStringView text, bool keepEnds = false);
// oneLine of a text that may be absent.
[[nodiscard]] inline std::optional<QString> optionalOneLine(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(oneLine(QStringView(*text))) : std::nullopt;
}
// For a text of several lines (a commit message): line breaks stay, as "\n".
[[nodiscard]] QString lines(QStringView text);
// Whether the character ends a line (LF, VT, FF, CR, NEL, the line and paragraph separators).
[[nodiscard]] bool isLineBreak(char16_t c);
// Whether the character is one of the bidirectional embedding, override or isolate controls.
[[nodiscard]] bool isBidiControl(char16_t c);
// At most maxChars characters, the last of them an ellipsis when the text was longer; a
// surrogate pair is never split.
[[nodiscard]] QString bounded(QString text, qsizetype maxChars);

} // namespace quorvane::displaytext
