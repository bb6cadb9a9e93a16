#include "ScreenScene.h"
#include "components/Theme.h"
#include "store/StoreFixture.h"
#include "views/screens/BuildLogModel.h"

#include <QAccessible>
#include <QSGRendererInterface>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::ScreenScene;
using quorvane::testing::StoreFixture;

namespace {

const QString token = u"tok_logbox_0123456789"_s;
const QString project = u"prj_site000000000000000000000000"_s;

// How far apart two colours are, channel by channel.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

// The build log's box on the detail page, over the real store, client and simulator, rendered
// offscreen: whole rows at its edges, warnings told from errors as drawn, tables kept in columns,
// and the one text object a screen reader reads.
class LogBoxTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<ScreenScene> scene;

    QQuickItem* open(const QString& state, int extraLines = 0, int lineWidth = 0)
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = project;
        spec.state = state;
        spec.created = f->sim.now() - 300'000;
        const QString uid = f->sim.addDeployment(spec);
        if (extraLines > 0)
            f->sim.setBuildLogLines(uid, extraLines);
        if (lineWidth > 0)
            f->sim.setBuildLogLineShape(uid, lineWidth, false);
        f->startStore(token);
        if (!f->settle())
            qFatal("the store did not load");
        Deployment shown;
        for (const Deployment& d : f->store->deployments()) {
            if (d.uid == uid)
                shown = d;
        }
        // Tall enough that the page shows its log without scrolling.
        scene = std::make_unique<ScreenScene>(QSize(380, 1000));
        QQuickItem* page = scene->load(u"DeploymentDetailView"_s,
                                       {{u"store"_s, QVariant::fromValue<QObject*>(f->store.get())},
                                        {u"deployment"_s, QVariant::fromValue(shown)}});
        if (page != nullptr && state != u"ERROR"_s) {
            if (!QTest::qWaitFor([&] { return ScreenScene::shown(scene->item(u"loadLog"_s)); }, 5000))
                return nullptr;
            scene->click(scene->item(u"loadLog"_s));
        }
        return page;
    }

    [[nodiscard]] BuildLogModel* log() const
    {
        return qobject_cast<BuildLogModel*>(scene->item(u"buildLogSection"_s)->property("log").value<QObject*>());
    }

    bool loaded()
    {
        const bool done = QTest::qWaitFor(
            [&] {
                return log() != nullptr && log()->status() == BuildLogModel::Status::Loaded && !log()->reading() &&
                       log()->rowCount() > 0;
            },
            10'000);
        // The list places its rows at the next polish, and the end is found after that.
        QTest::qWait(100);
        return done;
    }

    // The rows made and visible, top to bottom.
    [[nodiscard]] QList<QQuickItem*> rows() const
    {
        auto* content = scene->item(u"logLines"_s)->property("contentItem").value<QQuickItem*>();
        QList<QQuickItem*> found;
        for (QQuickItem* child : content->childItems()) {
            if (child->isVisible() && child->objectName() == u"logLine"_s)
                found << child;
        }
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return found;
    }

    // Rows that the view's edges cut: partly in view.
    [[nodiscard]] QStringList cutRows() const
    {
        const QRectF view = ScreenScene::sceneRect(scene->item(u"logLines"_s));
        QStringList cut;
        for (QQuickItem* row : rows()) {
            const QRectF r = ScreenScene::sceneRect(row);
            const double top = std::max(r.top(), view.top());
            const double bottom = std::min(r.bottom(), view.bottom());
            if (bottom - top > 0.5 && bottom - top < r.height() - 0.5)
                cut << u"%1 (%2 of %3 px shown)"_s.arg(row->property("text").toString().left(30))
                           .arg(bottom - top)
                           .arg(r.height());
        }
        return cut;
    }

    void wheel(QPoint angle, QPoint pixels = {})
    {
        QQuickItem* view = scene->item(u"logLines"_s);
        const QPointF at = ScreenScene::sceneRect(view).center();
        QWheelEvent event(at, scene->window().mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&scene->window(), &event);
        QTest::qWait(50);
    }

    [[nodiscard]] QQuickItem* rowWith(const QString& start) const
    {
        for (QQuickItem* row : rows()) {
            if (row->property("text").toString().startsWith(start))
                return row;
        }
        return nullptr;
    }

public:
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

private Q_SLOTS:
    void init()
    {
        ScreenScene::setDark(false);
        f = std::make_unique<StoreFixture>();
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
        f->sim.addProject({}, project, u"site"_s);
    }

    void cleanup()
    {
        scene.reset();
        QTRY_COMPARE_WITH_TIMEOUT(BuildLogModel::readsInFlight(), 0, 10'000);
        f.reset();
    }

    // Wherever the log is scrolled to, the rows in the box are whole: at the end where a failed
    // build opens, a wheel notch up, a touchpad's few pixels, the top with "Show earlier lines".
    void rowsAreWholeAtTheEdges()
    {
        QVERIFY(open(u"ERROR"_s, 300));
        QVERIFY(loaded());
        QQuickItem* view = scene->item(u"logLines"_s);
        QTRY_VERIFY(view->property("atYEnd").toBool());
        scene->grab(u"logbox-end"_s);
        QCOMPARE(cutRows(), QStringList());
        const int rowHeight = scene->item(u"logBox"_s)->property("rowHeight").toInt();
        QVERIFY(rowHeight >= 11);
        // The view holds whole rows, and the box as many as fit in its 240 points.
        QCOMPARE(int(view->height()) % rowHeight, 0);
        QVERIFY(scene->item(u"logBox"_s)->height() <= 240);

        wheel({0, 120});
        QVERIFY(!view->property("atYEnd").toBool());
        QCOMPARE(cutRows(), QStringList());
        wheel({}, {0, 7});
        QCOMPARE(cutRows(), QStringList());
        wheel({}, {0, -5});
        QCOMPARE(cutRows(), QStringList());
        for (int i = 0; i < 60 && !view->property("atYBeginning").toBool(); ++i)
            wheel({0, 120});
        QVERIFY(view->property("atYBeginning").toBool());
        QVERIFY(ScreenScene::shown(scene->item(u"loadEarlier"_s)));
        scene->grab(u"logbox-top"_s);
        QCOMPARE(cutRows(), QStringList());
    }

    // npm's warnings (stderr, at the warning level) are drawn in the warning colour, the errors in
    // red, in both appearances: as the pixels come out, not only as the rows' properties say.
    void warningsAreNotDrawnAsErrors_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void warningsAreNotDrawnAsErrors()
    {
        QFETCH(bool, dark);
        ScreenScene::setDark(dark);
        // A short log: every row is in view at once.
        QVERIFY(open(u"ERROR"_s));
        QVERIFY(loaded());
        QQuickItem* view = scene->item(u"logLines"_s);
        const auto inkOf = [&](const QString& start) {
            // Bring the row into view (rows are reused: find it again after), then read its ink:
            // the most colourful pixel in it.
            const QList<BuildLogLine>& kept = log()->lines();
            const auto at = std::ranges::find_if(kept, [&](const BuildLogLine& l) { return l.text.startsWith(start); });
            if (at == kept.cend())
                return QColor();
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, int(at - kept.cbegin())), Q_ARG(int, 1));
            QTest::qWait(50);
            QQuickItem* row = rowWith(start);
            if (row != nullptr && !ScreenScene::sceneRect(view).contains(ScreenScene::sceneRect(row).center()))
                row = nullptr;
            if (row == nullptr)
                return QColor();
            const QImage image = scene->grab(u"logbox-kinds-"_s + (dark ? u"dark"_s : u"light"_s));
            QColor ink = Theme::shared().subtleFill();
            const QRect r = ScreenScene::sceneRect(row)
                               .toAlignedRect()
                               .intersected(ScreenScene::sceneRect(view).toAlignedRect())
                               .intersected(QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()));
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= std::min(r.right(), r.left() + 200); ++x) {
                    const QColor c = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                    const auto chroma = [](const QColor& k) {
                        return std::max({k.red(), k.green(), k.blue()}) - std::min({k.red(), k.green(), k.blue()});
                    };
                    if (chroma(c) > chroma(ink))
                        ink = c;
                }
            }
            return ink;
        };
        const QColor red = Theme::shared().errorRed();
        const QColor amber = Theme::shared().warningAmber();
        const QColor warning = inkOf(u"npm warn deprecated"_s);
        QVERIFY(warning.isValid());
        QVERIFY2(distance(warning, amber) < distance(warning, red),
                 qPrintable(u"the warning is drawn in %1 (warning %2, error %3)"_s.arg(warning.name(), amber.name(),
                                                                                      red.name())));
        const QColor error = inkOf(u"Type error:"_s);
        QVERIFY(error.isValid());
        QVERIFY2(distance(error, red) < distance(error, amber),
                 qPrintable(u"the error is drawn in %1"_s.arg(error.name())));
    }

    // The route table the build prints stays in its columns: a row is one line of text however
    // long, the columns start at the same x on every row, and the box scrolls sideways to the end
    // of the widest row.
    void tablesStayAligned()
    {
        QVERIFY(open(u"READY"_s, 3, 170));
        QVERIFY(loaded());
        QQuickItem* view = scene->item(u"logLines"_s);
        const int rowHeight = scene->item(u"logBox"_s)->property("rowHeight").toInt();
        // The end of the log is the app router's table: its header and two routes.
        QTRY_VERIFY(rowWith(u"Route (app)"_s) != nullptr);
        scene->grab(u"logbox-table"_s);
        QQuickItem* header = rowWith(u"Route (app)"_s);
        QQuickItem* home = rowWith(u"\u250c \u25cb /  "_s);
        QQuickItem* notFound = rowWith(u"\u2514 \u25cb /_not-found"_s);
        QVERIFY(header && home && notFound);
        const auto columnX = [](QQuickItem* row, const QString& at) {
            const int index = int(row->property("text").toString().indexOf(at));
            QRectF box;
            QMetaObject::invokeMethod(row, "positionToRectangle", Q_RETURN_ARG(QRectF, box), Q_ARG(int, index));
            return row->mapToScene(box.topLeft()).x();
        };
        // "Size" over the sizes, and every row of the table ends where "First Load JS" does.
        const double column = columnX(header, u"Size"_s);
        QCOMPARE(columnX(home, u"5.2 kB"_s), column);
        QCOMPARE(columnX(notFound, u"871 B"_s), column);
        const auto endX = [](QQuickItem* row) {
            QRectF box;
            QMetaObject::invokeMethod(row, "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                                      Q_ARG(int, int(row->property("text").toString().size())));
            return row->mapToScene(box.topLeft()).x();
        };
        QCOMPARE(endX(home), endX(header));
        QCOMPARE(endX(notFound), endX(header));
        for (QQuickItem* row : {header, home, notFound}) {
            QCOMPARE(int(row->height()), rowHeight);
            QCOMPARE(int(row->property("lineCount").toInt()), 1);
        }
        // Past the box's right edge, and reachable: the generated rows are 170 characters wide.
        const double widest = view->property("contentWidth").toDouble();
        QVERIFY2(widest > view->width() * 1.5, qPrintable(QString::number(widest)));
        scene->item(u"logText"_s)->forceActiveFocus();
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(&scene->window(), Qt::Key_Right);
        QCOMPARE(view->property("contentX").toDouble(), widest - view->width());
        QVERIFY(ScreenScene::shown(scene->item(u"logSideways"_s)));
    }

    // One read-only, multi-line text holds the whole log in order, lines out of view too; error
    // lines are marked invalid, error and warning lines carry their colours as text attributes;
    // no row is an object of its own.
    void oneTextObjectForTheLog()
    {
        QVERIFY(open(u"ERROR"_s, 60));
        QVERIFY(loaded());
        QQuickItem* box = scene->item(u"logBox"_s);
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(scene->item(u"logText"_s));
        QVERIFY(text != nullptr);
        QCOMPARE(text->role(), QAccessible::EditableText);
        QCOMPARE(text->text(QAccessible::Name), u"Build Log"_s);
        QVERIFY(text->state().readOnly);
        QVERIFY(text->state().multiLine);
        QAccessibleTextInterface* lines = text->textInterface();
        QVERIFY(lines != nullptr);

        const QList<BuildLogLine>& kept = log()->lines();
        QStringList expected;
        for (const BuildLogLine& line : kept)
            expected << line.text;
        QVERIFY(kept.size() > rows().size());
        QCOMPARE(lines->text(0, lines->characterCount()), expected.join(u'\n'));
        // Where the errors and the warnings are, told on reaching the log; blank lines are no error.
        QStringList errorLines;
        QStringList warningLines;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept.at(i).text.isEmpty())
                continue;
            if (kept.at(i).kind == BuildLogLineKind::Error)
                errorLines << QString::number(i + 1);
            if (kept.at(i).kind == BuildLogLineKind::Warning)
                warningLines << QString::number(i + 1);
        }
        QCOMPARE(warningLines.size(), 2);
        QCOMPARE(text->text(QAccessible::Description),
                 u"%1 errors on lines %2; 2 warnings on lines %3"_s.arg(errorLines.size())
                     .arg(errorLines.join(u", "_s), warningLines.join(u", "_s)));

        // Line by line from the top, each with its level.
        int offset = 0;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            int start = -1;
            int end = -1;
            const QString line = lines->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
            QCOMPARE(start, offset);
            QCOMPARE(line, kept.at(i).text + (i + 1 < kept.size() ? u"\n"_s : u""_s));
            int attrStart = -1;
            int attrEnd = -1;
            const QString attributes = lines->attributes(offset + 1 <= end ? offset : start, &attrStart, &attrEnd);
            const auto rgb = [](const QColor& c) {
                return u"color:rgb(%1,%2,%3);"_s.arg(c.red()).arg(c.green()).arg(c.blue());
            };
            const QString level = kept.at(i).text.trimmed().isEmpty() ? QString()
                                  : kept.at(i).kind == BuildLogLineKind::Error
                                      ? u"invalid:true;"_s + rgb(Theme::shared().errorRed())
                                  : kept.at(i).kind == BuildLogLineKind::Warning ? rgb(Theme::shared().warningAmber())
                                                                                 : QString();
            QCOMPARE(attributes, level);
            QCOMPARE(attrStart, start);
            QCOMPARE(attrEnd, end);
            offset = end;
        }

        // The box holds no object per row, blank ones included: the whole tree has one text in it.
        const QRect boxRect = ScreenScene::sceneRect(box).toAlignedRect();
        QStringList inBox;
        const auto walk = [&](auto&& self, QAccessibleInterface* node, int depth) -> void {
            for (int i = 0; node != nullptr && i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                if (child == nullptr)
                    continue;
                const QRect r(scene->window().mapFromGlobal(child->rect().topLeft()), child->rect().size());
                if (boxRect.contains(r.center()) && child->role() != QAccessible::ScrollBar)
                    inBox << u"%1 '%2'"_s.arg(int(child->role())).arg(child->text(QAccessible::Name).left(20));
                if (depth < 30)
                    self(self, child, depth + 1);
            }
        };
        walk(walk, QAccessible::queryAccessibleInterface(&scene->window()), 0);
        QCOMPARE(inBox, QStringList{u"%1 'Build Log'"_s.arg(int(QAccessible::EditableText))});

        // The keyboard moves the caret a line at a time, and the view follows it.
        scene->item(u"logText"_s)->forceActiveFocus();
        QVERIFY(text->state().focused);
        QTest::keyClick(&scene->window(), Qt::Key_Home);
        QCOMPARE(lines->cursorPosition(), 0);
        QTest::keyClick(&scene->window(), Qt::Key_Down);
        QCOMPARE(lines->cursorPosition(), int(kept.first().text.size()) + 1);
        QTest::keyClick(&scene->window(), Qt::Key_End);
        QTest::qWait(50);
        QVERIFY(scene->item(u"logLines"_s)->property("atYEnd").toBool());
        QCOMPARE(lines->cursorPosition(), int(lines->characterCount() - kept.last().text.size()));
    }
};

QTEST_MAIN(LogBoxTest)

#include "tst_log_box.moc"
