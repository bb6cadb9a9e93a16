#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QMenu>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace quorvane {

// A native pop-up menu opened from QML: sections of items, separated by lines, each item running
// its own action once chosen.
class NativeMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The menu is on screen.
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)

public:
    // One line of a menu as built from the sections.
    struct Entry
    {
        bool separator = false;
        QString title;
        // A short secondary label, shown apart from the title at the trailing edge.
        QString detail;
        bool checkable = false;
        bool checked = false;
        bool enabled = true;
        QJSValue action;
    };

    explicit NativeMenu(QObject* parent = nullptr);
    ~NativeMenu() override;

    // sections: an array of arrays of { title, detail (optional), checked (optional: shows a check state),
    // enabled (optional), action (function) }. Empty sections are skipped; a separator stands only
    // between two non-empty ones.
    [[nodiscard]] static QList<Entry> entries(const QJSValue& sections);

    // Opens at (x, y) in the anchor's coordinates, at least minWidth wide. False when no menu can
    // be shown (nothing to list, no widget application).
    Q_INVOKABLE bool popup(QQuickItem* anchor, qreal x, qreal y, const QJSValue& sections, qreal minWidth = 0);
    Q_INVOKABLE void close();

    [[nodiscard]] bool isOpen() const { return m_open; }
    // The menu on screen, or null.
    [[nodiscard]] QMenu* lastMenuForTesting() const { return m_menu; }

Q_SIGNALS:
    void isOpenChanged();
    void closed();

private:
    void setOpen(bool open);

    QPointer<QMenu> m_menu;
    bool m_open = false;
};

// Puts the application's open menus in its accessibility tree, beside its windows. Qt leaves a
// pop-up window out of the application's children, so a screen reader walking the tree would not
// find an open menu. Call once, before the first window is shown.
void exposeOpenMenus();

} // namespace quorvane
