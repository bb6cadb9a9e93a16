#include "views/list/DeploymentListModel.h"

#include "store/DeploymentStore.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

DeploymentListModel::DeploymentListModel(QObject* parent) : QAbstractListModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &DeploymentListModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &DeploymentListModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &DeploymentListModel::countChanged);
}

DeploymentStore* DeploymentListModel::store() const
{
    return m_store.data();
}

void DeploymentListModel::setStore(DeploymentStore* store)
{
    if (store == m_store) {
        return;
    }
    if (!m_store.isNull()) {
        disconnect(m_store, nullptr, this, nullptr);
    }
    m_store = store;
    if (!m_store.isNull()) {
        connect(m_store, &DeploymentStore::deploymentsChanged, this, &DeploymentListModel::sync);
        connect(m_store, &DeploymentStore::currentProductionDeploymentIdsChanged, this,
                &DeploymentListModel::syncProduction);
        connect(m_store, &QObject::destroyed, this, &DeploymentListModel::sync);
    }
    sync();
    Q_EMIT storeChanged();
}

int DeploymentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeploymentListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = m_rows.at(index.row());
    const Deployment& d = row.deployment;
    switch (role) {
    case DeploymentRole:
        return QVariant::fromValue(d);
    case UidRole:
        return d.uid;
    case NameRole:
    case Qt::DisplayRole:
        return d.name;
    case UrlRole:
        return d.url;
    case CreatedRole:
        // A double, as QML numbers are.
        return double(d.created);
    case StateRole:
        return d.stateText();
    case TargetRole:
        return d.targetText();
    case BranchRole:
        return d.branch();
    case CommitMessageRole:
        return d.commitMessage();
    case InspectorUrlRole:
        return d.inspectorUrlText();
    case IsCurrentProductionRole:
        return row.isCurrentProduction;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeploymentListModel::roleNames() const
{
    return {
        {DeploymentRole, "deployment"},
        {UidRole, "uid"},
        {NameRole, "name"},
        {UrlRole, "url"},
        {CreatedRole, "created"},
        {StateRole, "deploymentState"},
        {TargetRole, "target"},
        {BranchRole, "branch"},
        {CommitMessageRole, "commitMessage"},
        {InspectorUrlRole, "inspectorUrl"},
        {IsCurrentProductionRole, "isCurrentProduction"},
    };
}

QVariant DeploymentListModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return {};
    }
    return QVariant::fromValue(m_rows.at(row).deployment);
}

int DeploymentListModel::indexOf(const QString& uid) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).deployment.uid == uid) {
            return int(i);
        }
    }
    return -1;
}

bool DeploymentListModel::isCurrentProduction(const QString& uid) const
{
    return !m_store.isNull() && m_store->currentProductionDeploymentIds().contains(uid);
}

void DeploymentListModel::sync()
{
    apply(m_store.isNull() ? QList<Deployment>() : m_store->deployments());
}

void DeploymentListModel::apply(const QList<Deployment>& next)
{
    // The common refresh: the same deployments in the same order, perhaps with new records.
    const bool sameRows =
        next.size() == m_rows.size() &&
        std::equal(next.cbegin(), next.cend(), m_rows.cbegin(),
                   [](const Deployment& d, const Row& row) { return d.uid == row.deployment.uid; });
    if (sameRows) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            update(int(i), next.at(i));
        }
        m_publishedAt = double(QDateTime::currentMSecsSinceEpoch());
        Q_EMIT publishedAtChanged();
        return;
    }

    QSet<QString> wanted;
    wanted.reserve(next.size());
    for (const Deployment& d : next) {
        wanted.insert(d.uid);
    }

    // Rows that went, removed in contiguous runs from the end.
    for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
        if (wanted.contains(m_rows.at(last).deployment.uid)) {
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !wanted.contains(m_rows.at(first - 1).deployment.uid)) {
            --first;
        }
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // How many rows not yet put in place carry each uid.
    QHash<QString, int> pending;
    pending.reserve(m_rows.size());
    for (const Row& row : std::as_const(m_rows)) {
        ++pending[row.deployment.uid];
    }

    for (qsizetype i = 0; i < next.size(); ++i) {
        const Deployment& want = next.at(i);
        if (i < m_rows.size() && m_rows.at(i).deployment.uid == want.uid) {
            --pending[want.uid];
            update(int(i), want);
            continue;
        }
        if (pending.value(want.uid) > 0) {
            qsizetype from = i + 1;
            while (m_rows.at(from).deployment.uid != want.uid) {
                ++from;
            }
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
            --pending[want.uid];
            update(int(i), want);
            continue;
        }
        // A run of deployments not listed yet goes in at once.
        qsizetype end = i + 1;
        while (end < next.size() && pending.value(next.at(end).uid) == 0) {
            ++end;
        }
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k) {
            m_rows.insert(k, Row{next.at(k), isCurrentProduction(next.at(k).uid)});
        }
        endInsertRows();
        i = end - 1;
    }

    // Left over only when the old list held a uid twice.
    if (m_rows.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(m_rows.size() - 1));
        m_rows.resize(next.size());
        endRemoveRows();
    }

    m_publishedAt = double(QDateTime::currentMSecsSinceEpoch());
    Q_EMIT publishedAtChanged();
}

void DeploymentListModel::update(int row, const Deployment& deployment)
{
    Row& current = m_rows[row];
    const bool production = isCurrentProduction(deployment.uid);
    if (!(current.deployment == deployment)) {
        current.deployment = deployment;
        current.isCurrentProduction = production;
        Q_EMIT dataChanged(index(row), index(row));
    } else if (current.isCurrentProduction != production) {
        current.isCurrentProduction = production;
        Q_EMIT dataChanged(index(row), index(row), {IsCurrentProductionRole});
    }
}

void DeploymentListModel::syncProduction()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        const bool production = isCurrentProduction(row.deployment.uid);
        if (row.isCurrentProduction != production) {
            row.isCurrentProduction = production;
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {IsCurrentProductionRole});
        }
    }
}

} // namespace quorvane
