#include "store/BuildLogFollower.h"

#include "api/VercelAPI.h"
#include "store/DeploymentStore.h"

#include <QLocale>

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

// "49,500": the marker is in English like the rest of the page.
QString count(qsizetype n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(n));
}

// The event's lines, each cut to maxLineChars where it is read.
QList<BuildLogLine> boundedLinesOf(const BuildEvent& event)
{
    QList<BuildLogLine> lines = buildlog::linesOf(event);
    for (BuildLogLine& line : lines) {
        if (line.text.size() > BuildLogFollower::maxLineChars) {
            line.cutChars = line.text.size() - BuildLogFollower::maxLineChars;
            line.text = line.text.left(BuildLogFollower::maxLineChars);
        }
    }
    return lines;
}

qsizetype charsOf(const QList<BuildLogLine>& lines)
{
    qsizetype n = 0;
    for (const BuildLogLine& line : lines)
        n += line.text.size();
    return n;
}

} // namespace

BuildLogFollower::BuildLogFollower(DeploymentStore& store, QObject* parent) : QObject(parent), m_store(&store)
{
    m_timer.setInterval(followInterval);
    connect(&m_timer, &QTimer::timeout, this, &BuildLogFollower::readNewer);
    connect(&store, &DeploymentStore::deploymentsChanged, this, &BuildLogFollower::updateState);
}

BuildLogFollower::~BuildLogFollower() = default;

QString BuildLogFollower::shownText(const BuildLogLine& line)
{
    const qsizetype whole = line.text.size() + line.cutChars;
    if (whole <= shownChars)
        return line.text;
    // l10n: not translated yet: the marker follows the build log page, whose texts are still English.
    return line.text.left(shownChars) + u" \u2026 ["_s + count(whole - shownChars) + u" more characters]"_s;
}

QString BuildLogFollower::wholeText(const BuildLogLine& line)
{
    if (line.cutChars == 0)
        return line.text;
    // l10n: not translated yet: as above.
    return line.text + u" \u2026 ["_s + count(line.cutChars) + u" characters not kept]"_s;
}

void BuildLogFollower::setDeploymentId(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    m_state.reset();
    reset();
    updateState();
}

void BuildLogFollower::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    reconsider();
}

bool BuildLogFollower::inProgress() const
{
    return m_state && isUnfinished(*m_state);
}

void BuildLogFollower::clearLines()
{
    Q_EMIT linesAboutToBeReset();
    m_lines = QList<BuildLogLine>();
    m_keptChars = 0;
    m_squeezedUpTo = 0;
    Q_EMIT linesReset();
    m_newest.reset();
    m_idsAtNewest.clear();
    m_oldest.reset();
    m_idsAtOldest.clear();
    setTrimmed(false);
}

void BuildLogFollower::reset()
{
    // Answers still on their way belong to the old log.
    ++m_generation;
    setBusy(false);
    setTimerRunning(false);
    clearLines();
    m_loadedOnce = false;
    m_followed = false;
    m_failedRead.reset();
    setHasEarlier(false);
    setStatus(Status::Idle);
    Q_EMIT countChanged();
}

void BuildLogFollower::updateState()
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

void BuildLogFollower::reconsider()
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
    // The build ended since the last read: the rest of what it wrote (the error, above all) is
    // read to the end.
    if (m_followed && !m_busy) {
        m_followed = false;
        start(Read::Newer);
    }
}

void BuildLogFollower::readNewer()
{
    if (!m_busy && m_store && !m_uid.isEmpty())
        start(Read::Newer);
}

void BuildLogFollower::load()
{
    if (!m_store || m_uid.isEmpty() || m_busy)
        return;
    start(Read::Newest);
}

void BuildLogFollower::retry()
{
    if (m_status != Status::Failed || m_busy)
        return;
    const Read read = m_failedRead.value_or(Read::Newest);
    m_failedRead.reset();
    start(m_loadedOnce ? read : Read::Newest);
}

void BuildLogFollower::loadEarlier()
{
    if (!m_busy && hasEarlier() && m_oldest)
        start(Read::Earlier);
}

QString BuildLogFollower::plainText() const
{
    QString text;
    qsizetype size = 0;
    for (const BuildLogLine& line : m_lines)
        size += line.text.size() + 1 + (line.cutChars > 0 ? 40 : 0);
    text.reserve(size);
    for (const BuildLogLine& line : m_lines) {
        text += wholeText(line);
        text += u'\n';
    }
    return text;
}

void BuildLogFollower::start(Read read)
{
    if (!m_store)
        return;
    setBusy(true);
    if (read == Read::Newest)
        setStatus(Status::Loading);
    // Dropping the unfinished task lets it run on and free itself when the answer comes.
    [[maybe_unused]] QCoro::Task<> task = run(read, m_generation);
}

int BuildLogFollower::readsInFlight()
{
    return inFlight();
}

