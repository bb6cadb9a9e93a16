#include "views/screens/CreatedTime.h"

#include <QQmlEngine>
#include <clocale>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace quorvane {

namespace {

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString& text)
{
    return {reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size())};
}

} // namespace

CreatedTime* CreatedTime::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    static auto* instance = new CreatedTime;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString CreatedTime::userLocaleName()
{
    // QCoreApplication has run setlocale(LC_ALL, ""), so this is the user's own choice for times,
    // e.g. "de_DE.UTF-8" or "en_GB.UTF-8@euro".
    const char* current = std::setlocale(LC_TIME, nullptr);
    QString name = current != nullptr ? QString::fromLocal8Bit(current) : QString();
    name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (name == QLatin1StringView("C") || name == QLatin1StringView("POSIX")) {
        return {};
    }
    return name;
}

QString CreatedTime::format(qint64 milliseconds, const QString& localeName, const QString& timeZone)
{
    const QString name = localeName.isEmpty() ? userLocaleName() : localeName;
    const icu::Locale locale =
        name.isEmpty() ? icu::Locale("en_US_POSIX") : icu::Locale::createCanonical(name.toUtf8().constData());
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (!formatter) {
        return {};
    }
    if (!timeZone.isEmpty()) {
        formatter->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(timeZone)));
    }
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(milliseconds), out);
    return fromIcu(out);
}

QString CreatedTime::text(double milliseconds)
{
    return format(static_cast<qint64>(milliseconds));
}

} // namespace quorvane
