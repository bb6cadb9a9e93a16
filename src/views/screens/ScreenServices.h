#pragma once

#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"

#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace quorvane {

// The preferences and the notification manager as the QML singletons SettingsManager and
// NotificationManager. They are the process-wide instances unless useServices() named others
// before an engine first asked for them.
void useServices(SettingsManager& settings, NotificationManager& notifications);

struct SettingsManagerForeign
{
    Q_GADGET
    QML_FOREIGN(quorvane::SettingsManager)
    QML_NAMED_ELEMENT(SettingsManager)
    QML_SINGLETON

public:
    static SettingsManager* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
};

struct NotificationManagerForeign
{
    Q_GADGET
    QML_FOREIGN(quorvane::NotificationManager)
    QML_NAMED_ELEMENT(NotificationManager)
    QML_SINGLETON

public:
    static NotificationManager* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
};

// Starts the notification manager's request for permission, for QML; the answer arrives
// through its isAuthorized.
class NotificationPermission : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static NotificationPermission* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    Q_INVOKABLE static void request();

private:
    NotificationPermission() = default;
};

} // namespace quorvane