QCoro::Task<> BuildLogFollower::run(Read read, quint64 generation)
{
    const InFlight counted;
    const QPointer<BuildLogFollower> self(this);
    const QPointer<DeploymentStore> store = m_store;
    const QString uid = m_uid;
    const bool wasRunning = inProgress();
    using Query = VercelAPI::EventsQuery;
    // A read forward goes on until a page comes back short: the newest event has been read. Each
    // page waits for the service, so a long way to go holds nothing else up.
    for (;;) {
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
        int taken = 0;
        if (read == Read::Newest) {
            clearLines();
            taken = append(*events);
            m_loadedOnce = true;
            setHasEarlier(events->size() >= pageSize);
        } else if (read == Read::Earlier) {
            prepend(*events);
        } else {
            taken = append(*events);
        }
        // A short page is the end; a full one that brought nothing new (more than a page of
        // events at one moment) would bring the same again. Lines are no measure here: at the cap
        // every new line pushes an old one out.
        if (read != Read::Newer || events->size() < pageSize || taken == 0)
            break;
    }
    setBusy(false);
    if (wasRunning)
        m_followed = true;
    setStatus(Status::Loaded);
    reconsider();
}

int BuildLogFollower::append(const QList<BuildEvent>& events)
{
    QList<BuildLogLine> added;
    int taken = 0;
    for (const BuildEvent& event : events) {
        const QString key = keyOf(event);
        if (m_newest && (event.created < *m_newest || (event.created == *m_newest && m_idsAtNewest.contains(key))))
            continue;
        ++taken;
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
        added += boundedLinesOf(event);
    }
    if (added.isEmpty())
        return taken;
    // Only the newest maxLines of a long page are worth inserting at all.
    if (added.size() > maxLines) {
        added.remove(0, added.size() - maxLines);
        setTrimmed(true);
    }
    insertRows(int(m_lines.size()), std::move(added));
    trimFront();
    keepWithinChars();
    Q_EMIT countChanged();
    Q_EMIT appended();
    return taken;
}

void BuildLogFollower::prepend(const QList<BuildEvent>& events)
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
        added += boundedLinesOf(event);
    }
    m_oldest = oldest;
    m_idsAtOldest = idsAtOldest;
    const qsizetype room = maxLines - m_lines.size();
    bool more = events.size() >= pageSize && !added.isEmpty();
    if (added.size() >= room) {
        added.remove(0, added.size() - room);
        more = false;
        setTrimmed(true);
    }
    setHasEarlier(more);
    if (added.isEmpty())
        return;
    // What comes in at the front is the oldest: it is cut first if the log is over its bound.
    m_squeezedUpTo = 0;
    insertRows(0, std::move(added));
    keepWithinChars();
    Q_EMIT countChanged();
}

void BuildLogFollower::insertRows(int first, QList<BuildLogLine> added)
{
    const qsizetype chars = charsOf(added);
    Q_EMIT linesAboutToBeInserted(first, first + int(added.size()) - 1);
    if (first == 0) {
        added += m_lines;
        m_lines = std::move(added);
    } else {
        m_lines += added;
    }
    m_keptChars += chars;
    Q_EMIT linesInserted();
}

void BuildLogFollower::trimFront()
{
    const qsizetype excess = m_lines.size() - maxLines;
    if (excess <= 0)
        return;
    Q_EMIT linesAboutToBeRemoved(0, int(excess) - 1);
    for (qsizetype i = 0; i < excess; ++i)
        m_keptChars -= m_lines.at(i).text.size();
    m_lines.remove(0, excess);
    m_squeezedUpTo = std::max<qsizetype>(0, m_squeezedUpTo - excess);
    Q_EMIT linesRemoved();
    setTrimmed(true);
    setHasEarlier(false);
}

void BuildLogFollower::keepWithinChars()
{
    // Rows stay as they are: what a view shows of a line (its first shownChars characters) is the
    // same before and after.
    for (qsizetype i = m_squeezedUpTo; i < m_lines.size() && m_keptChars > maxChars; ++i) {
        BuildLogLine& line = m_lines[i];
        if (line.text.size() > shownChars) {
            const qsizetype before = line.text.size();
            line.cutChars += before - shownChars;
            // A new string, so the long one is given back now.
            line.text = line.text.left(shownChars);
            m_keptChars -= before - shownChars;
        }
        m_squeezedUpTo = i + 1;
    }
}

void BuildLogFollower::setStatus(Status status, QString error)
{
    if (status == m_status && error == m_error)
        return;
    m_status = status;
    m_error = std::move(error);
    Q_EMIT statusChanged();
}

void BuildLogFollower::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT readingChanged();
}

void BuildLogFollower::setHasEarlier(bool value)
{
    if (value == m_hasEarlier)
        return;
    m_hasEarlier = value;
    Q_EMIT hasEarlierChanged();
}

void BuildLogFollower::setTrimmed(bool value)
{
    if (value == m_trimmed)
        return;
    m_trimmed = value;
    Q_EMIT trimmedChanged();
}

void BuildLogFollower::setTimerRunning(bool running)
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
