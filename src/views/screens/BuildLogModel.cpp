#include "views/screens/BuildLogModel.h"

#include "api/VercelAPI.h"
#include "store/DeploymentStore.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

// What tells two events of one moment apart; the service gives ids, the rest is a fallback.
QString keyOf(const BuildEvent& event)
{
    if (!event.id.isEmpty())
        return event.id;
    if (!event.serial.isEmpty())
        return u"serial:"_s + event.serial;
    return event.type + u'\n' + event.text;
}

QString kindName(BuildLogLineKind kind)
{
    switch (kind) {
    case BuildLogLineKind::Command:
        return u"command"_s;
    case BuildLogLineKind::Error:
        return u"error"_s;
    case BuildLogLineKind::Note:
        return u"note"_s;
    case BuildLogLineKind::Output:
        break;
    }
    return u"output"_s;
}

int& inFlight()
{
    static int count = 0;
    return count;
}

// Counts a read from its start to the end of its coroutine, however it ends.
struct InFlight
{
    InFlight() { ++inFlight(); }
    ~InFlight() { --inFlight(); }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

bool isRunning(std::optional<DeploymentState> state)
{
    return state && isUnfinished(*state);
}

} // namespace

BuildLogModel::BuildLogModel(QObject* parent) : QAbstractListModel(parent)
{
    m_timer.setInterval(followInterval);
    connect(&m_timer, &QTimer::timeout, this, &BuildLogModel::readNewer);
}

BuildLogModel::~BuildLogModel() = default;

int BuildLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant BuildLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const BuildLogLine& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return line.text;
    case KindRole:
        return kindName(line.kind);
    case IsErrorRole:
        return line.kind == BuildLogLineKind::Error;
    default:
        return {};
    }
}

QHash<int, QByteArray> BuildLogModel::roleNames() const
{
    return {{TextRole, "line"}, {KindRole, "kind"}, {IsErrorRole, "isError"}};
}

DeploymentStore* BuildLogModel::store() const
{
    return m_store.data();
}

void BuildLogModel::setStore(DeploymentStore* store)
{
    if (store == m_store)
        return;
    disconnect(m_storeConnection);
    m_store = store;
    if (m_store)
        m_storeConnection =
            connect(m_store, &DeploymentStore::deploymentsChanged, this, &BuildLogModel::updateState);
    reset();
    Q_EMIT storeChanged();
    updateState();
}

void BuildLogModel::setDeploymentId(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    m_state.reset();
    reset();
    Q_EMIT deploymentIdChanged();
    updateState();
}

void BuildLogModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    reconsider();
}

bool BuildLogModel::inProgress() const
{
    return isRunning(m_state);
}

void BuildLogModel::reset()
{
    // Answers still on their way belong to the old log.
    ++m_generation;
    setBusy(false);
    setTimerRunning(false);
    beginResetModel();
    m_lines.clear();
    endResetModel();
    m_newest.reset();
    m_idsAtNewest.clear();
    m_oldest.reset();
    m_idsAtOldest.clear();
    m_loadedOnce = false;
    m_followed = false;
    m_failedRead.reset();
    m_trimmed = false;
    Q_EMIT trimmedChanged();
    setHasEarlier(false);
    setStatus(Status::Idle);
    Q_EMIT countChanged();
}

void BuildLogModel::updateState()
{
    std::optional<DeploymentState> state = m_state;
    if (m_store) {
        const QList<Deployment>& deployments = m_store->deployments();
        const auto found = std::ranges::find(deployments, m_uid, &Deployment::uid);
        // One that left the list keeps the state it was last seen in.
        if (found != deployments.cend())
            state = found->state;
    }
    if (state != m_state) {
        m_state = state;
        Q_EMIT deploymentStateChanged();
    }
    reconsider();
}

void BuildLogModel::reconsider()
{
    if (!m_store || m_uid.isEmpty() || !m_active || m_status == Status::Failed) {
        setTimerRunning(false);
        return;
    }
    if (!m_loadedOnce) {
        if (!m_busy && (failedBuild() || inProgress()))
            start(Read::Newest);
        return;
    }
    if (inProgress()) {
        if (!m_timer.isActive()) {
            setTimerRunning(true);
            readNewer();
        }
        return;
    }
    setTimerRunning(false);
    // The build ended since the last read: what it wrote last (the error, above all) is read once.
    if (m_followed && !m_busy) {
        m_followed = false;
        start(Read::Newer);
    }
}

void BuildLogModel::readNewer()
{
    if (!m_busy && m_store && !m_uid.isEmpty())
        start(Read::Newer);
}

void BuildLogModel::load()
{
    if (!m_store || m_uid.isEmpty() || m_busy)
        return;
    start(Read::Newest);
}

void BuildLogModel::retry()
{
    if (m_status != Status::Failed || m_busy)
        return;
    const Read read = m_failedRead.value_or(Read::Newest);
    m_failedRead.reset();
    start(m_loadedOnce ? read : Read::Newest);
}

void BuildLogModel::loadEarlier()
{
    if (!m_busy && hasEarlier() && m_oldest)
        start(Read::Earlier);
}

QString BuildLogModel::plainText() const
{
    QString text;
    qsizetype size = 0;
    for (const BuildLogLine& line : m_lines)
        size += line.text.size() + 1;
    text.reserve(size);
    for (const BuildLogLine& line : m_lines) {
        text += line.text;
        text += u'\n';
    }
    return text;
}

void BuildLogModel::start(Read read)
{
    if (!m_store)
        return;
    setBusy(true);
    if (read == Read::Newest)
        setStatus(Status::Loading);
    // Dropping the unfinished task lets it run on and free itself when the answer comes.
    [[maybe_unused]] QCoro::Task<> task = run(read, m_generation);
}

