#include "store/NotificationManager.h"

#include "storage/SettingsManager.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

const QString serverService = u"org.freedesktop.Notifications"_s;
const QString serverPath = u"/org/freedesktop/Notifications"_s;
const QString serverInterface = u"org.freedesktop.Notifications"_s;

// Urgency levels of the notification protocol; the hint must travel as a byte.
constexpr uchar normalUrgency = 1;
constexpr uchar criticalUrgency = 2;

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

NotificationManager& NotificationManager::shared()
{
    static auto* const instance = [] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        std::optional<QDBusConnection> usable;
        if (bus.isConnected()) {
            usable = bus;
        }
        return new NotificationManager(SettingsManager::shared(), std::move(usable));
    }();
    return *instance;
}

NotificationManager::NotificationManager(SettingsManager& settings, std::optional<QDBusConnection> bus,
                                         QObject* parent)
    : QObject(parent), m_settings(settings), m_bus(std::move(bus))
{
    // Dropping the unfinished task lets it run on and free itself when the answer comes.
    [[maybe_unused]] QCoro::Task<> check = checkAuthorization();
}

NotificationManager::~NotificationManager() = default;

QCoro::Task<> NotificationManager::checkAuthorization()
{
    if (!m_bus) {
        setAuthorized(false);
        co_return;
    }
    const quint64 check = ++m_checks;
    const QPointer<NotificationManager> self(this);
    // Also starts a server that the bus can activate.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(serverService, serverPath, serverInterface, u"GetCapabilities"_s);
    const QDBusPendingCall pending = m_bus->asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self || check != m_checks) {
        co_return;
    }
    // Any answer from the server is as close to a grant as this platform has; an error (no owner of
    // the name, no reply in time) means nobody would show what we post.
    const bool answered = reply.type() == QDBusMessage::ReplyMessage;
    m_bodyMarkup = answered && reply.arguments().value(0).toStringList().contains(u"body-markup"_s);
    setAuthorized(answered);
}

QCoro::Task<> NotificationManager::requestAuthorization()
{
    if (!m_bus) {
        co_return;
    }
    // Nothing to ask for: a server that answers shows notifications, and its absence is the only
    // refusal there is, so a failed request reads as not authorized rather than keeping an old yes.
    co_await checkAuthorization();
}

void NotificationManager::notify(const QString& name, DeploymentState state,
                                 const std::optional<QString>& commitMessage,
                                 const std::optional<QString>& url)
{
    if (!m_bus || !m_authorized || !m_settings.notificationsEnabled()) {
        return;
    }

    QString title;
    uchar urgency = normalUrgency;
    QString sound;
    switch (state) {
    case DeploymentState::Error:
        if (!m_settings.notifyOnFailure()) {
            return;
        }
        title = failedTitle;
        urgency = criticalUrgency;
        sound = u"dialog-warning"_s;
        break;
    case DeploymentState::Ready:
        if (!m_settings.notifyOnSuccess()) {
            return;
        }
        title = readyTitle;
        sound = u"message-new-instant"_s;
        break;
    default:
        return;
    }

    QString body = bodyText(name, commitMessage);
    // Commit messages are anybody's text: on a server that renders markup they must not add
    // formatting or links of their own.
    if (m_bodyMarkup) {
        body = body.toHtmlEscaped();
    }

    QVariantMap hints{
        {u"urgency"_s, QVariant::fromValue(urgency)},
        {u"sound-name"_s, sound},
        {u"desktop-entry"_s, QString(applicationId)},
    };
    if (url) {
        hints.insert(u"url"_s, *url);
    }

    QDBusMessage call =
        QDBusMessage::createMethodCall(serverService, serverPath, serverInterface, u"Notify"_s);
    // replaces_id 0: every deployment gets a notification of its own. The icon comes from the
    // desktop entry.
    call << QString(applicationName) << quint32(0) << QString() << title << body << QStringList() << hints
         << qint32(-1);
    m_bus->send(call);
}

QString NotificationManager::bodyText(const QString& name, const std::optional<QString>& commitMessage)
{
    if (!commitMessage) {
        return name;
    }
    // The first run of characters between breaks. A CR LF pair needs no special case: the empty
    // piece between its two characters is dropped like any other.
    const QString& message = *commitMessage;
    qsizetype start = 0;
    while (start < message.size() && isLineBreak(message.at(start))) {
        ++start;
    }
    if (start == message.size()) {
        return name;
    }
    qsizetype end = start;
    while (end < message.size() && !isLineBreak(message.at(end))) {
        ++end;
    }
    return message.sliced(start, end - start);
}

void NotificationManager::setAuthorized(bool authorized)
{
    // Signalled on every check, also when the answer is the same: the settings page's button
    // hears back each time it asks.
    m_authorized = authorized;
    Q_EMIT isAuthorizedChanged();
}

} // namespace quorvane
