#pragma once

#include "api/APIError.h"
#include "model/BuildEvent.h"
#include "model/Deployment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quorvane {

class DeploymentStore;

// The build log of one deployment: the newest lines of its build output, read from the service a
// page at a time. While the build runs and the follower is active (its page shown in a visible
// popup) it asks every followInterval for what is new and reads on until it has the newest event;
// once the build has ended it reads on to the end, so a failed build ends with its error.
//
// Bounded in lines and in characters: at most maxLines lines, of which each keeps at most
// maxLineChars characters, and all together at most maxChars. Past maxChars the oldest long lines
// keep only their first shownChars characters: Copy Log copies the newest lines whole and the
// oldest long ones cut, each cut line ending in a marker that says how much is missing.
class BuildLogFollower : public QObject
{
    Q_OBJECT

public:
    enum class Status { Idle, Loading, Loaded, Failed };
    Q_ENUM(Status)

    static constexpr int maxLines = 2000;
    static constexpr int pageSize = 100;
    // Characters of a line that a view shows; the rest is behind the marker.
    static constexpr qsizetype shownChars = 500;
    // A longer line is cut where it is read.
    static constexpr qsizetype maxLineChars = 100'000;
    // Characters kept over the whole log (6 MB of text): every line's shown part, and whole lines
    // within 2 million characters more.
    static constexpr qsizetype maxChars = qsizetype(maxLines) * shownChars + 2'000'000;
    static constexpr std::chrono::milliseconds followInterval{2000};

    explicit BuildLogFollower(DeploymentStore& store, QObject* parent = nullptr);
    ~BuildLogFollower() override;

    [[nodiscard]] const QString& deploymentId() const { return m_uid; }
    void setDeploymentId(const QString& uid);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);

    [[nodiscard]] Status status() const { return m_status; }
    // The client's message for the last failure; empty unless status is Failed.
    [[nodiscard]] const QString& errorMessage() const { return m_error; }
    // Asking for new lines every followInterval.
    [[nodiscard]] bool following() const { return m_timer.isActive(); }
    // The service has older lines than the first one here, and there is room for them.
    [[nodiscard]] bool hasEarlier() const { return m_hasEarlier && m_lines.size() < maxLines; }
    // Older lines were let go to stay within maxLines.
    [[nodiscard]] bool trimmed() const { return m_trimmed; }
    [[nodiscard]] bool failedBuild() const { return m_state == DeploymentState::Error; }
    [[nodiscard]] bool inProgress() const;
    [[nodiscard]] bool reading() const { return m_busy; }
    [[nodiscard]] const QList<BuildLogLine>& lines() const { return m_lines; }
    // Characters the lines keep, all together.
    [[nodiscard]] qsizetype keptChars() const { return m_keptChars; }
    // What a view shows of a line: its first shownChars characters, then the marker.
    [[nodiscard]] static QString shownText(const BuildLogLine& line);
    // The line as kept, with the marker when part of it was let go.
    [[nodiscard]] static QString wholeText(const BuildLogLine& line);
    // Reads of all followers still waiting for the service, also of followers already gone:
    // whoever takes the client or the service down waits for none to be left.
    [[nodiscard]] static int readsInFlight();

    // Reads the newest page (again): "Load Log", and a retry after a failed first read.
    void load();
    // After a failure: reads again what failed.
    void retry();
    // Reads what the build wrote since the last line, until it has the newest; each follow tick
    // does this. Nothing when a read is under way.
    void readNewer();
    // Reads the page before the first line, while there is room.
    void loadEarlier();
    // The whole kept log, one line per line, no markup or escapes.
    [[nodiscard]] QString plainText() const;

Q_SIGNALS:
    void statusChanged();
    void followingChanged();
    void hasEarlierChanged();
    void trimmedChanged();
    void deploymentStateChanged();
    void countChanged();
    void readingChanged();
    // A read brought lines to the end of the log.
    void appended();
    // Around every change of lines(), for a list model over them; first and last are rows.
    void linesAboutToBeReset();
    void linesReset();
    void linesAboutToBeInserted(int first, int last);
    void linesInserted();
    void linesAboutToBeRemoved(int first, int last);
    void linesRemoved();

private:
    enum class Read { Newest, Newer, Earlier };

    void reset();
    void clearLines();
    void updateState();
    // Starts or stops what the state and activity call for.
    void reconsider();
    void start(Read read);
    QCoro::Task<> run(Read read, quint64 generation);
    void setStatus(Status status, QString error = {});
    void setBusy(bool busy);
    void setHasEarlier(bool value);
    void setTrimmed(bool value);
    void setTimerRunning(bool running);
    // Takes the events after the newest one kept; the number of events taken.
    int append(const QList<BuildEvent>& events);
    void prepend(const QList<BuildEvent>& events);
    void trimFront();
    // Cuts the oldest long lines to their shown part until the log is within maxChars.
    void keepWithinChars();
    void insertRows(int first, QList<BuildLogLine> added);

    QPointer<DeploymentStore> m_store;
    QString m_uid;
    bool m_active = false;
    std::optional<DeploymentState> m_state;
    Status m_status = Status::Idle;
    QString m_error;
    std::optional<Read> m_failedRead;
    QList<BuildLogLine> m_lines;
    qsizetype m_keptChars = 0;
    // Lines before this one have been cut to their shown part already.
    qsizetype m_squeezedUpTo = 0;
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
