#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorvane::testing {

// A desktop notification server for tests: it owns org.freedesktop.Notifications on the session
// bus through a connection of its own, so the code under test reaches it as it would reach the
// desktop's server, and it records every Notify call as it arrived on the wire.
//
// It answers on the thread that created it, from that thread's event loop.
class NotificationRecorder : public QDBusVirtualObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView service{"org.freedesktop.Notifications"};
    static constexpr QLatin1StringView path{"/org/freedesktop/Notifications"};

    struct Notification
    {
        quint32 id = 0;    // the id this server answered with
        QString signature; // of the whole call; "susssasa{sv}i" when well formed
        QString appName;
        quint32 replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        QHash<QString, QString> hintSignatures; // D-Bus signature of each hint's value, e.g. "y"
        qint32 expireTimeout = 0;
    };

    // Not on the bus until start().
    explicit NotificationRecorder(QObject* parent = nullptr);
    ~NotificationRecorder() override;

    // Takes the service name; false when the bus refuses it (another server holds it).
    bool start();
    // Gives the name up: callers then get an error from the bus, as with no server at all.
    void stop();

    // What GetCapabilities answers; "body" and "actions" unless changed.
    void setCapabilities(const QStringList& capabilities) { m_capabilities = capabilities; }
    // While held, GetCapabilities calls wait unanswered until release().
    void holdCapabilities(bool hold) { m_hold = hold; }
    // Answers the held calls, with the capabilities of now.
    void release();
    [[nodiscard]] int heldCalls() const { return int(m_held.size()); }

    // The recorder's own connection, reachable also while it does not hold the service name.
    [[nodiscard]] QString uniqueName() const { return m_connection.baseService(); }

    // What the server says when the user clicks an action of a notification (its "default" is the
    // click on the notification itself), and when a notification goes away.
    void invokeAction(quint32 id, const QString& actionKey);
    // What a server that takes part in xdg-activation sends just before an action.
    void sendActivationToken(quint32 id, const QString& token);
    void closeNotification(quint32 id, quint32 reason = 2);

    [[nodiscard]] const QList<Notification>& notifications() const { return m_notifications; }
    void clear() { m_notifications.clear(); }

Q_SIGNALS:
    // After a Notify call was recorded.
    void notified();
    // After a GetCapabilities call arrived, answered or held.
    void capabilitiesAsked();

private:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

    void recordNotify(const QDBusMessage& message);

    const QString m_connectionName;
    QDBusConnection m_connection;
    QStringList m_capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    bool m_hold = false;
    QList<QDBusMessage> m_held;
    QList<Notification> m_notifications;
    quint32 m_lastId = 0;
};

} // namespace quorvane::testing
