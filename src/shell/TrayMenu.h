#pragma once

#include "model/Deployment.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QMenu;

namespace quorvane {

// The tray icon's menu: the newest deployments with their state, then "Open Quorvane", "Refresh"
// and "Quit". Hosts that export menus (GNOME's AppIndicator extension, Plasma, waybar) draw it from
// the D-Bus menu; the XEmbed tray and hosts that only ask for a context menu get a QMenu of it.
class TrayMenu : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        int id = 0;
        QString label; // as the user reads it, without mnemonics
        bool enabled = true;
        bool separator = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // Deployments listed at most, newest first.
    static constexpr int maxDeployments = 5;
    // A label is cut to this many characters (with an ellipsis): names come from the service.
    static constexpr int maxLabelLength = 60;
    static constexpr int openId = 1;
    static constexpr int refreshId = 2;
    static constexpr int quitId = 3;

    explicit TrayMenu(QObject* parent = nullptr);

    // What the menu lists; announces changed() only when an entry differs.
    void setDeployments(const QList<Deployment>& deployments, bool signedIn);

    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    // Bumped on every change of the entries.
    [[nodiscard]] uint revision() const { return m_revision; }
    [[nodiscard]] bool contains(int id) const;

    // The user chose an entry: announces what it asks for, after the caller has returned (a host's
    // call over the bus is answered before the popup opens or the application quits). False for
    // an id that is not in the menu or not enabled.
    bool trigger(int id);

    // A menu of the same entries that triggers them; it follows later changes.
    [[nodiscard]] std::unique_ptr<QMenu> createMenu();

    // "name: State", one line and at most maxLabelLength characters.
    [[nodiscard]] static QString deploymentLabel(const Deployment& deployment);

Q_SIGNALS:
    void changed();
    void openDeploymentRequested(const QString& uid);
    void openRequested();
    void refreshRequested();
    void quitRequested();

private:
    void fill(QMenu* menu);

    QList<Entry> m_entries;
    // The uid of each deployment entry. Ids are kept per uid while it is listed, so a click that
    // crosses a refresh still opens the deployment the user saw.
    QHash<int, QString> m_uids;
    int m_nextId = 100;
    uint m_revision = 1;
};

} // namespace quorvane
