#include "ScreenScene.h"
#include "components/NativeMenu.h"
#include "store/StoreFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::Browser;
using quorvane::testing::run;
using quorvane::testing::ScreenScene;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace {

const QString token = u"tok_login_0123456789"_s;
const QString tokenPage = u"https://vercel.com/account/tokens"_s;

} // namespace

// The sign-in page over the real store, the client and the local simulator.
class LoginViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<ScreenScene> scene;
    std::unique_ptr<Browser> browser;

    DeploymentStore& openSignedOut()
    {
        DeploymentStore& store = f->startStore(std::nullopt);
        if (!f->settle()) {
            qFatal("the store did not start");
        }
        scene = std::make_unique<ScreenScene>(QSize(380, 500));
        if (!scene->load(u"LoginView"_s, {{u"store"_s, QVariant::fromValue<QObject*>(&store)}})) {
            qFatal("the page did not load");
        }
        return store;
    }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return scene->item(name); }

    [[nodiscard]] QString text(const QString& name) const { return scene->text(name); }
    [[nodiscard]] QQuickItem* field() const { return item(u"tokenField"_s); }

    void toStepTwo()
    {
        scene->click(item(u"continueButton"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"stepTwo"_s)));
        QVERIFY(!item(u"stepOne"_s)->isVisible());
        // It fades in.
        QTRY_COMPARE(item(u"stepTwo"_s)->opacity(), 1.0);
    }

    void type(const QString& text)
    {
        scene->click(field());
        QTRY_VERIFY(field()->hasActiveFocus());
        for (const QChar c : text) {
            QTest::keyClick(&scene->window(), c.toLatin1());
        }
    }

    // The colour in the middle of the button's fill, a little below its label.
    QColor fillOf(const QString& name, const QString& shot)
    {
        QQuickItem* button = item(name);
        const QImage image = scene->grab(shot);
        const QPointF point = button->mapToScene(QPointF(6, button->height() / 2));
        return image.pixelColor(point.toPoint());
    }

    // "Bearer <token>" of every user request the simulator received.
    [[nodiscard]] QStringList userRequestTokens() const
    {
        QStringList tokens;
        for (const auto& request : f->sim.requests()) {
            if (request.target == u"/v2/user"_s) {
                tokens << QString::fromUtf8(request.header("Authorization"));
            }
        }
        return tokens;
    }

    // userRequestTokens() up to a marker request sent now through the store's client: a sign-in
    // started before it would have reached the service first.
    [[nodiscard]] QStringList markedUserRequests() const
    {
        const QString marker = u"tok_marker_0123456789"_s;
        if (run(f->api->validateToken(marker))) {
            return {u"the marker was accepted"_s};
        }
        QStringList tokens = userRequestTokens();
        if (tokens.isEmpty() || tokens.takeLast() != u"Bearer "_s + marker) {
            return {u"the marker did not arrive last"_s};
        }
        return tokens;
    }

public:
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

