#pragma once

#include "model/Deployment.h"
#include "store/DeploymentStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// The store's deployments as rows keyed by uid.
//
// When the store publishes a new list the rows are brought in line with it by uid: rows that went
// are removed, new ones inserted, moved ones moved, and only rows whose record (or production
// flag) changed report a change. A refresh that changes one deployment therefore redraws one row
// and leaves the others, and the scroll position, where they are.
class DeploymentListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The store whose deployments are listed; null lists nothing.
    Q_PROPERTY(DeploymentStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Number of rows.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // When the store last published its deployments (ms since the epoch), so that rows can word
    // their ages afresh at every refresh.
    Q_PROPERTY(double publishedAt READ publishedAt NOTIFY publishedAtChanged)

public:
    enum Role
    {
        DeploymentRole = Qt::UserRole + 1, // the Deployment record
        UidRole,
        NameRole,
        UrlRole,
        CreatedRole,
        StateRole, // the service's raw text, e.g. "READY"
        TargetRole,
        BranchRole,
        CommitMessageRole,
        InspectorUrlRole,
        IsCurrentProductionRole,
    };
    Q_ENUM(Role)

    explicit DeploymentListModel(QObject* parent = nullptr);

    [[nodiscard]] DeploymentStore* store() const;
    void setStore(DeploymentStore* store);
    [[nodiscard]] double publishedAt() const { return m_publishedAt; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // Brings the rows in line with a list, as a new list from the store does; for tests of orders
    // that the service does not produce.
    void apply(const QList<Deployment>& next);

    // The Deployment record of a row; null out of range.
    Q_INVOKABLE [[nodiscard]] QVariant get(int row) const;
    // The row of a uid; -1 when it is not listed.
    Q_INVOKABLE [[nodiscard]] int indexOf(const QString& uid) const;

Q_SIGNALS:
    void storeChanged();
    void countChanged();
    void publishedAtChanged();

private:
    struct Row
    {
        Deployment deployment;
        bool isCurrentProduction = false;
    };

    // Brings the rows in line with the store's list.
    void sync();
    // Re-reads the production flag of every row.
    void syncProduction();
    void update(int row, const Deployment& deployment);
    [[nodiscard]] bool isCurrentProduction(const QString& uid) const;

    QPointer<DeploymentStore> m_store;
    QList<Row> m_rows;
    double m_publishedAt = 0;
};

} // namespace quorvane
