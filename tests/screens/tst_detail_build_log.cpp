#include "DetailViewFixture.h"

// The detail page's build log section over the real store, the client and the local simulator.
class DetailBuildLogTest : public DetailViewFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    // The log's delegates on screen, top to bottom.
    [[nodiscard]] QList<QQuickItem*> logLines() const
    {
        auto* view = scene->find(u"logLines"_s);
        QList<QQuickItem*> lines;
        if (view == nullptr)
            return lines;
        auto* content = view->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* child : content->childItems()) {
            if (child->isVisible() && child->objectName() == u"logLine"_s)
                lines << child;
        }
        std::sort(lines.begin(), lines.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return lines;
    }

    // A failed build's page shows the end of its log without a click, its error lines in red, the
    // service's text as text; Copy Log copies the whole loaded log.
    void buildLogOfAFailedBuild()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"ERROR"_s;
        spec.created = f->sim.now() - 300'000;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));
        QTRY_VERIFY(ScreenScene::shown(item(u"logBox"_s)));
        QVERIFY(!item(u"loadLog"_s)->isVisible());
        QTRY_VERIFY(!logLines().isEmpty());
        QQuickItem* last = logLines().last();
        QTRY_COMPARE(logLines().last()->property("text").toString(), u"Error: Command \"npm run build\" exited with 1"_s);
        last = logLines().last();
        QCOMPARE(last->property("color").value<QColor>(), Theme::shared().errorRed());
        // At the end: the last line is inside the box.
        const QRectF box = ScreenScene::sceneRect(item(u"logLines"_s));
        QTRY_VERIFY(box.contains(ScreenScene::sceneRect(logLines().last()).center()));
        const QList<QQuickItem*> shownLines = logLines();
        const auto outputLine = std::ranges::find_if(
            shownLines, [](QQuickItem* line) { return line->property("kind").toString() == u"output"_s; });
        QVERIFY(outputLine != shownLines.cend());
        QCOMPARE((*outputLine)->property("color").value<QColor>(), Theme::shared().primaryText());

        QGuiApplication::clipboard()->setText(u"something else"_s);
        scene->click(item(u"copyLog"_s));
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(u"Type error: Property 'title' does not exist on type 'Props'.\n"_s));
        QVERIFY(copied.endsWith(u"exited with 1\n"_s));
        QVERIFY(!copied.contains(QChar(0x1b)));
        QTRY_COMPARE(scene->text(u"copyLog"_s), u"Copied"_s);
    }

    // Markup and addresses in the log are the service's text: shown as they are, never as rich text.
    void buildLogIsPlainText()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"ERROR"_s;
        const QString uid = add(spec);
        const QString markup = u"<b>bold</b> <a href=\"https://evil.test\">link</a> &amp; https://docs.test/x"_s;
        const QByteArray body =
            QJsonDocument(QJsonArray{QJsonObject{{u"type"_s, u"stderr"_s},
                                                 {u"created"_s, qint64(1700000000000)},
                                                 {u"payload"_s, QJsonObject{{u"text"_s, markup}, {u"id"_s, u"e1"_s},
                                                                            {u"date"_s, qint64(1700000000000)},
                                                                            {u"serial"_s, u"1"_s}}}}})
                .toJson(QJsonDocument::Compact);
        signedIn();
        f->sim.setFault(Route::Events, Fault::respond(200, body));
        QVERIFY(open(uid));
        QTRY_COMPARE(logLines().size(), 1);
        QQuickItem* line = logLines().first();
        QCOMPARE(line->property("text").toString(), markup);
        // As plain text every character is one; as rich text the tags would vanish.
        QCOMPARE(line->property("length").toInt(), int(markup.size()));
        QCOMPARE(line->property("textFormat").toInt(), 0);
        Browser browser;
        scene->click(line);
        QVERIFY(browser.opened.isEmpty());
    }

    // A log that cannot be read says why in one line with a retry; the rest of the page works.
    void buildLogFailureStaysInItsSection()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"ERROR"_s;
        spec.url = u"site-broken.vercel.app"_s;
        const QString uid = add(spec);
        signedIn();
        f->sim.setFault(Route::Events,
                        Fault::respond(403, R"({"error":{"code":"forbidden","message":"Not authorized"}})"_ba).times(1));
        QVERIFY(open(uid));
        QTRY_VERIFY(ScreenScene::shown(item(u"logError"_s)));
        QCOMPARE(scene->text(u"logErrorText"_s), u"Vercel returned an error (403): Not authorized"_s);
        QCOMPARE(item(u"logErrorText"_s)->property("color").value<QColor>(), Theme::shared().errorRed());
        QVERIFY(!item(u"logBox"_s)->isVisible());

        scene->click(item(u"copyButton"_s));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://site-broken.vercel.app"_s);

        scene->click(item(u"logRetry"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"logBox"_s)));
        QVERIFY(!item(u"logError"_s)->isVisible());
    }

    // A finished build that did not fail waits for "Load Log"; a hidden popup asks for nothing.
    void buildLogOnRequestAndOnlyWhenShown()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"READY"_s;
        const QString uid = add(spec);
        signedIn();
        f->sim.clearLog();
        QVERIFY(open(uid));
        QQuickItem* section = item(u"buildLogSection"_s);
        auto* log = section->property("log").value<QObject*>();
        QVERIFY(log->property("active").toBool());
        QVERIFY(ScreenScene::shown(item(u"loadLog"_s)));
        QTest::qWait(200);
        QVERIFY(std::none_of(f->sim.requests().cbegin(), f->sim.requests().cend(),
                             [](const auto& r) { return r.target.contains(u"/events"_s); }));
        scene->click(item(u"loadLog"_s));
        QTRY_VERIFY(ScreenScene::shown(item(u"logBox"_s)));
        QTRY_COMPARE(logLines().last()->property("text").toString(), u"Deployment completed"_s);

        scene->window().hide();
        QVERIFY(!log->property("active").toBool());
        scene->window().show();
        QVERIFY(log->property("active").toBool());
        scene->page()->setVisible(false);
        QVERIFY(!log->property("active").toBool());
    }
};

QTEST_MAIN(DetailBuildLogTest)
#include "tst_detail_build_log.moc"
