#include "shell/SessionInterface.h"

#include "shell/AppDelegate.h"
#include "shell/Popover.h"
#include "store/DeploymentStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

QString iconText(MenuBarIconState state)
{
    switch (state) {
    case MenuBarIconState::Building:
        return u"building"_s;
    case MenuBarIconState::Error:
        return u"error"_s;
    case MenuBarIconState::Normal:
        break;
    }
    return u"normal"_s;
}

using instancebus::text;

} // namespace

SessionInterface::SessionInterface(std::function<DeploymentStore&()> store, QObject* parent)
    : QObject(parent), m_store(std::move(store))
{
    m_state = {{u"icon"_s, u"normal"_s}, {u"signedIn"_s, false},  {u"popupOpen"_s, false},
               {u"name"_s, QString()},   {u"state"_s, QString()}, {u"created"_s, qint64(0)},
               {u"waitingForKeyring"_s, true}};
}

SessionInterface::~SessionInterface()
{
    if (m_exported) {
        QDBusConnection::sessionBus().unregisterObject(text(instancebus::objectPath));
    }
}

SessionInterface::Claim SessionInterface::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return Claim::NoBus;
    }
    m_exported = bus.registerObject(text(instancebus::objectPath), this,
                                    QDBusConnection::ExportScriptableSlots |
                                        QDBusConnection::ExportScriptableProperties);
    if (!m_exported) {
        return Claim::AlreadyRunning;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        text(instancebus::serviceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        return Claim::NoBus;
    }
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? Claim::Owned
                                                                        : Claim::AlreadyRunning;
}

void SessionInterface::start(AppDelegate& delegate)
{
    m_delegate = &delegate;
    DeploymentStore& store = m_store();
    m_connections << connect(&store, &DeploymentStore::deploymentsChanged, this, &SessionInterface::update);
    m_connections << connect(&store, &DeploymentStore::isAuthenticatedChanged, this, &SessionInterface::update);
    m_connections << connect(&store, &DeploymentStore::isLoadingChanged, this, &SessionInterface::update);
    m_connections << connect(&store, &DeploymentStore::isAwaitingFirstPageChanged, this, &SessionInterface::update);
    m_connections << connect(&store, &DeploymentStore::errorChanged, this, &SessionInterface::update);
    m_connections << connect(&store, &DeploymentStore::isWaitingForKeychainChanged, this, &SessionInterface::update);
    if (Popover* popover = delegate.popover()) {
        m_connections << connect(popover, &Popover::shownChanged, this, &SessionInterface::update);
    }
    update();
    if (std::exchange(m_openWhenStarted, false)) {
        delegate.openPopover();
    }
}

void SessionInterface::stop()
{
    for (const auto& connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_delegate = nullptr;
}

bool SessionInterface::askRunningInstanceToOpen(QString* error)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(text(instancebus::serviceName), text(instancebus::objectPath),
                                       text(instancebus::interfaceName), u"OpenPopup"_s);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5'000);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        return true;
    }
    if (error) {
        *error = reply.errorMessage();
    }
    return false;
}

void SessionInterface::TogglePopup()
{
    if (m_delegate) {
        m_delegate->togglePopover();
    }
}

void SessionInterface::OpenPopup()
{
    if (m_delegate) {
        m_delegate->openPopover();
    } else {
        m_openWhenStarted = true;
    }
}

void SessionInterface::Refresh()
{
    if (!m_delegate || !m_store().isAuthenticated()) {
        return;
    }
    // Runs on by itself; the answer arrives through the store like a timer tick's.
    [[maybe_unused]] QCoro::Task<> running = m_store().refresh();
}

void SessionInterface::update()
{
    if (!m_delegate) {
        return;
    }
    const DeploymentStore& store = m_store();
    QVariantMap next;
    next[u"icon"_s] = iconText(DeploymentStore::menuBarStateFor(store.deployments()));
    next[u"signedIn"_s] = store.isAuthenticated();
    // Not signed out yet: the keyring has not said whether it holds a token.
    next[u"waitingForKeyring"_s] = store.isWaitingForKeychain();
    next[u"popupOpen"_s] = m_delegate && m_delegate->popover() && m_delegate->popover()->isShown();
    const bool any = store.isAuthenticated() && !store.deployments().isEmpty();
    const Deployment newest = any ? store.deployments().constFirst() : Deployment();
    next[u"name"_s] = any ? newest.name : QString();
    next[u"state"_s] = any ? newest.stateText() : QString();
    next[u"created"_s] = any ? newest.created : qint64(0);
    // After a change of team or project nothing is listed until it answers: that is loading, and
    // a refusal is its error, never "no deployments".
    next[u"loading"_s] = store.isAuthenticated() && (store.isLoading() || store.isAwaitingFirstPage());
    next[u"error"_s] = store.isAuthenticated() ? store.qmlError() : QString();
    if (next == m_state) {
        // The store signals every assignment, equal or not; listeners hear only of changes.
        return;
    }
    m_state = next;
    if (!m_exported) {
        return;
    }
    QDBusMessage changed = QDBusMessage::createSignal(
        text(instancebus::objectPath), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
    changed << text(instancebus::interfaceName) << QVariantMap{{u"State"_s, QVariant::fromValue(m_state)}}
            << QStringList();
    QDBusConnection::sessionBus().send(changed);
}

} // namespace quorvane
