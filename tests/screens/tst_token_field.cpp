#include "ScreenScene.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;
using quorvane::testing::ScreenScene;

namespace {

const QString secret = u"tok_secret_0123456789"_s;

// Every text that assistive technology can read from the interface and everything below it.
QStringList accessibleTexts(QAccessibleInterface* node)
{
    QStringList texts;
    if (node == nullptr) {
        return texts;
    }
    for (const auto kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
        texts << node->text(kind);
    }
    if (QAccessibleTextInterface* text = node->textInterface()) {
        texts << text->text(0, text->characterCount());
    }
    for (int i = 0; i < node->childCount(); ++i) {
        texts << accessibleTexts(node->child(i));
    }
    return texts;
}

// A text change as the accessibility bridge receives it: whether it can read it, and what it says.
struct TextEvent
{
    bool readable = false;
    QString text;
};

QList<TextEvent>& textEvents()
{
    static QList<TextEvent> events;
    return events;
}

void recordTextEvent(QAccessibleEvent* event)
{
    QString text;
    switch (event->type()) {
    case QAccessible::TextInserted:
        text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        text = static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        break;
    default:
        return;
    }
    // The AT-SPI bridge forwards a text change only for an interface that has text.
    QAccessibleInterface* node = event->accessibleInterface();
    textEvents().append({node != nullptr && node->textInterface() != nullptr, text});
}

} // namespace

// The masked token field on a real X server, where the primary selection and the accessibility
// bridge exist: nothing of the token reaches either, nor the clipboard.
class TokenFieldTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScreenScene> scene;
    QQuickItem* field = nullptr;

public:
    // The accessibility bridge runs only when the desktop asks for it; this asks.
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private:
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(&scene->window(), c.toLatin1());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb"_s) {
            QSKIP("needs an X server (run through with-xvfb.sh)");
        }
        QVERIFY(QGuiApplication::clipboard()->supportsSelection());
    }

    void init()
    {
        scene = std::make_unique<ScreenScene>(QSize(320, 80));
        field = scene->load(u"TokenField"_s, {});
        QVERIFY(field);
        scene->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene->window(), 30'000));
        scene->click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        type(secret);
        QCOMPARE(field->property("text").toString(), secret);
    }

    void cleanup() { scene.reset(); }

    // Selecting, copying and cutting in every way leave the clipboard and the primary selection
    // as they were.
    void selectionAndClipboardStayClean()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(u"clipboard before"_s, QClipboard::Clipboard);
        clipboard->setText(u"selection before"_s, QClipboard::Selection);
        QTRY_COMPARE(clipboard->text(QClipboard::Selection), u"selection before"_s);

        // With the keyboard, the mouse (a drag and a double click), then copy and cut.
        QTest::keyClick(&scene->window(), Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(&scene->window(), Qt::Key_End);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!field->property("selectedText").toString().isEmpty());
        const QPoint left = field->mapToScene(QPointF(14, field->height() / 2)).toPoint();
        const QPoint right = field->mapToScene(QPointF(field->width() - 14, field->height() / 2)).toPoint();
        QTest::mousePress(&scene->window(), Qt::LeftButton, {}, left);
        QTest::mouseMove(&scene->window(), right);
        QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, right);
        QTest::mouseDClick(&scene->window(), Qt::LeftButton, {}, left);
        QTest::keyClick(&scene->window(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_Insert, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_Delete, Qt::ShiftModifier);
        QTest::qWait(100);

        QCOMPARE(clipboard->text(QClipboard::Clipboard), u"clipboard before"_s);
        QCOMPARE(clipboard->text(QClipboard::Selection), u"selection before"_s);
        QCOMPARE(field->property("text").toString(), secret);

        // Pasting the primary selection with the middle button still works.
        QTest::keyClick(&scene->window(), Qt::Key_End);
        QTest::mouseClick(&scene->window(), Qt::MiddleButton, {}, right);
        QTRY_COMPARE(field->property("text").toString(), secret + u"selection before"_s);
    }

    // Assistive technology gets a label and the mask, never the text, and no edit it can read.
    void accessibilitySeesOnlyTheMask()
    {
        QAccessible::setActive(true);
        QVERIFY(QAccessible::isActive());
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(field);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::EditableText);
        QVERIFY(node->state().passwordEdit);
        QVERIFY(node->state().focused);
        QCOMPARE(node->text(QAccessible::Name), u"Access token"_s);
        QCOMPARE(node->text(QAccessible::Value), QString(secret.size(), u'•'));
        QVERIFY(node->rect().isValid());
        QVERIFY(node->parent());
        QVERIFY(node->parent()->indexOfChild(node) >= 0);

        const QStringList everything =
            accessibleTexts(QAccessible::queryAccessibleInterface(&scene->window()));
        QVERIFY(everything.contains(u"Access token"_s));
        for (const QString& seen : everything) {
            QVERIFY2(!seen.contains(u"secret"_s), qPrintable(seen));
        }

        textEvents().clear();
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&recordTextEvent);
        QTest::keyClick(&scene->window(), Qt::Key_End);
        type(u"more"_s);
        QTest::keyClick(&scene->window(), Qt::Key_Backspace);
        QTest::keyClick(&scene->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&scene->window(), Qt::Key_Delete);
        QAccessible::installUpdateHandler(previous);
        QCOMPARE(field->property("text").toString(), QString());
        for (const TextEvent& event : std::as_const(textEvents())) {
            QVERIFY2(!event.readable, qPrintable(event.text));
        }
        QAccessible::setActive(false);
    }
};

QTEST_MAIN(TokenFieldTest)

#include "tst_token_field.moc"
