/*
 * Keeps the tray menu as a flat list of entries and turns a chosen id back into a signal.
 * setDeployments rebuilds the list and, when it differs, raises the revision and emits changed(),
 * on which the QMenus from createMenu refill themselves. Their clicks come back through trigger,
 * which finds the deployment's uid by id.
 */
#include "shell/TrayMenu.h"

#include "components/Theme.h"

#include <QMenu>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Shares one number space with the fixed ids 1 to 3 and the deployments' ids, which start at 100.
constexpr int menuSeparatorId = 4;

QString menuLine(QString text)
{
    // Line breaks and other controls become spaces, then runs of spaces collapse: "a\n\tb" gives
    // "a b".
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return text.simplified();
}

} // namespace

TrayMenu::TrayMenu(QObject* parent) : QObject(parent)
{
    setDeployments({}, false);
    // The call above has already raised the revision to 2; the first list counts as 1.
    m_revision = 1;
}

QString TrayMenu::deploymentLabel(const Deployment& deployment)
{
    //: A deployment in the tray menu: %1 is its name, %2 its state.
    QString label = tr("%1: %2").arg(menuLine(deployment.name), stateTitle(deployment.state));
    if (label.size() > maxLabelLength) {
        // A label of 70 becomes its first 59 characters, trimmed, plus the ellipsis, so 60 at
        // most.
        label = label.left(maxLabelLength - 1).trimmed() + u'\u2026';
    }
    return label;
}

void TrayMenu::setDeployments(const QList<Deployment>& deployments, bool signedIn)
{
    QHash<QString, int> previous;
    for (auto it = m_uids.cbegin(); it != m_uids.cend(); ++it) {
        previous.insert(it.value(), it.key());
    }
    QList<Entry> entries;
    QHash<int, QString> uids;
    if (signedIn) {
        for (const Deployment& deployment : deployments) {
            if (uids.size() == maxDeployments) {
                break;
            }
            // key() gives 0 for a uid not yet listed, and no id is 0. Empty and repeated uids do
            // not use up one of the five places.
            if (deployment.uid.isEmpty() || uids.key(deployment.uid) != 0) {
                continue;
            }
            // A uid that dropped off the list and returns gets a new id, as only the last list is
            // remembered.
            const int id = previous.value(deployment.uid, 0) != 0 ? previous.value(deployment.uid) : m_nextId++;
            uids.insert(id, deployment.uid);
            entries << Entry{id, deploymentLabel(deployment)};
        }
        if (!entries.isEmpty()) {
            entries << Entry{menuSeparatorId, QString(), true, true};
        }
    }
    //: Tray menu entry that opens the popup.
    entries << Entry{openId, tr("Open Quorvane")}
            //: Tray menu entry: load the deployments now.
            << Entry{refreshId, tr("Refresh"), signedIn}
            //: Tray menu entry: end the application.
            << Entry{quitId, tr("Quit")};
    m_uids = uids;
    if (entries == m_entries) {
        return;
    }
    m_entries = entries;
    ++m_revision;
    Q_EMIT changed();
}

bool TrayMenu::contains(int id) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [id](const Entry& entry) { return entry.id == id; });
}

bool TrayMenu::trigger(int id)
{
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(), [id](const Entry& e) { return e.id == id; });
    if (entry == m_entries.cend() || entry->separator || !entry->enabled) {
        return false;
    }
    // Looked up now, because setDeployments may replace m_uids before the timer fires. For the
    // fixed entries it is empty and unused.
    const QString uid = m_uids.value(id);
    QTimer::singleShot(0, this, [this, id, uid] {
        switch (id) {
        case openId:
            Q_EMIT openRequested();
            break;
        case refreshId:
            Q_EMIT refreshRequested();
            break;
        case quitId:
            Q_EMIT quitRequested();
            break;
        default:
            Q_EMIT openDeploymentRequested(uid);
            break;
        }
    });
    return true;
}

std::unique_ptr<QMenu> TrayMenu::createMenu()
{
    auto menu = std::make_unique<QMenu>();
    fill(menu.get());
    // With the QMenu as context, the connection ends when the caller deletes the menu.
    connect(this, &TrayMenu::changed, menu.get(), [this, menu = menu.get()] { fill(menu); });
    return menu;
}

void TrayMenu::fill(QMenu* menu)
{
    menu->clear();
    for (const Entry& entry : m_entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QString text = entry.label;
        // A QMenu reads an ampersand as a mnemonic.
        QAction* action = menu->addAction(text.replace(u'&', u"&&"_s));
        action->setEnabled(entry.enabled);
        // The id is captured rather than the entry, since m_entries may be replaced before the
        // click.
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { trigger(id); });
    }
}

} // namespace quorvane
