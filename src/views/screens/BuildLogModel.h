#pragma once

#include "model/BuildEvent.h"
#include "store/BuildLogFollower.h"
#include "store/DeploymentStore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>

namespace quorvane {

// The build log of one deployment for the detail page: the rows of a BuildLogFollower, which reads
// and follows the log; this only shows it. Each row shows a line's first
// BuildLogFollower::shownChars characters, with a marker when there is more.
class BuildLogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    // The store: its client reads the log, its list says how far the build is.
    Q_PROPERTY(DeploymentStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The uid of the deployment whose log this is.
    Q_PROPERTY(QString deploymentId READ deploymentId WRITE setDeploymentId NOTIFY deploymentIdChanged)
    // The page is shown in a visible popup; nothing is asked for otherwise.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The client's message for the last failure; empty unless status is Failed.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    // Asking for new lines every followInterval.
    Q_PROPERTY(bool following READ following NOTIFY followingChanged)
    // The service has older lines than the first one here, and there is room for them.
    Q_PROPERTY(bool hasEarlier READ hasEarlier NOTIFY hasEarlierChanged)
    // Older lines were let go to stay within maxLines.
    Q_PROPERTY(bool trimmed READ trimmed NOTIFY trimmedChanged)
    // The deployment failed: its log opens at the end, where the error is.
    Q_PROPERTY(bool failedBuild READ failedBuild NOTIFY deploymentStateChanged)
    // The build has not ended.
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY deploymentStateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // A read is under way.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    // Characters in the longest row as shown (a tab counted as 8): how wide the rows scroll.
    Q_PROPERTY(int widestLine READ widestLine NOTIFY widestLineChanged)

public:
    // The follower's, in the same order.
    enum class Status { Idle, Loading, Loaded, Failed };
    Q_ENUM(Status)
    enum Role { TextRole = Qt::UserRole + 1, KindRole, IsErrorRole, IsCutRole };

    static constexpr int maxLines = BuildLogFollower::maxLines;
    static constexpr int pageSize = BuildLogFollower::pageSize;
    static constexpr std::chrono::milliseconds followInterval = BuildLogFollower::followInterval;

    explicit BuildLogModel(QObject* parent = nullptr);
    ~BuildLogModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] DeploymentStore* store() const;
    void setStore(DeploymentStore* store);
    [[nodiscard]] const QString& deploymentId() const { return m_uid; }
    void setDeploymentId(const QString& uid);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);

    [[nodiscard]] Status status() const;
    [[nodiscard]] QString errorMessage() const;
    [[nodiscard]] bool following() const { return m_follower && m_follower->following(); }
    [[nodiscard]] bool hasEarlier() const { return m_follower && m_follower->hasEarlier(); }
    [[nodiscard]] bool trimmed() const { return m_follower && m_follower->trimmed(); }
    [[nodiscard]] bool failedBuild() const { return m_follower && m_follower->failedBuild(); }
    [[nodiscard]] bool inProgress() const { return m_follower && m_follower->inProgress(); }
    [[nodiscard]] const QList<BuildLogLine>& lines() const;
    [[nodiscard]] bool reading() const { return m_follower && m_follower->reading(); }
    [[nodiscard]] int widestLine() const;
    // The follower behind the rows; null without a store.
    [[nodiscard]] BuildLogFollower* follower() const { return m_follower.get(); }
    [[nodiscard]] static int readsInFlight() { return BuildLogFollower::readsInFlight(); }

    Q_INVOKABLE void load();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void readNewer();
    Q_INVOKABLE void loadEarlier();
    // The whole kept log, for Copy Log: every line as kept, long ones whole within the log's bound.
    Q_INVOKABLE [[nodiscard]] QString plainText() const;

Q_SIGNALS:
    void storeChanged();
    void deploymentIdChanged();
    void activeChanged();
    void statusChanged();
    void followingChanged();
    void hasEarlierChanged();
    void trimmedChanged();
    void deploymentStateChanged();
    void countChanged();
    void readingChanged();
    void widestLineChanged();
    // A read brought lines to the end of the log.
    void appended();

private:
    QPointer<DeploymentStore> m_store;
    std::unique_ptr<BuildLogFollower> m_follower;
    QString m_uid;
    bool m_active = false;
};

} // namespace quorvane
