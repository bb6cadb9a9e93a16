#pragma once

#include "store/DeploymentStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// The store's session operations in a form QML can call: signing in (a coroutine, whose outcome
// arrives as a signal), signing out and switching the account.
class StoreSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DeploymentStore* store READ store WRITE setStore NOTIFY storeChanged)

public:
    explicit StoreSession(QObject* parent = nullptr);

    [[nodiscard]] DeploymentStore* store() const;
    void setStore(DeploymentStore* store);

    // Hands the token to the store as it is given (the caller trims it) and returns at once;
    // signInFinished follows when the store has answered. The attempt runs to its end even when
    // this object is gone, and then reports to no one.
    Q_INVOKABLE void signIn(const QString& token);
    Q_INVOKABLE void signOut();
    // team: a Team of the store's teams; null or undefined for the personal account.
    Q_INVOKABLE void selectTeam(const QVariant& team);

Q_SIGNALS:
    void storeChanged();
    // accepted: the store is signed in with the token; otherwise its error says why not.
    void signInFinished(bool accepted);

private:
    static QCoro::Task<> runSignIn(QPointer<StoreSession> self, QPointer<DeploymentStore> store,
                                   QString token);

    QPointer<DeploymentStore> m_store;
};

} // namespace quorvane
