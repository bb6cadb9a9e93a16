#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// The abbreviated, locale-aware age of a point in time, e.g. "5 min. ago" or "vor 3 Std.".
//
// The unit is the largest of years, months, weeks, days, hours, minutes and seconds whose whole
// count between the two times is not zero, counted on the calendar of the locale in the local
// time zone; ICU's short relative formatter words it.
class RelativeAge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit RelativeAge(QObject* parent = nullptr);
    ~RelativeAge() override;

    static RelativeAge& shared();
    static RelativeAge* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The age of createdMs seen at nowMs (both milliseconds since the Unix epoch), in the
    // default locale (QLocale()); empty for a time that is not a number or beyond a 64-bit count.
    // A locale that names no language (C, POSIX) words it in English.
    Q_INVOKABLE [[nodiscard]] QString text(double createdMs, double nowMs);
    // The same in a named locale such as "de_DE".
    [[nodiscard]] QString text(qint64 createdMs, qint64 nowMs, const QString& localeName);

private:
    struct Formatter;
    // The formatter of the last locale asked for: building one takes far longer than a text.
    std::unique_ptr<Formatter> m_formatter;
};

} // namespace quorvane
