#include "components/Appearance.h"
#include "components/NativeMenu.h"
#include "support/Contrast.h"

#include <QAccessible>
#include <QAction>
#include <QJSEngine>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStyleHints>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

// A field to Tab from, then the control over a visual of its own, as a caller lays it out.
constexpr auto scene = R"(
import QtQuick
import com.quorvane.components

Rectangle {
    width: 320
    height: 200
    color: "white"
    property string chosen

    TextInput {
        objectName: "field"
        x: 10; y: 10; width: 100; height: 20
        activeFocusOnTab: true
    }
    Rectangle {
        x: 40; y: 50; width: 200; height: 28
        color: "#eeeeee"
        DropdownMenu {
            objectName: "dropdown"
            anchors.fill: parent
            label: "Team"
        }
    }
}
)";

// The lines of a menu as shown: "-" for a separator, "*" after a checked title, "[ ]" after a
// title that shows an empty check box.
QString lines(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out << u"-"_s;
            continue;
        }
        // iconText is the title as displayed, without mnemonic marks.
        QString line = action->iconText();
        if (action->isCheckable()) {
            line += action->isChecked() ? u"*"_s : u"[ ]"_s;
        }
        out << line;
    }
    return out.join(u'|');
}

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class DropdownMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(m_view->engine());
        component.setData(scene, QUrl());
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_view->contentItem());
        m_view->resize(320, 200);
        m_view->setPosition(100, 100);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), 30'000));
        m_dropdown = m_root->findChild<QQuickItem*>(u"dropdown"_s);
        QVERIFY(m_dropdown);
        m_menu = m_dropdown->findChild<NativeMenu*>();
        QVERIFY(m_menu);
    }

    void cleanup()
    {
        m_menu->close();
        QGuiApplication::styleHints()->setTabFocusBehavior(m_tabFocus);
        m_root.reset();
        m_view.reset();
    }

    // Separators stand only between non-empty sections, unchecked items show no box.
    void sections_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("shown");
        QTest::newRow("trailing empty section") << u"[[{title: 'A'}], []]"_s << u"A"_s;
        QTest::newRow("leading empty section")
            << u"[[], [{title: 'B'}, {title: 'C', isChecked: true}]]"_s << u"B|C*"_s;
        QTest::newRow("two sections")
            << u"[[{title: 'A', isChecked: false}], [{title: 'B'}]]"_s << u"A|-|B"_s;
        QTest::newRow("names as written") << u"[[{title: 'R&D'}, {title: 'a\\tb'}]]"_s << u"R&D|a b"_s;
    }
    void sections()
    {
        QFETCH(QString, sections);
        QFETCH(QString, shown);
        setSections(sections);
        QVERIFY(QMetaObject::invokeMethod(m_dropdown, "open"));
        QVERIFY(m_menu->isOpen());
        const QMenu* menu = m_menu->lastMenuForTesting();
        QVERIFY(menu);
        QCOMPARE(lines(*menu), shown);
    }

    void nothingToShowOpensNothing()
    {
        setSections(u"[[], []]"_s);
        QVERIFY(QMetaObject::invokeMethod(m_dropdown, "open"));
        QVERIFY(!m_menu->isOpen());
    }

    // The value assistive technology reads is the first checked title, in section order.
    void accessibleValue_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("value");
        QTest::newRow("none checked") << u"[[{title: 'A'}], [{title: 'B', isChecked: false}]]"_s << QString();
        QTest::newRow("two checked in two sections")
            << u"[[{title: 'A'}], [{title: 'B', isChecked: true}], [{title: 'C', isChecked: true}]]"_s
            << u"B"_s;
        QTest::newRow("two checked in one section")
            << u"[[{title: 'A'}, {title: 'B', isChecked: true}, {title: 'C', isChecked: true}]]"_s << u"B"_s;
        QTest::newRow("no sections") << u"[]"_s << QString();
    }
    void accessibleValue()
    {
        QFETCH(QString, sections);
        QFETCH(QString, value);
        setSections(u"[[{title: 'Z', isChecked: true}]]"_s);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_dropdown);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Value), u"Z"_s);
        // The content is replaced whole on every change.
        setSections(sections);
        QCOMPARE(iface->text(QAccessible::Value), value);
        // AT-SPI has no value text: a screen reader reads the choice as the combo box's text.
        QAccessibleTextInterface* text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), value);
        QCOMPARE(text->text(0, -1), value);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), u"Team"_s);
    }

    // It hangs in the window's tree where a screen reader walking it finds it.
    void accessibleTree()
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_dropdown);
        QVERIFY(iface);
        QAccessibleInterface* parent = iface->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(iface) >= 0);
        const QPoint topLeft = m_view->mapToGlobal(QPoint(40, 50));
        QCOMPARE(iface->rect(), QRect(topLeft, QSize(200, 28)));
        QCOMPARE(iface->window(), m_view.get());
    }

    // Click and the accessibility press open it at the control's left edge, 9 below it, at least
    // as wide.
    void opensBelowAtLeastAsWide_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << u"click"_s;
        QTest::newRow("accessibility press") << u"press"_s;
    }
    void opensBelowAtLeastAsWide()
    {
        QFETCH(QString, how);
        setSections(u"[[{title: 'A'}]]"_s);
        if (how == u"click"_s) {
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(60, 60));
        } else {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_dropdown);
            QVERIFY(iface && iface->actionInterface());
            QVERIFY(
                iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QVERIFY(m_menu->isOpen());
        QMenu* menu = m_menu->lastMenuForTesting();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->geometry().topLeft(), m_view->mapToGlobal(QPoint(40, 50 + 28 + 9)));
        QVERIFY2(menu->width() >= 200, qPrintable(QString::number(menu->width())));
    }

    // The menu's edge and the line between its sections stand out from its fill by 3 : 1 at least
    // in both appearances: the desktop style draws them as shades of the fill.
    void menuLinesStandOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void menuLinesStandOut()
    {
        QFETCH(bool, dark);
        Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
        setSections(u"[[{title: 'Alpha'}], [{title: 'Beta'}]]"_s);
        QVERIFY(QMetaObject::invokeMethod(m_dropdown, "open"));
        QMenu* menu = m_menu->lastMenuForTesting();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const QImage image = menu->grab().toImage();
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        const QRect separator = menu->actionGeometry(actions.at(1));
        const QRect first = menu->actionGeometry(actions.at(0));
        // The fill beside the first item's text, clear of the edge.
        const QColor fill = image.pixelColor(first.right() - 4, first.top() + 2);
        const QColor edge = image.pixelColor(0, image.height() / 2);
        QColor line = fill;
        for (int y = separator.top(); y <= separator.bottom(); ++y) {
            const QColor c = image.pixelColor(separator.center().x(), y);
            if (contrast(c, fill) > contrast(line, fill)) {
                line = c;
            }
        }
        Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
        QVERIFY2(contrast(edge, fill) >= 3.0,
                 qPrintable(u"edge %1 on %2: %3"_s.arg(edge.name(), fill.name()).arg(contrast(edge, fill))));
        QVERIFY2(contrast(line, fill) >= 3.0,
                 qPrintable(u"separator %1 on %2: %3"_s.arg(line.name(), fill.name()).arg(contrast(line, fill))));
    }

    void highlightedItemReads_data() { menuLinesStandOut_data(); }
    // The label of the item under the pointer or the keys, on the highlight the menu draws.
    void highlightedItemReads()
    {
        QFETCH(bool, dark);
        Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
        setSections(u"[[{title: 'Alpha'}, {title: 'Beta'}]]"_s);
        QVERIFY(QMetaObject::invokeMethod(m_dropdown, "open"));
        QMenu* menu = m_menu->lastMenuForTesting();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(menu->actions().at(0));
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
        const QRect item = menu->actionGeometry(menu->actions().at(0)).adjusted(2, 1, -2, -1);
        const QColor fill = quorvane::testing::surroundingColor(image, item);
        const QColor label = quorvane::testing::inkColor(image, item, fill);
        QVERIFY2(contrast(label, fill) >= 4.5,
                 qPrintable(u"label %1 on %2: %3"_s.arg(label.name(), fill.name()).arg(contrast(label, fill))));
    }

    // Space and Return open it whatever modifiers are held; other keys go on to the caller.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Alt+Space")
            << int(Qt::Key_Space) << int(Qt::ControlModifier | Qt::AltModifier) << true;
        QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        setSections(u"[[{title: 'A'}]]"_s);
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get(), 30'000));
        m_dropdown->forceActiveFocus();
        QVERIFY(m_dropdown->hasActiveFocus());
        QTest::keyClick(m_view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_menu->isOpen(), opens);
    }

    // Tab reaches it only when the desktop asks Tab to reach every control.
    void tabFocus_data()
    {
        QTest::addColumn<int>("behavior");
        QTest::addColumn<bool>("reached");
        QTest::newRow("all controls") << int(Qt::TabFocusAllControls) << true;
        QTest::newRow("text controls only") << int(Qt::TabFocusTextControls) << false;
    }
    void tabFocus()
    {
        QFETCH(int, behavior);
        QFETCH(bool, reached);
        QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusBehavior(behavior));
        setSections(u"[[{title: 'A'}]]"_s);
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get(), 30'000));
        auto* field = m_root->findChild<QQuickItem*>(u"field"_s);
        field->forceActiveFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Tab);
        QCOMPARE(m_dropdown->hasActiveFocus(), reached);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_dropdown);
        QCOMPARE(bool(iface->state().focusable), reached);
        QCOMPARE(bool(iface->state().focused), reached);
        auto* ring = m_dropdown->findChild<QQuickItem*>(u"focusRing"_s);
        QVERIFY(ring);
        QCOMPARE(ring->isVisible(), reached);
        if (reached) {
            QTest::keyClick(m_view.get(), Qt::Key_Space);
            QVERIFY(m_menu->isOpen());
        }
    }

private:
    void setSections(const QString& source)
    {
        const QJSValue sections = m_view->engine()->evaluate(source);
        QVERIFY(!sections.isError());
        QVERIFY(m_dropdown->setProperty("sections", QVariant::fromValue(sections)));
    }

    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QQuickItem> m_root;
    QQuickItem* m_dropdown = nullptr;
    NativeMenu* m_menu = nullptr;
    Qt::TabFocusBehavior m_tabFocus = QGuiApplication::styleHints()->tabFocusBehavior();
};

QTEST_MAIN(DropdownMenuTest)
#include "tst_dropdown_menu.moc"
