#include "components/Palette.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>
#include <cstdint>
#include <limits>

namespace quorvane {

namespace {

// The code point that starts at i, and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        return {QChar::surrogateToUcs4(c, s[i + 1]), 2};
    }
    return {c.unicode(), 1};
}

std::pair<char32_t, qsizetype> codePointBefore(QStringView s, qsizetype end)
{
    const QChar c = s[end - 1];
    if (c.isLowSurrogate() && end >= 2 && s[end - 2].isHighSurrogate()) {
        return {QChar::surrogateToUcs4(s[end - 2], c), 2};
    }
    return {c.unicode(), 1};
}

QStringView trimToAlphanumerics(QStringView s)
{
    qsizetype begin = 0;
    while (begin < s.size()) {
        const auto [cp, width] = codePointAt(s, begin);
        if (QChar::isLetterOrNumber(cp)) {
            break;
        }
        begin += width;
    }
    qsizetype end = s.size();
    while (end > begin) {
        const auto [cp, width] = codePointBefore(s, end);
        if (QChar::isLetterOrNumber(cp)) {
            break;
        }
        end -= width;
    }
    return s.sliced(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// As many hex digits as there are from the start, after an optional "0x"; 0 when there are none,
// and the largest value when they overflow 64 bits.
std::uint64_t scanHex(QStringView s)
{
    qsizetype i = 0;
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X') && hexDigit(s[2]) >= 0) {
        i = 2;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0) {
            break;
        }
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            overflow = true;
        }
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

// Characters as a reader counts them: one per grapheme cluster.
qsizetype characterCount(QStringView s)
{
    if (s.isEmpty()) {
        return 0;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.data(), s.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

} // namespace

QColor colorFromHex(QStringView hex)
{
    const QStringView text = trimToAlphanumerics(hex);
    const std::uint64_t v = scanHex(text);
    std::uint64_t a = 1;
    std::uint64_t r = 1;
    std::uint64_t g = 1;
    std::uint64_t b = 0;
    switch (characterCount(text)) {
    case 3:
        a = 255;
        r = (v >> 8) * 17;
        g = ((v >> 4) & 0xF) * 17;
        b = (v & 0xF) * 17;
        break;
    case 6:
        a = 255;
        r = v >> 16;
        g = (v >> 8) & 0xFF;
        b = v & 0xFF;
        break;
    case 8:
        a = v >> 24;
        r = (v >> 16) & 0xFF;
        g = (v >> 8) & 0xFF;
        b = v & 0xFF;
        break;
    default:
        break;
    }
    // Every branch keeps each component within 0...255.
    return QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
}

AdaptiveColor adaptiveColor(QStringView light, QStringView dark)
{
    return {colorFromHex(light), colorFromHex(dark)};
}

const AdaptiveColor& actionBlue()
{
    static const AdaptiveColor color = adaptiveColor(u"0070F7", u"006EF0");
    return color;
}

const AdaptiveColor& accentBlue()
{
    static const AdaptiveColor color = adaptiveColor(u"0064E2", u"50A8FF");
    return color;
}

const AdaptiveColor& successGreen()
{
    static const AdaptiveColor color = adaptiveColor(u"26A044", u"00AB3E");
    return color;
}

const AdaptiveColor& errorRed()
{
    static const AdaptiveColor color = adaptiveColor(u"D50020", u"FF5E63");
    return color;
}

const AdaptiveColor& warningAmber()
{
    static const AdaptiveColor color = adaptiveColor(u"A64F00", u"FF9900");
    return color;
}

const AdaptiveColor& switchTrackOff()
{
    static const AdaptiveColor color = adaptiveColor(u"858585", u"6B6B6B");
    return color;
}

const AdaptiveColor& menuLine()
{
    static const AdaptiveColor color = adaptiveColor(u"8F8F8F", u"737373");
    return color;
}

const AdaptiveColor& errorButtonLabel()
{
    static const AdaptiveColor color = adaptiveColor(u"FFFFFF", u"0A0A0A");
    return color;
}

QColor spinnerDot()
{
    return colorFromHex(u"8F8F8F");
}

const AdaptiveColor& focusRing()
{
    return accentBlue();
}

} // namespace quorvane
