/*
 * Presents the store's teams and projects as flat list models without copying the lists: row
 * counts and data are read from the store at each call. The base class handles attaching,
 * detaching and resets, while each subclass names the signal to follow, the list's size and its
 * roles. A store signal leads to a full reset, after which views read the rows again.
 */
#include "store/AccountListModels.h"

#include "store/DeploymentStore.h"

using namespace Qt::StringLiterals;

namespace quorvane {

AccountListModel::AccountListModel(QObject* parent) : QAbstractListModel(parent) {}

void AccountListModel::setStore(DeploymentStore* store)
{
    if (store == m_store) {
        return;
    }
    if (!m_store.isNull()) {
        // Drops both the list signal and the destroyed connection, so the old store can no longer
        // reset this model.
        disconnect(m_store, nullptr, this, nullptr);
    }
    beginResetModel();
    m_store = store;
    if (!m_store.isNull()) {
        follow(*m_store);
        // QPointer is already null when destroyed is emitted, so the reset leaves views with 0
        // rows.
        connect(m_store, &QObject::destroyed, this, &AccountListModel::reset);
    }
    endResetModel();
    Q_EMIT countChanged();
    Q_EMIT storeChanged();
}

int AccountListModel::rowCount(const QModelIndex& parent) const
{
    // The null test has to come before size(), which dereferences the store.
    return parent.isValid() || m_store.isNull() ? 0 : size();
}

void AccountListModel::reset()
{
    beginResetModel();
    endResetModel();
    Q_EMIT countChanged();
}

// ---- teams ----

void TeamListModel::follow(DeploymentStore& store)
{
    connect(&store, &DeploymentStore::teamsChanged, this, &TeamListModel::reset);
}

int TeamListModel::size() const
{
    return int(store()->teams().size());
}

QVariant TeamListModel::data(const QModelIndex& index, int role) const
{
    // Also guards the store pointer: without a store there are 0 rows, so no index passes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Team& team = store()->teams().at(index.row());
    switch (role) {
    case TeamIdRole:
        return team.id;
    case SlugRole:
        return team.slug;
    case NameRole:
        return team.nameText();
    case TitleRole:
    case Qt::DisplayRole:
        return team.nameText().isEmpty() ? team.slug : team.nameText();
    default:
        return {};
    }
}

QHash<int, QByteArray> TeamListModel::roleNames() const
{
    // Replaces the default role names, so QML delegates reach the display text as "title".
    return {{TeamIdRole, "teamId"}, {SlugRole, "slug"}, {NameRole, "name"}, {TitleRole, "title"}};
}

QVariant TeamListModel::at(int row) const
{
    if (row < 0 || row >= rowCount()) {
        // A null variant arrives in QML as null, where an empty QVariant would be undefined.
        return QVariant::fromValue(nullptr);
    }
    return QVariant::fromValue(store()->teams().at(row));
}

// ---- projects ----

void ProjectListModel::follow(DeploymentStore& store)
{
    connect(&store, &DeploymentStore::projectsChanged, this, &ProjectListModel::reset);
}

int ProjectListModel::size() const
{
    return int(store()->projects().size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Project& project = store()->projects().at(index.row());
    switch (role) {
    case ProjectIdRole:
        return project.id;
    case NameRole:
    case Qt::DisplayRole:
        return project.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProjectListModel::roleNames() const
{
    return {{ProjectIdRole, "projectId"}, {NameRole, "name"}};
}

QVariant ProjectListModel::at(int row) const
{
    // With 2 projects, rows 0 and 1 pass and row 2 gives null; without a store every row does.
    if (row < 0 || row >= rowCount()) {
        return QVariant::fromValue(nullptr);
    }
    return QVariant::fromValue(store()->projects().at(row));
}

} // namespace quorvane
