#include "views/list/RelativeAge.h"

#include <QLocale>
#include <QQmlEngine>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>
#include <utility>

namespace quorvane {

struct RelativeAge::Formatter
{
    QString localeName;
    std::unique_ptr<icu::RelativeDateTimeFormatter> format;
    std::unique_ptr<icu::Calendar> calendar;
};

RelativeAge::RelativeAge(QObject* parent) : QObject(parent) {}

RelativeAge::~RelativeAge() = default;

RelativeAge& RelativeAge::shared()
{
    static auto* instance = new RelativeAge;
    return *instance;
}

RelativeAge* RelativeAge::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    RelativeAge* age = &shared();
    QQmlEngine::setObjectOwnership(age, QQmlEngine::CppOwnership);
    return age;
}

namespace {

// Within what ICU's calendar counts across, some 3 million years either side of 1970: a time past
// it is worded as at that edge, which still reads as far off, rather than not at all.
constexpr qint64 calendarLimit = 100'000'000'000'000'000;

qint64 clamped(qint64 ms)
{
    return std::clamp(ms, -calendarLimit, calendarLimit);
}

// A locale that names no language ("C", "POSIX", the root locale) has no plural rules of its own,
// and ICU would say "1 days ago" under it; those read in English.
bool namesNoLanguage(const icu::Locale& locale)
{
    const std::string_view language = locale.getLanguage();
    return language.empty() || language == "c" || language == "posix";
}

} // namespace

QString RelativeAge::text(double createdMs, double nowMs)
{
    // Numbers from QML may be anything; times are whole milliseconds that fit a 64-bit count.
    constexpr double limit = 9e18;
    if (!std::isfinite(createdMs) || !std::isfinite(nowMs) || std::abs(createdMs) > limit ||
        std::abs(nowMs) > limit) {
        return {};
    }
    return text(qint64(createdMs), qint64(nowMs), QLocale().name());
}

QString RelativeAge::text(qint64 createdMs, qint64 nowMs, const QString& localeName)
{
    if (!m_formatter || m_formatter->localeName != localeName) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale(localeName.toLatin1().constData());
        if (namesNoLanguage(locale)) {
            locale = icu::Locale::getEnglish();
        }
        auto formatter = std::make_unique<Formatter>();
        formatter->localeName = localeName;
        formatter->format = std::make_unique<icu::RelativeDateTimeFormatter>(
            locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        formatter->calendar.reset(icu::Calendar::createInstance(locale, status));
        if (U_FAILURE(status) != 0 || !formatter->calendar) {
            m_formatter.reset();
            return {};
        }
        m_formatter = std::move(formatter);
    }

    static constexpr std::array<std::pair<UCalendarDateFields, URelativeDateTimeUnit>, 7> units{{
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},
        {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK},
        {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},
        {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    }};
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar& calendar = *m_formatter->calendar;
    calendar.setTime(UDate(clamped(nowMs)), status);
    // Each difference moves the calendar on by the whole count, so the next unit counts the rest.
    int32_t count = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [field, relativeUnit] : units) {
        count = calendar.fieldDifference(UDate(clamped(createdMs)), field, status);
        if (count != 0) {
            unit = relativeUnit;
            break;
        }
    }
    icu::UnicodeString result;
    m_formatter->format->formatNumeric(double(count), unit, result, status);
    if (U_FAILURE(status) != 0) {
        return {};
    }
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

} // namespace quorvane
