/*
 * Filters text one UTF-16 unit at a time so that it can be shown. A single shared loop drops
 * unwanted characters and treats breaks in one of two ways, for one-line fields or for multi-line
 * text. Cutting to a length is a separate step, applied to text that is already filtered.
 */
#include "model/DisplayText.h"

namespace quorvane::displaytext {
namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
}

// keepBreaks: line breaks become "\n" (a CR LF pair one), else they and tabs become spaces.
QString clean(QStringView text, bool keepBreaks)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (isBidiControl(c))
            continue;
        if (isLineBreak(c) || c == u'\t') {
            if (keepBreaks && isLineBreak(c)) {
                if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                    ++i;
                out.append(u'\n');
            } else if (keepBreaks) {
                out.append(u' ');
            } else {
                // Held back until a kept character follows, so a trailing run leaves nothing:
                // "a\n\t\nb\n" gives "a b".
                pendingSpace = true;
            }
            continue;
        }
        // Must come after the break test: tab, LF and NEL count as controls too and would be lost
        // here.
        if (isControl(c))
            continue;
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(QChar(c));
    }
    return out;
}

} // namespace

bool isBidiControl(char16_t c)
{
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

QString oneLine(QStringView text, bool keepEnds)
{
    QString line = clean(text, false);
    return keepEnds ? line : line.trimmed();
}

QString lines(QStringView text)
{
    return clean(text, true);
}

QString bounded(QString text, qsizetype maxChars)
{
    if (text.size() <= maxChars || maxChars <= 0)
        return maxChars <= 0 ? QString() : text;
    // One place is kept for the ellipsis: with a limit of 4, "abcdef" becomes "abc…".
    qsizetype keep = maxChars - 1;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    text.append(QChar(0x2026));
    return text;
}

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace quorvane::displaytext
