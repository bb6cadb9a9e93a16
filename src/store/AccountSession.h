#pragma once

#include "api/APIError.h"
#include "model/Account.h"
#include "store/AnswerGuard.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace quorvane {

class KeychainManager;
class VercelAPI;

// Who is signed in: the token's presence in the keyring, the user and the user's teams.
//
// A session begins at every sign-in and ends at every sign-out; a ticket of it is what an answer
// of the service must still hold to be applied to the account, even when team and project match.
class AccountSession : public QObject
{
    Q_OBJECT

public:
    AccountSession(VercelAPI& api, KeychainManager& keychain);
    ~AccountSession() override;

    [[nodiscard]] bool isAuthenticated() const { return m_isAuthenticated; }
    [[nodiscard]] bool isWaitingForKeychain() const { return m_isWaitingForKeychain; }
    [[nodiscard]] const std::optional<User>& currentUser() const { return m_currentUser; }
    [[nodiscard]] bool isScopedToken() const { return m_isScopedToken; }
    [[nodiscard]] const QList<Team>& teams() const { return m_teams; }
    // The user or a scoped token is known: the first page can be asked for.
    [[nodiscard]] bool isLoaded() const { return m_currentUser || m_isScopedToken; }
    [[nodiscard]] bool isSigningIn() const { return m_signInsRunning > 0; }

    // The session as it is now; stale after the next sign-in or sign-out.
    [[nodiscard]] AnswerGuard::Ticket ticket() { return m_sessions.ticket(); }

    // Reads the stored token: whether there is one, so the initial load should run. False also
    // when a sign-in made while the keyring was answering got there first.
    QCoro::Task<bool> start();

    // The user, then the teams (steps that run before anything of a team can be asked for). The
    // failure to report, if any; nothing is written once the session has ended.
    QCoro::Task<std::optional<ClientError>> loadAccount();

    // A new session for a pasted token, which the service has yet to accept.
    AnswerGuard::Ticket beginSignIn();
    // The service accepted the token: keep it (the returned task writes it to the keyring; a hung
    // or refusing keyring must not hold the sign-in) and sign in with what the service said.
    [[nodiscard]] QCoro::Task<> signedIn(QString token, std::optional<User> user);
    void endSignIn() { --m_signInsRunning; }

    // Ends the session and forgets the account. The returned task deletes the token and team id.
    [[nodiscard]] QCoro::Task<> signOut();

Q_SIGNALS:
    // Every assignment signals, also of an equal value.
    void isAuthenticatedChanged();
    void isWaitingForKeychainChanged();
    void currentUserChanged();
    void isScopedTokenChanged();
    void teamsChanged();

private:
    static QCoro::Task<> keep(KeychainManager& keychain, QString token);

    void setIsAuthenticated(bool value);
    void setIsWaitingForKeychain(bool value);
    void setCurrentUser(std::optional<User> value);
    void setIsScopedToken(bool value);
    void setTeams(QList<Team> value);

    VercelAPI& m_api;
    KeychainManager& m_keychain;

    bool m_isAuthenticated = false;
    bool m_isWaitingForKeychain = true;
    std::optional<User> m_currentUser;
    bool m_isScopedToken = false;
    QList<Team> m_teams;
    int m_signInsRunning = 0;
    AnswerGuard m_sessions;
};

} // namespace quorvane
