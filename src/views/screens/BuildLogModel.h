#pragma once

#include "api/APIError.h"
#include "model/BuildEvent.h"
#include "model/Deployment.h"
#include "store/DeploymentStore.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace quorvane {

// The build log of one deployment, for the detail page: the newest lines of its build output, at
// most maxLines of them, read from the service a page at a time. While the build runs and the page
// is active (shown, in a visible popup) it asks for what is new every followInterval; once the
// build has ended it reads the rest once and stops.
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

public:
    enum class Status { Idle, Loading, Loaded, Failed };
    Q_ENUM(Status)
    enum Role { TextRole = Qt::UserRole + 1, KindRole, IsErrorRole };

    static constexpr int maxLines = 2000;
    static constexpr int pageSize = 100;
    // Pages read back to back when a running build got ahead; the next tick reads on.
    static constexpr int pagesPerTick = 5;
    static constexpr std::chrono::milliseconds followInterval{2000};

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

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] const QString& errorMessage() const { return m_error; }
    [[nodiscard]] bool following() const { return m_timer.isActive(); }
    [[nodiscard]] bool hasEarlier() const { return m_hasEarlier && m_lines.size() < maxLines; }
    [[nodiscard]] bool trimmed() const { return m_trimmed; }
    [[nodiscard]] bool failedBuild() const { return m_state == DeploymentState::Error; }
    [[nodiscard]] bool inProgress() const;
    [[nodiscard]] const QList<BuildLogLine>& lines() const { return m_lines; }
    [[nodiscard]] bool reading() const { return m_busy; }
    // Reads of all models still waiting for the service, also of models already gone: whoever
    // takes the client or the service down waits for none to be left.
    [[nodiscard]] static int readsInFlight();

    // Reads the newest page (again); the page's "Load Log" and a retry after a failed first read.
    Q_INVOKABLE void load();
    // After a failure: reads again what failed.
    Q_INVOKABLE void retry();
    // Reads what the build wrote since the last line, up to pagesPerTick pages; each follow tick
    // does this. Nothing when a read is under way.
    Q_INVOKABLE void readNewer();
    // Reads the page before the first line, while there is room.
    Q_INVOKABLE void loadEarlier();
    // The whole loaded log, one line per line, no markup or escapes.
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
    // A read brought lines to the end of the log.
    void appended();

private:
    enum class Read { Newest, Newer, Earlier };

    void reset();
    void updateState();
    // Starts or stops what the state and activity call for.
    void reconsider();
    void start(Read read);
    QCoro::Task<> run(Read read, quint64 generation);
    void setStatus(Status status, QString error = {});
    void setBusy(bool busy);
    void setHasEarlier(bool value);
    void setTimerRunning(bool running);
    void append(const QList<BuildEvent>& events);
    void prepend(const QList<BuildEvent>& events);
    void trimFront();

    QPointer<DeploymentStore> m_store;
    QMetaObject::Connection m_storeConnection;
    QString m_uid;
    bool m_active = false;
    std::optional<DeploymentState> m_state;
    Status m_status = Status::Idle;
    QString m_error;
    std::optional<Read> m_failedRead;
    QList<BuildLogLine> m_lines;
    bool m_hasEarlier = false;
    bool m_trimmed = false;
    bool m_loadedOnce = false;
    // Where the loaded range ends, with the ids seen at exactly those moments: the service's since
    // and until may or may not include their own moment.
    std::optional<qint64> m_newest;
    QSet<QString> m_idsAtNewest;
    std::optional<qint64> m_oldest;
    QSet<QString> m_idsAtOldest;
    bool m_busy = false;
    // A read happened while the build ran, so its end is still to be read.
    bool m_followed = false;
    quint64 m_generation = 0;
    QTimer m_timer;
};

} // namespace quorvane
