#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace quorvane {

class AppDelegate;
class DeploymentStore;

// What the running instance offers on the session bus, for a second launch and for status bars
// without a tray: open or toggle the popup, refresh now, and read (and follow) the icon's state.
namespace instancebus {
inline constexpr auto serviceName = "com.quorvane.app";
inline constexpr auto objectPath = "/com/quorvane/app";
inline constexpr auto interfaceName = "com.quorvane.app";
inline QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}
} // namespace instancebus

// Exported on the session bus only, never the system bus: a session bus lets no other user
// connect, so every caller is the user's own. Callers are not asked who they are on each call:
// a bar's click sends its call without waiting and has left the bus before it would be answered.
class SessionInterface : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorvane.app")
    // icon ("normal", "building", "error"), signedIn, popupOpen, waitingForKeyring (at start, until
    // the keyring has said whether it holds a token; signedIn is false meanwhile), and the newest
    // deployment's name, state (the service's text, e.g. "BUILDING") and created (ms since the
    // epoch; 0 without one); loading (the account, or the team or project just chosen, has not
    // answered yet) and error (the store's last failure, empty without one).
    // Nothing of the account's secrets: any process of the user's session may read it.
    Q_PROPERTY(QVariantMap State READ state)

public:
    enum class Claim
    {
        Owned,          // this process is the instance
        AlreadyRunning, // another process of the session owns the name
        NoBus,          // no session bus: run alone, unreachable
    };

    explicit SessionInterface(std::function<DeploymentStore&()> store, QObject* parent = nullptr);
    ~SessionInterface() override;

    // Exports the object, then asks for the name, so a caller that finds the name finds the object.
    Claim claim();
    // Follows the store and the popup, and lets callers reach the popup; after the delegate has
    // launched. An OpenPopup that came before is carried out then; other calls before that do
    // nothing.
    void start(AppDelegate& delegate);
    // Lets go of the delegate before it is destroyed; calls are then answered and do nothing.
    void stop();

    [[nodiscard]] QVariantMap state() const { return m_state; }

    // Asks the instance that owns the name to open its popup. False, with the reason, when it
    // did not answer.
    static bool askRunningInstanceToOpen(QString* error);

public Q_SLOTS:
    Q_SCRIPTABLE void TogglePopup();
    Q_SCRIPTABLE void OpenPopup();
    Q_SCRIPTABLE void Refresh();

private:
    void update();

    AppDelegate* m_delegate = nullptr;
    std::function<DeploymentStore&()> m_store;
    QVariantMap m_state;
    QList<QMetaObject::Connection> m_connections;
    bool m_exported = false;
    bool m_openWhenStarted = false; // a second start raced this one's own

};

} // namespace quorvane