int BuildLogModel::readsInFlight()
{
    return inFlight();
}

QCoro::Task<> BuildLogModel::run(Read read, quint64 generation)
{
    const InFlight counted;
    const QPointer<BuildLogModel> self(this);
    const QPointer<DeploymentStore> store = m_store;
    const QString uid = m_uid;
    const bool wasRunning = inProgress();
    using Query = VercelAPI::EventsQuery;
    const int pages = read == Read::Newer ? pagesPerTick : 1;
    for (int page = 0; page < pages; ++page) {
        Query query;
        query.limit = pageSize;
        if (read == Read::Newer) {
            query.direction = Query::Direction::Forward;
            query.since = m_newest;
        } else if (read == Read::Earlier) {
            query.until = m_oldest;
        }
        auto events = co_await store->api().fetchDeploymentEvents(uid, query);
        if (!self || !store || generation != m_generation)
            co_return;
        if (!events) {
            setBusy(false);
            m_failedRead = read;
            setStatus(Status::Failed, events.error().description());
            setTimerRunning(false);
            // A token that no longer works ends the session, as everywhere else.
            if (events.error().is(APIError::Kind::InvalidToken))
                store->handleError(events.error());
            co_return;
        }
        const qsizetype before = m_lines.size();
        if (read == Read::Newest) {
            beginResetModel();
            m_lines.clear();
            endResetModel();
            m_newest.reset();
            m_idsAtNewest.clear();
            m_oldest.reset();
            m_idsAtOldest.clear();
            m_trimmed = false;
            Q_EMIT trimmedChanged();
            append(*events);
            m_loadedOnce = true;
            setHasEarlier(events->size() >= pageSize);
        } else if (read == Read::Earlier) {
            prepend(*events);
        } else {
            append(*events);
        }
        // A short page is the end; a full one that brought nothing new would bring the same again.
        if (events->size() < pageSize || m_lines.size() == before)
            break;
    }
    setBusy(false);
    if (wasRunning)
        m_followed = true;
    setStatus(Status::Loaded);
    reconsider();
}

void BuildLogModel::append(const QList<BuildEvent>& events)
{
    QList<BuildLogLine> added;
    for (const BuildEvent& event : events) {
        const QString key = keyOf(event);
        if (m_newest && (event.created < *m_newest || (event.created == *m_newest && m_idsAtNewest.contains(key))))
            continue;
        if (!m_newest || event.created > *m_newest) {
            m_newest = event.created;
            m_idsAtNewest.clear();
        }
        m_idsAtNewest.insert(key);
        if (!m_oldest || event.created < *m_oldest) {
            m_oldest = event.created;
            m_idsAtOldest.clear();
        }
        if (event.created == *m_oldest)
            m_idsAtOldest.insert(key);
        added += buildlog::linesOf(event);
    }
    if (added.isEmpty())
        return;
    // Only the newest maxLines of a long page are worth inserting at all.
    if (added.size() > maxLines)
        added.remove(0, added.size() - maxLines);
    const int first = int(m_lines.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    m_lines += added;
    endInsertRows();
    trimFront();
    Q_EMIT countChanged();
    Q_EMIT appended();
}

void BuildLogModel::prepend(const QList<BuildEvent>& events)
{
    QList<BuildLogLine> added;
    std::optional<qint64> oldest = m_oldest;
    QSet<QString> idsAtOldest = m_idsAtOldest;
    for (const BuildEvent& event : events) {
        const QString key = keyOf(event);
        if (m_oldest && (event.created > *m_oldest || (event.created == *m_oldest && m_idsAtOldest.contains(key))))
            continue;
        if (!oldest || event.created < *oldest) {
            oldest = event.created;
            idsAtOldest.clear();
        }
        if (event.created == *oldest)
            idsAtOldest.insert(key);
        added += buildlog::linesOf(event);
    }
    m_oldest = oldest;
    m_idsAtOldest = idsAtOldest;
    const qsizetype room = maxLines - m_lines.size();
    bool more = events.size() >= pageSize && !added.isEmpty();
    if (added.size() >= room) {
        added.remove(0, added.size() - room);
        more = false;
        m_trimmed = true;
        Q_EMIT trimmedChanged();
    }
    setHasEarlier(more);
    if (added.isEmpty())
        return;
    beginInsertRows({}, 0, int(added.size()) - 1);
    m_lines = added + m_lines;
    endInsertRows();
    Q_EMIT countChanged();
}

void BuildLogModel::trimFront()
{
    const qsizetype excess = m_lines.size() - maxLines;
    if (excess <= 0)
        return;
    beginRemoveRows({}, 0, int(excess) - 1);
    m_lines.remove(0, excess);
    endRemoveRows();
    if (!m_trimmed) {
        m_trimmed = true;
        Q_EMIT trimmedChanged();
    }
    setHasEarlier(false);
}

void BuildLogModel::setStatus(Status status, QString error)
{
    if (status == m_status && error == m_error)
        return;
    m_status = status;
    m_error = std::move(error);
    Q_EMIT statusChanged();
}

void BuildLogModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT readingChanged();
}

void BuildLogModel::setHasEarlier(bool value)
{
    if (value == m_hasEarlier)
        return;
    m_hasEarlier = value;
    Q_EMIT hasEarlierChanged();
}

void BuildLogModel::setTimerRunning(bool running)
{
    if (running == m_timer.isActive())
        return;
    if (running)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT followingChanged();
}

} // namespace quorvane
