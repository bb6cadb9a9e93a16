#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// A point in time as the user's locale writes a date and a time: medium date, short time.
class CreatedTime : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static CreatedTime* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // milliseconds: since the Unix epoch. localeName empty: the user's time locale (LC_TIME);
    // timeZone empty: the system's zone. Empty when ICU cannot build a formatter.
    [[nodiscard]] static QString format(qint64 milliseconds, const QString& localeName = {},
                                        const QString& timeZone = {});

    // The creation time of a deployment in the user's locale and zone.
    Q_INVOKABLE [[nodiscard]] static QString text(double milliseconds);

    // The ICU name of the user's time locale, e.g. "de_DE"; empty for the POSIX locale.
    [[nodiscard]] static QString userLocaleName();

private:
    CreatedTime() = default;
};

} // namespace quorvane
