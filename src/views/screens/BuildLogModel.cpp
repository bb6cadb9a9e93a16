#include "views/screens/BuildLogModel.h"

#include "store/DeploymentStore.h"

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

QString kindName(BuildLogLineKind kind)
{
    switch (kind) {
    case BuildLogLineKind::Command:
        return u"command"_s;
    case BuildLogLineKind::Error:
        return u"error"_s;
    case BuildLogLineKind::Note:
        return u"note"_s;
    case BuildLogLineKind::Warning:
        return u"warning"_s;
    case BuildLogLineKind::Output:
        break;
    }
    return u"output"_s;
}

const QList<BuildLogLine>& noLines()
{
    static const QList<BuildLogLine> none;
    return none;
}

} // namespace

BuildLogModel::BuildLogModel(QObject* parent) : QAbstractListModel(parent) {}

BuildLogModel::~BuildLogModel() = default;

int BuildLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines().size());
}

QVariant BuildLogModel::data(const QModelIndex& index, int role) const
{
    const QList<BuildLogLine>& all = lines();
    if (!index.isValid() || index.row() >= all.size())
        return {};
    const BuildLogLine& line = all.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return BuildLogFollower::shownText(line);
    case KindRole:
        return kindName(line.kind);
    case IsErrorRole:
        return line.kind == BuildLogLineKind::Error;
    case IsCutRole:
        return line.text.size() + line.cutChars > BuildLogFollower::shownChars;
    default:
        return {};
    }
}

QHash<int, QByteArray> BuildLogModel::roleNames() const
{
    return {{TextRole, "line"}, {KindRole, "kind"}, {IsErrorRole, "isError"}, {IsCutRole, "isCut"}};
}

DeploymentStore* BuildLogModel::store() const
{
    return m_store.data();
}

void BuildLogModel::setStore(DeploymentStore* store)
{
    if (store == m_store)
        return;
    beginResetModel();
    m_follower.reset();
    m_store = store;
    if (m_store) {
        m_follower = std::make_unique<BuildLogFollower>(*m_store);
        BuildLogFollower* f = m_follower.get();
        connect(f, &BuildLogFollower::linesAboutToBeReset, this, [this] { beginResetModel(); });
        connect(f, &BuildLogFollower::linesReset, this, [this] {
            endResetModel();
            Q_EMIT widestLineChanged();
        });
        connect(f, &BuildLogFollower::linesAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(f, &BuildLogFollower::linesInserted, this, [this] {
            endInsertRows();
            Q_EMIT widestLineChanged();
        });
        connect(f, &BuildLogFollower::linesAboutToBeRemoved, this,
                [this](int first, int last) { beginRemoveRows({}, first, last); });
        connect(f, &BuildLogFollower::linesRemoved, this, [this] {
            endRemoveRows();
            Q_EMIT widestLineChanged();
        });
        connect(f, &BuildLogFollower::statusChanged, this, &BuildLogModel::statusChanged);
        connect(f, &BuildLogFollower::followingChanged, this, &BuildLogModel::followingChanged);
        connect(f, &BuildLogFollower::hasEarlierChanged, this, &BuildLogModel::hasEarlierChanged);
        connect(f, &BuildLogFollower::trimmedChanged, this, &BuildLogModel::trimmedChanged);
        connect(f, &BuildLogFollower::deploymentStateChanged, this, &BuildLogModel::deploymentStateChanged);
        connect(f, &BuildLogFollower::countChanged, this, &BuildLogModel::countChanged);
        connect(f, &BuildLogFollower::readingChanged, this, &BuildLogModel::readingChanged);
        connect(f, &BuildLogFollower::appended, this, &BuildLogModel::appended);
    }
    endResetModel();
    Q_EMIT storeChanged();
    Q_EMIT statusChanged();
    Q_EMIT followingChanged();
    Q_EMIT hasEarlierChanged();
    Q_EMIT trimmedChanged();
    Q_EMIT deploymentStateChanged();
    Q_EMIT countChanged();
    Q_EMIT readingChanged();
    Q_EMIT widestLineChanged();
    if (m_follower) {
        m_follower->setDeploymentId(m_uid);
        m_follower->setActive(m_active);
    }
}

void BuildLogModel::setDeploymentId(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    if (m_follower)
        m_follower->setDeploymentId(uid);
    Q_EMIT deploymentIdChanged();
}

void BuildLogModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_follower)
        m_follower->setActive(active);
    Q_EMIT activeChanged();
}

BuildLogModel::Status BuildLogModel::status() const
{
    return m_follower ? Status(int(m_follower->status())) : Status::Idle;
}

QString BuildLogModel::errorMessage() const
{
    return m_follower ? m_follower->errorMessage() : QString();
}

const QList<BuildLogLine>& BuildLogModel::lines() const
{
    return m_follower ? m_follower->lines() : noLines();
}

void BuildLogModel::load()
{
    if (m_follower)
        m_follower->load();
}

void BuildLogModel::retry()
{
    if (m_follower)
        m_follower->retry();
}

void BuildLogModel::readNewer()
{
    if (m_follower)
        m_follower->readNewer();
}

void BuildLogModel::loadEarlier()
{
    if (m_follower)
        m_follower->loadEarlier();
}

int BuildLogModel::widestLine() const
{
    qsizetype widest = 0;
    for (const BuildLogLine& line : lines()) {
        const qsizetype shown = std::min(line.text.size(), BuildLogFollower::shownChars);
        // Only a cut line has its marker; it is short next to the shown part.
        widest = std::max(widest, shown + 7 * line.text.first(shown).count(u'\t') +
                                      (line.text.size() + line.cutChars > BuildLogFollower::shownChars ? 32 : 0));
    }
    return int(widest);
}

QString BuildLogModel::plainText() const
{
    return m_follower ? m_follower->plainText() : QString();
}

} // namespace quorvane
