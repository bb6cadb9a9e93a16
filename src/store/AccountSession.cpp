#include "store/AccountSession.h"

#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"

namespace quorvane {

AccountSession::AccountSession(VercelAPI& api, KeychainManager& keychain) : m_api(api), m_keychain(keychain)
{}

AccountSession::~AccountSession() = default;

QCoro::Task<bool> AccountSession::start()
{
    const AnswerGuard::Ticket session = ticket();
    const std::optional<QString> token = co_await m_keychain.getToken();
    // A sign-in made while the secret store was answering knows better.
    if (!session.isCurrent() || m_isAuthenticated) {
        setIsWaitingForKeychain(false);
        co_return false;
    }
    // Signed in first: the sign-in page must not flash up between the two.
    setIsAuthenticated(token.has_value());
    setIsWaitingForKeychain(false);
    co_return m_isAuthenticated;
}

QCoro::Task<std::optional<ClientError>> AccountSession::loadAccount()
{
    const AnswerGuard::Ticket session = ticket();
    auto user = co_await m_api.fetchUser();
    if (!session.isCurrent() || !m_isAuthenticated) {
        co_return std::nullopt;
    }
    if (user) {
        setCurrentUser(*user);
        setIsScopedToken(false);
    } else if (user.error().isHttpStatus(403) || user.error().isHttpStatus(404)) {
        setCurrentUser(std::nullopt);
        setIsScopedToken(true);
        setTeams({});
        co_return std::nullopt;
    } else {
        co_return user.error();
    }

    auto teams = co_await m_api.fetchTeams();
    if (!session.isCurrent() || !m_isAuthenticated) {
        co_return std::nullopt;
    }
    if (teams) {
        setTeams(std::move(*teams));
    } else if (teams.error().isHttpStatus(403) || teams.error().isHttpStatus(404)) {
        setTeams({});
    } else {
        co_return teams.error();
    }
    co_return std::nullopt;
}

AnswerGuard::Ticket AccountSession::beginSignIn()
{
    m_sessions.advance();
    ++m_signInsRunning;
    return ticket();
}

QCoro::Task<> AccountSession::keep(KeychainManager& keychain, QString token)
{
    co_await keychain.saveToken(std::move(token));
}

QCoro::Task<> AccountSession::signedIn(QString token, std::optional<User> user)
{
    // Not awaited by the sign-in: the token store holds the token in memory at once, and a failed
    // write leaves the user signed in for this run.
    QCoro::Task<> stored = keep(m_keychain, std::move(token));
    const bool scoped = !user.has_value();
    setCurrentUser(std::move(user));
    setIsScopedToken(scoped);
    setIsAuthenticated(true);
    return stored;
}

QCoro::Task<> AccountSession::signOut()
{
    m_sessions.advance();
    // The token store forgets both values at once; the items go in the background.
    QCoro::Task<> cleared = m_keychain.clearAll();
    setIsAuthenticated(false);
    setCurrentUser(std::nullopt);
    setIsScopedToken(false);
    setTeams({});
    return cleared;
}

void AccountSession::setIsAuthenticated(bool value)
{
    m_isAuthenticated = value;
    Q_EMIT isAuthenticatedChanged();
}

void AccountSession::setIsWaitingForKeychain(bool value)
{
    m_isWaitingForKeychain = value;
    Q_EMIT isWaitingForKeychainChanged();
}

void AccountSession::setCurrentUser(std::optional<User> value)
{
    m_currentUser = std::move(value);
    Q_EMIT currentUserChanged();
}

void AccountSession::setIsScopedToken(bool value)
{
    m_isScopedToken = value;
    Q_EMIT isScopedTokenChanged();
}

void AccountSession::setTeams(QList<Team> value)
{
    m_teams = std::move(value);
    Q_EMIT teamsChanged();
}

} // namespace quorvane
