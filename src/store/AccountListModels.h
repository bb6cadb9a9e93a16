#pragma once

#include "model/Account.h"
#include "store/DeploymentStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// One of the store's account lists as rows, reset whenever the store assigns the list.
//
// count signals at every reset, also when it stays the same: a binding that reads rows through
// at() then follows every change of the names, as it follows the store.
class AccountListModel : public QAbstractListModel
{
    Q_OBJECT

    Q_PROPERTY(DeploymentStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    [[nodiscard]] DeploymentStore* store() const { return m_store.data(); }
    void setStore(DeploymentStore* store);
    [[nodiscard]] int count() const { return rowCount(); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    // The record of a row (a Team or a Project); null outside the rows.
    Q_INVOKABLE [[nodiscard]] virtual QVariant at(int row) const = 0;

Q_SIGNALS:
    void storeChanged();
    void countChanged();

protected:
    explicit AccountListModel(QObject* parent);
    // The store's signal that the list was assigned.
    virtual void follow(DeploymentStore& store) = 0;
    [[nodiscard]] virtual int size() const = 0;
    void reset();

private:
    QPointer<DeploymentStore> m_store;
};

// The user's teams in the service's order; empty for a scoped token.
class TeamListModel : public AccountListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role
    {
        TeamIdRole = Qt::UserRole + 1,
        SlugRole,
        NameRole,
        // The name, or the slug of a team without one: what a menu lists.
        TitleRole,
    };
    Q_ENUM(Role)

    explicit TeamListModel(QObject* parent = nullptr) : AccountListModel(parent) {}

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] QVariant at(int row) const override;

protected:
    void follow(DeploymentStore& store) override;
    [[nodiscard]] int size() const override;
};

// The projects of the chosen account, the first page only.
class ProjectListModel : public AccountListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role
    {
        ProjectIdRole = Qt::UserRole + 1,
        NameRole,
    };
    Q_ENUM(Role)

    explicit ProjectListModel(QObject* parent = nullptr) : AccountListModel(parent) {}

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] QVariant at(int row) const override;

protected:
    void follow(DeploymentStore& store) override;
    [[nodiscard]] int size() const override;
};

} // namespace quorvane
