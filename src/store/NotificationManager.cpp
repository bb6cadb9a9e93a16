#include "store/NotificationManager.h"

#include "model/DisplayText.h"
#include "storage/SettingsManager.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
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
    if (m_bus) {
        // From any sender: the handlers check that it is the server that gave out the id.
        m_bus->connect(QString(), serverPath, serverInterface, u"ActionInvoked"_s, this,
                       SLOT(onActionInvoked(QDBusMessage)));
        m_bus->connect(QString(), serverPath, serverInterface, u"NotificationClosed"_s, this,
                       SLOT(onNotificationClosed(QDBusMessage)));
        m_bus->connect(QString(), serverPath, serverInterface, u"ActivationToken"_s, this,
                       SLOT(onActivationToken(QDBusMessage)));
        m_serverWatcher = new QDBusServiceWatcher(serverService, *m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_serverWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            [[maybe_unused]] QCoro::Task<> check = checkAuthorization();
        });
    }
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
    // Also starts a server that the bus can activate. Never waited for on the way: an activation
    // whose program never takes the name (an activation file of another desktop's server) holds
    // the answer for the bus's whole start timeout.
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
    const QStringList capabilities = answered ? reply.arguments().value(0).toStringList() : QStringList();
    m_bodyMarkup = capabilities.contains(u"body-markup"_s);
    m_actions = capabilities.contains(u"actions"_s);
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

bool wantsNotice(const SettingsManager& settings, DeploymentState state)
{
    if (!settings.notificationsEnabled()) {
        return false;
    }
    switch (stateInfo(state).notice) {
    case StateNotice::Ready:
        return settings.notifyOnSuccess();
    case StateNotice::Failed:
        return settings.notifyOnFailure();
    case StateNotice::None:
        break;
    }
    return false;
}

void NotificationManager::notify(const QString& name, DeploymentState state,
                                 const std::optional<QString>& commitMessage,
                                 const std::optional<QString>& url, const std::optional<Target>& target)
{
    if (!m_bus || !m_authorized || !wantsNotice(m_settings, state)) {
        return;
    }

    const bool failed = stateInfo(state).notice == StateNotice::Failed;
    const QString title = tr(failed ? failedTitle.data() : readyTitle.data());
    const uchar urgency = failed ? criticalUrgency : normalUrgency;
    const QString sound = failed ? u"dialog-warning"_s : u"message-new-instant"_s;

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

    // Actions only where the server shows them, and only for a deployment we can lead to.
    QStringList actions;
    Tracked tracked;
    if (m_actions && target && !target->uid.isEmpty()) {
        tracked.uid = target->uid;
        tracked.failed = failed;
        tracked.address = tracked.failed ? httpsAddress(target->inspectorUrl.value_or(QString()))
                                         : httpsAddress(url.value_or(QString()));
        //: Notification button that opens the deployment in the popup.
        actions << QString(defaultAction) << (tracked.failed ? tr("Show Build Log") : tr("Show Deployment"));
        if (!tracked.address.isEmpty()) {
            actions << (tracked.failed ? QString(inspectAction) : QString(visitAction))
                    << tr(tracked.failed ? openInBrowserLabel.data() : visitLabel.data());
        }
    }

    QDBusMessage call =
        QDBusMessage::createMethodCall(serverService, serverPath, serverInterface, u"Notify"_s);
    // replaces_id 0: every deployment gets a notification of its own. The icon comes from the
    // desktop entry.
    call << QString(applicationName) << quint32(0) << QString() << title << body << actions << hints
         << qint32(-1);
    if (actions.isEmpty()) {
        m_bus->send(call);
        return;
    }
    // The answer names the id the actions will come back with.
    [[maybe_unused]] QCoro::Task<> posting = post(std::move(call), std::move(tracked));
}

QCoro::Task<> NotificationManager::post(QDBusMessage call, Tracked tracked)
{
    const QPointer<NotificationManager> self(this);
    const QDBusPendingCall pending = m_bus->asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        reply.arguments().constFirst().metaType() != QMetaType::fromType<uint>()) {
        co_return;
    }
    const quint32 id = reply.arguments().constFirst().toUInt();
    tracked.owner = reply.service();
    tracked.order = ++m_posted;
    m_tracked.insert(id, std::move(tracked));
    if (m_tracked.size() > maxTracked) {
        auto oldest = m_tracked.begin();
        for (auto it = m_tracked.begin(); it != m_tracked.end(); ++it) {
            if (it->order < oldest->order)
                oldest = it;
        }
        m_tracked.erase(oldest);
    }
}

void NotificationManager::onActionInvoked(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (message.signature() != u"us"_s || args.size() != 2)
        return;
    const quint32 id = args.at(0).toUInt();
    const QString key = args.at(1).toString();
    const auto it = m_tracked.constFind(id);
    // Anybody on the bus can send this signal; only the server that gave out the id speaks for it.
    if (it == m_tracked.cend() || it->owner.isEmpty() || message.service() != it->owner)
        return;
    const Tracked tracked = *it;
    m_tracked[id].activationToken.clear();
    if (key == defaultAction) {
        if (!tracked.activationToken.isEmpty())
            Q_EMIT activationTokenReceived(tracked.activationToken);
        Q_EMIT deploymentActivated(tracked.uid, tracked.failed);
    } else if ((key == inspectAction && tracked.failed) || (key == visitAction && !tracked.failed)) {
        if (!tracked.address.isEmpty())
            Q_EMIT openAddressRequested(QUrl(tracked.address));
    }
}

void NotificationManager::onActivationToken(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (message.signature() != u"us"_s || args.size() != 2)
        return;
    const auto it = m_tracked.find(args.at(0).toUInt());
    const QString token = args.at(1).toString();
    if (it == m_tracked.end() || it->owner.isEmpty() || message.service() != it->owner || token.isEmpty()
        || token.size() > maxActivationTokenLength)
        return;
    it->activationToken = token;
}

void NotificationManager::onNotificationClosed(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty())
        return;
    const auto it = m_tracked.find(args.at(0).toUInt());
    if (it != m_tracked.end() && message.service() == it->owner)
        m_tracked.erase(it);
}

QString NotificationManager::httpsAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    // A deployment's url is a bare host name; an inspector address comes whole.
    if (!text.contains(u"://"_s))
        text.prepend(u"https://"_s);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

QString NotificationManager::bodyText(const QString& name, const std::optional<QString>& commitMessage)
{
    return displaytext::bounded(displaytext::oneLine(firstLine(name, commitMessage), true), maxBodyChars);
}

QString NotificationManager::firstLine(const QString& name, const std::optional<QString>& commitMessage)
{
    if (!commitMessage) {
        return name;
    }
    // The first run of characters between breaks. A CR LF pair needs no special case: the empty
    // piece between its two characters is dropped like any other.
    const QString& message = *commitMessage;
    qsizetype start = 0;
    while (start < message.size() && displaytext::isLineBreak(message.at(start).unicode())) {
        ++start;
    }
    if (start == message.size()) {
        return name;
    }
    qsizetype end = start;
    while (end < message.size() && !displaytext::isLineBreak(message.at(end).unicode())) {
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
