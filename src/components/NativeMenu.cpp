#include "components/NativeMenu.h"

#include "components/Palette.h"
#include "components/PopupMenus.h"
#include "components/Theme.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The menu follows the popup's appearance, not the desktop style's idea of it.
QPalette menuPalette(bool dark)
{
    QPalette palette = QApplication::palette();
    // A desktop's own highlight may hold its white label below 4.5 : 1 (Fusion's is 3.7 : 1).
    palette.setColor(QPalette::Highlight, accentBlue().light);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    if (!dark) {
        return palette;
    }
    const QColor window = colorFromHex(u"1A1A1A");
    const QColor text = colorFromHex(u"EDEDED");
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        palette.setColor(role, window);
    }
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colorFromHex(u"8F8F8F"));
    palette.setColor(QPalette::Disabled, QPalette::Text, colorFromHex(u"8F8F8F"));
    palette.setColor(QPalette::Highlight, actionBlue().resolved(true));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// The desktop style draws a menu's edge and its separators as shades of the menu's own fill, which
// on a dark fill leaves them invisible; these are drawn in the palette's menu line instead.
class MenuStyle : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Fusion draws the edge with the panel, others as the frame.
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            if (element == PE_PanelMenu) {
                QProxyStyle::drawPrimitive(element, option, painter, widget);
            }
            painter->save();
            painter->setPen(QPen(line(), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator) {
            const QRect r = option->rect;
            const int margin = 5;
            painter->fillRect(QRect(r.left() + margin, r.center().y(), r.width() - 2 * margin, 1), line());
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    [[nodiscard]] static QColor line() { return menuLine().resolved(Theme::shared().dark()); }
};

QStyle* menuStyle()
{
    // Follows the application style; a widget does not own the style it is given.
    static auto* style = new MenuStyle;
    return style;
}

// A title shown as it is: QMenu takes "&" for a mnemonic mark and a tab for the start of the
// shortcut column, and titles are names the service sends.
QString menuText(QString title)
{
    title.replace(u'&', u"&&"_s);
    title.replace(u'\t', u' ');
    return title;
}

// The menus on screen, in the order they opened.
QList<QMenu*> openMenus()
{
    QList<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) {
            menus << menu;
        }
    }
    return menus;
}

class ApplicationWithMenus : public QAccessibleApplication
{
public:
    [[nodiscard]] int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(openMenus().size());
    }

    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        const QList<QMenu*> menus = openMenus();
        return index - windows < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(index - windows))
                                              : nullptr;
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || child == nullptr) {
            return index;
        }
        const int found = int(openMenus().indexOf(qobject_cast<QMenu*>(child->object())));
        return found >= 0 ? QAccessibleApplication::childCount() + found : -1;
    }
};

QAccessibleInterface* applicationFactory(const QString& className, QObject* object)
{
    if (object != nullptr && object == QCoreApplication::instance() && className == "QApplication"_L1) {
        return new ApplicationWithMenus;
    }
    return nullptr;
}

} // namespace

void exposeOpenMenus()
{
    static const bool installed = [] {
        QAccessible::installFactory(&applicationFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The platform's bridge may have asked for the application's interface already.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    if (current != nullptr && dynamic_cast<ApplicationWithMenus*>(current) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
}

NativeMenu::NativeMenu(QObject* parent) : QObject(parent) {}

NativeMenu::~NativeMenu()
{
    if (m_menu) {
        // Not through close(): the menu's own hide would call back into this half-destroyed object.
        m_menu->disconnect(this);
        delete m_menu;
    }
    if (m_open) {
        PopupMenus::shared().menuClosed();
    }
}

QList<NativeMenu::Entry> NativeMenu::entries(const QJSValue& sections)
{
    QList<Entry> result;
    const int sectionCount = sections.property(u"length"_s).toInt();
    for (int s = 0; s < sectionCount; ++s) {
        const QJSValue section = sections.property(s);
        const int itemCount = section.property(u"length"_s).toInt();
        if (itemCount == 0) {
            continue;
        }
        if (!result.isEmpty()) {
            Entry separator;
            separator.separator = true;
            result.append(separator);
        }
        for (int i = 0; i < itemCount; ++i) {
            const QJSValue item = section.property(i);
            Entry entry;
            entry.title = item.property(u"title"_s).toString();
            const QJSValue detail = item.property(u"detail"_s);
            if (!detail.isUndefined() && !detail.isNull())
                entry.detail = detail.toString();
            const QJSValue checked = item.property(u"checked"_s);
            entry.checkable = !checked.isUndefined() && !checked.isNull();
            entry.checked = checked.toBool();
            const QJSValue enabled = item.property(u"enabled"_s);
            entry.enabled = enabled.isUndefined() || enabled.toBool();
            entry.action = item.property(u"action"_s);
            result.append(entry);
        }
    }
    return result;
}

bool NativeMenu::popup(QQuickItem* anchor, qreal x, qreal y, const QJSValue& sections, qreal minWidth)
{
    // QMenu is a widget; a plain GUI application (some tests) has none to show.
    if (anchor == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QList<Entry> lines = entries(sections);
    if (lines.isEmpty()) {
        return false;
    }
    close();

    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyle(menuStyle());
    menu->setPalette(menuPalette(Theme::shared().dark()));
    for (const Entry& line : lines) {
        if (line.separator) {
            menu->addSeparator();
            continue;
        }
        // The text after a tab is the menu's trailing column, drawn as secondary text.
        QAction* action = menu->addAction(line.detail.isEmpty() ? menuText(line.title)
                                                                : menuText(line.title) + u'\t' + menuText(line.detail));
        action->setCheckable(line.checkable);
        action->setChecked(line.checked);
        action->setEnabled(line.enabled);
        QJSValue run = line.action;
        connect(action, &QAction::triggered, this, [this, menu, run]() mutable {
            // Chosen through assistive technology the item is triggered, and its menu stays open.
            menu->close();
            // After the menu is gone, so what the action opens or changes is not under it.
            QMetaObject::invokeMethod(
                this, [run]() mutable {
                    if (run.isCallable()) {
                        run.call();
                    }
                },
                Qt::QueuedConnection);
        });
    }
    menu->setMinimumWidth(qCeil(minWidth));
    connect(menu, &QMenu::aboutToHide, this, [this] { setOpen(false); });

    // Wayland places a popup only relative to its parent window.
    if (QQuickWindow* window = anchor->window()) {
        menu->winId();
        if (QWindow* handle = menu->windowHandle()) {
            handle->setTransientParent(window);
        }
    }
    m_menu = menu;
    setOpen(true);
    menu->popup(anchor->mapToGlobal(QPointF(x, y)).toPoint());
    return true;
}

void NativeMenu::close()
{
    if (m_menu) {
        m_menu->close();
    }
}

void NativeMenu::setOpen(bool open)
{
    if (m_open == open) {
        return;
    }
    m_open = open;
    if (open) {
        PopupMenus::shared().menuOpened();
    } else {
        PopupMenus::shared().menuClosed();
    }
    Q_EMIT isOpenChanged();
    if (!open) {
        Q_EMIT closed();
    }
}

} // namespace quorvane
