#pragma once

#include <QObject>

namespace quorvane {

// Tells the popup window that one of its own native menus is open. The menu takes activation and
// the pointer grab from the popup, which must then not take that for the user clicking elsewhere,
// and takes both back when the menu closes.
class PopupMenus : public QObject
{
    Q_OBJECT

public:
    static PopupMenus& shared();

    [[nodiscard]] bool isOpen() const { return m_open > 0; }
    void menuOpened();
    void menuClosed();

Q_SIGNALS:
    void opened();
    // The last open menu has closed.
    void closed();

private:
    int m_open = 0;
};

} // namespace quorvane