private Q_SLOTS:
    void init()
    {
        ScreenScene::setDark(false);
        browser = std::make_unique<Browser>();
        f = std::make_unique<StoreFixture>();
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
    }

    void cleanup()
    {
        // A sign-in runs on past the moment the store is signed in (it loads everything first);
        // the store must not go while it does.
        if (f && f->store) {
            QTRY_VERIFY_WITH_TIMEOUT(!f->store->isLoading(), 10000);
        }
        scene.reset();
        f.reset();
        browser.reset();
    }

    // Step 1 opens the token page and moves on; step 2 opens it again on request; Cancel goes
    // back and forgets the field and the message.
    void steps()
    {
        // Nothing in the page complains (a binding on a missing value, a type error).
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        openSignedOut();
        QTRY_VERIFY(ScreenScene::shown(item(u"stepOne"_s)));
        QVERIFY(!item(u"stepTwo"_s)->isVisible());
        scene->grab(u"login-step1"_s);

        toStepTwo();
        QCOMPARE(browser->opened, QList<QUrl>{QUrl(tokenPage)});
        scene->click(item(u"tokenPageLink"_s));
        QCOMPARE(browser->opened, (QList<QUrl>{QUrl(tokenPage), QUrl(tokenPage)}));

        type(u"wrong"_s);
        scene->click(item(u"connectButton"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"errorRow"_s)));
        scene->click(item(u"cancelButton"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"stepOne"_s)));
        toStepTwo();
        QCOMPARE(field()->property("text").toString(), QString());
        QVERIFY(!item(u"errorRow"_s)->isVisible());
    }

    // Between the steps the whole page moves with the step's ease-in-out: the brand glides through
    // the places between, both ways, and comes to rest where the new step puts it.
    void stepChangeMovesTheLayoutWithIt()
    {
        openSignedOut();
        QQuickItem* brand = item(u"brand"_s);
        QTRY_VERIFY(ScreenScene::shown(item(u"stepOne"_s)));
        QList<qreal> seen;
        connect(brand, &QQuickItem::yChanged, this, [&] { seen << brand->y(); });
        const auto glide = [&](QQuickItem* button) {
            seen.clear();
            const qreal from = brand->y();
            scene->click(button);
            QTest::qWait(400);
            const qreal to = brand->y();
            QVERIFY2(std::abs(to - from) > 40, qPrintable(u"from %1 to %2"_s.arg(from).arg(to)));
            const auto between = std::count_if(seen.cbegin(), seen.cend(), [&](qreal y) {
                return std::min(std::abs(y - from), std::abs(y - to)) > 2;
            });
            QVERIFY2(between > 0, qPrintable(u"jumped from %1 to %2 at once"_s.arg(from).arg(to)));
        };
        glide(item(u"continueButton"_s));
        QTRY_COMPARE(item(u"stepTwo"_s)->opacity(), 1.0);
        glide(item(u"cancelButton"_s));
    }

    // The caret of the empty field sits in front of the placeholder, not through its first letter.
    void caretClearsThePlaceholder()
    {
        openSignedOut();
        toStepTwo();
        scene->click(field());
        QTRY_VERIFY(field()->hasActiveFocus());
        QVERIFY(field()->property("cursorVisible").toBool());
        const QRectF caret = field()->property("cursorRectangle").toRectF();
        QQuickItem* placeholder = item(u"placeholder"_s);
        QCOMPARE(placeholder->opacity(), 1.0);
        const qreal start = placeholder->mapToItem(field(), QPointF(0, 0)).x();
        QVERIFY2(start >= caret.right() + 1, qPrintable(u"caret %1..%2, placeholder from %3"_s.arg(caret.left())
                                                             .arg(caret.right())
                                                             .arg(start)));
        // Typed text begins 12 in, as the field's padding says, and the placeholder just past the caret.
        QCOMPARE(caret.left(), 12.0);
        QVERIFY2(start <= caret.right() + 2, qPrintable(QString::number(start)));
    }

    // "Connect" acts only with text in the field; without, it is grey in both appearances.
    void connectNeedsText()
    {
        openSignedOut();
        toStepTwo();
        for (const bool dark : {false, true}) {
            ScreenScene::setDark(dark);
            const QString suffix = dark ? u"-dark"_s : u""_s;
            QQuickItem* connect = item(u"connectButton"_s);
            QVERIFY(!connect->isEnabled());
            QCOMPARE(fillOf(u"connectButton"_s, u"login-step2-empty"_s + suffix),
                     dark ? QColor(0x8F, 0x8F, 0x8F) : QColor(0x6E, 0x6E, 0x6E));
            QCOMPARE(item(u"placeholder"_s)->opacity(), 1.0);

            type(u"x"_s);
            QVERIFY(connect->isEnabled());
            QCOMPARE(fillOf(u"connectButton"_s, u"login-step2-typed"_s + suffix),
                     Theme::shared().primaryText());
            QCOMPARE(item(u"placeholder"_s)->opacity(), 0.0);
            QTest::keyClick(&scene->window(), Qt::Key_Backspace);
            QVERIFY(!connect->isEnabled());
        }
        // Clicking the disabled button sends nothing.
        f->sim.clearLog();
        scene->click(item(u"connectButton"_s));
        QCOMPARE(markedUserRequests(), QStringList{});
    }

    void pastedTokenIsTrimmed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+V") << u"ctrl-v"_s;
        QTest::newRow("Shift+Insert") << u"shift-insert"_s;
        QTest::newRow("context menu") << u"menu"_s;
    }

    // A token pasted with blanks and a line break is sent without them; the field keeps them.
    void pastedTokenIsTrimmed()
    {
        QFETCH(QString, how);
        DeploymentStore& store = openSignedOut();
        toStepTwo();
        const QString pasted = u"  "_s + token + u"\n"_s;
        QGuiApplication::clipboard()->setText(pasted);
        scene->click(field());
        QTRY_VERIFY(field()->hasActiveFocus());
        if (how == u"ctrl-v"_s) {
            QTest::keyClick(&scene->window(), Qt::Key_V, Qt::ControlModifier);
        } else if (how == u"shift-insert"_s) {
            QTest::keyClick(&scene->window(), Qt::Key_Insert, Qt::ShiftModifier);
        } else {
            auto* menu = field()->findChild<NativeMenu*>();
            QVERIFY(menu);
            scene->click(field(), Qt::RightButton);
            QTRY_VERIFY(menu->isOpen());
            QMenu* shown = menu->lastMenuForTesting();
            QCOMPARE(shown->actions().size(), 1);
            QCOMPARE(shown->actions().first()->text(), u"Paste"_s);
            QVERIFY(shown->actions().first()->isEnabled());
            QTest::mouseClick(shown, Qt::LeftButton, {},
                              shown->actionGeometry(shown->actions().first()).center());
            QTRY_VERIFY(!menu->isOpen());
        }
        QTRY_COMPARE(field()->property("text").toString(), pasted);

        f->sim.clearLog();
        scene->click(item(u"connectButton"_s));
        QTRY_VERIFY(store.isAuthenticated());
        QTRY_VERIFY(!scene->page()->property("isLoading").toBool());
        QCOMPARE(userRequestTokens().value(0), u"Bearer "_s + token);
        QCOMPARE(field()->property("text").toString(), pasted);
    }

    void rejectedTokenShowsTheStoresMessage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("unknown token") << u"tok_unknown"_s << u"Bearer tok_unknown"_s;
        // Blanks pass the emptiness test; the store gets an empty token and says why it fails.
        QTest::newRow("only blanks") << u"   "_s << u"Bearer"_s;
    }

    void rejectedTokenShowsTheStoresMessage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        DeploymentStore& store = openSignedOut();
        toStepTwo();
        type(typed);
        f->sim.clearLog();
        scene->click(item(u"connectButton"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"errorRow"_s)));
        QVERIFY(!store.isAuthenticated());
        QVERIFY(store.error().has_value());
        QCOMPARE(text(u"errorMessage"_s), *store.error());
        QVERIFY(text(u"errorMessage"_s) != u"Invalid token. Please try again."_s);
        QCOMPARE(userRequestTokens(), QStringList{sent});
        // The field is back for a correction, with the text as it was.
        QVERIFY(field()->isEnabled());
        QCOMPARE(field()->property("text").toString(), typed);
        QCOMPARE(item(u"connectButton"_s)->property("text").toString(), u"Connect"_s);
        scene->grab(u"login-rejected-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // While an attempt runs the field and "Connect" are disabled and the spinner turns; Cancel
    // still goes back, the attempt still ends, and its message waits for step 2.
    void cancelWhileConnecting()
    {
        openSignedOut();
        toStepTwo();
        type(u"tok_unknown"_s);
        f->sim.setFault(Route::User, Fault::hold().times(1).ignoringAuth());
        scene->click(item(u"connectButton"_s));
        QTRY_COMPARE(f->sim.heldCount(), 1);
        QQuickItem* connect = item(u"connectButton"_s);
        QVERIFY(!field()->isEnabled());
        QVERIFY(!connect->isEnabled());
        QCOMPARE(connect->property("text").toString(), u"Connecting..."_s);
        QTRY_VERIFY(ScreenScene::shown(connect->findChild<QQuickItem*>(u"spinner"_s)));
        QCOMPARE(fillOf(u"connectButton"_s, u"login-connecting"_s), QColor(0x6E, 0x6E, 0x6E));

        scene->click(item(u"cancelButton"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"stepOne"_s)));
        QCOMPARE(field()->property("text").toString(), QString());
        QVERIFY(scene->page()->property("isLoading").toBool());

        f->sim.releaseHeld();
        QTRY_VERIFY(!scene->page()->property("isLoading").toBool());
        QVERIFY(!text(u"errorMessage"_s).isEmpty());
        toStepTwo();
        QTRY_VERIFY(ScreenScene::shown(item(u"errorRow"_s)));
        QVERIFY(field()->isEnabled());
    }

    // Return in the field signs nobody in.
    void returnDoesNothing()
    {
        DeploymentStore& store = openSignedOut();
        toStepTwo();
        type(token);
        f->sim.clearLog();
        QTest::keyClick(&scene->window(), Qt::Key_Return);
        QTest::keyClick(&scene->window(), Qt::Key_Enter);
        QCOMPARE(markedUserRequests(), QStringList{});
        QVERIFY(!scene->page()->property("isLoading").toBool());
        QVERIFY(!store.isAuthenticated());
    }

    // The reason for a forced sign-out wraps inside the 32-point margins and is drawn whole.
    void signedOutReasonWraps()
    {
        DeploymentStore& store = f->startStore(token);
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        run(store.refresh());
        QVERIFY(!store.isAuthenticated());
        QCOMPARE(store.signedOutReason(), QString(DeploymentStore::tokenExpiredMessage));

        for (const bool dark : {false, true}) {
            ScreenScene::setDark(dark);
            scene = std::make_unique<ScreenScene>(QSize(380, 500));
            QVERIFY(scene->load(u"LoginView"_s, {{u"store"_s, QVariant::fromValue<QObject*>(&store)}}));
            QQuickItem* banner = item(u"signedOutBanner"_s);
            QQuickItem* reason = item(u"signedOutReason"_s);
            QTRY_VERIFY(ScreenScene::shown(banner));
            QVERIFY(reason->property("lineCount").toInt() >= 2);
            QVERIFY(!reason->property("truncated").toBool());
            QVERIFY(reason->height() >= reason->property("contentHeight").toReal());
            const QRectF area = ScreenScene::sceneRect(banner);
            QVERIFY(area.left() >= 32);
            QVERIFY(area.right() <= 380 - 32);

            // Red is drawn only between the margins, and above the button.
            const QImage image = scene->grab(dark ? u"login-signed-out-dark"_s : u"login-signed-out"_s);
            const QColor red = Theme::shared().errorRed();
            int redPixels = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.red() - red.red()) + qAbs(c.green() - red.green()) +
                            qAbs(c.blue() - red.blue()) <
                        40) {
                        ++redPixels;
                        QVERIFY2(x >= 32 && x < 380 - 32, qPrintable(u"red at %1,%2"_s.arg(x).arg(y)));
                        QVERIFY(y >= area.top() - 1 && y <= area.bottom() + 1);
                    }
                }
            }
            QVERIFY(redPixels > 100);
        }
    }
};

QTEST_MAIN(LoginViewTest)

#include "tst_login_view.moc"
