#include "DetailViewFixture.h"

// The detail page over the real store, the client and the local simulator.
class DetailViewTest : public DetailViewFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    // Before the navigation has a deployment for it, the page stands empty and quiet.
    void withoutDeployment()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        signedIn();
        scene = std::make_unique<ScreenScene>();
        QQuickItem* page = scene->load(u"DeploymentDetailView"_s,
                                       {{u"store"_s, QVariant::fromValue<QObject*>(f->store.get())}});
        QVERIFY(page);
        QCOMPARE(item(u"projectName"_s)->property("text").toString(), QString());
        QVERIFY(!item(u"cancelButton"_s)->isVisible());
        QVERIFY(!item(u"redeployButton"_s)->isVisible());
        QVERIFY(!item(u"viewOnVercel"_s)->isVisible());
        Browser browser;
        scene->click(item(u"openInBrowser"_s));
        QVERIFY(browser.opened.isEmpty());

        // Given one later, it shows it.
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"QUEUED"_s;
        const QString uid = add(spec);
        run(f->store->loadDeployments());
        page->setProperty("deployment", QVariant::fromValue(shown(uid)));
        QCOMPARE(item(u"projectName"_s)->property("text").toString(), u"site"_s);
        QTRY_VERIFY(ScreenScene::shown(item(u"cancelButton"_s)));
    }

    void offeredActions_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("queued") << u"QUEUED"_s << true;
        QTest::newRow("building") << u"BUILDING"_s << true;
        QTest::newRow("initializing") << u"INITIALIZING"_s << true;
        QTest::newRow("ready") << u"READY"_s << false;
        QTest::newRow("error") << u"ERROR"_s << false;
        QTest::newRow("canceled") << u"CANCELED"_s << false;
    }

    // Cancel and Redeploy share the row equally; alone, Redeploy takes all of it.
    void offeredActions()
    {
        QFETCH(QString, state);
        QFETCH(bool, cancel);
        ApiSimulator::DeploymentSpec spec;
        spec.state = state;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));

        QQuickItem* row = item(u"actionRow"_s);
        QQuickItem* cancelButton = item(u"cancelButton"_s);
        QQuickItem* redeployButton = item(u"redeployButton"_s);
        QTRY_VERIFY(ScreenScene::shown(redeployButton));
        QCOMPARE(ScreenScene::shown(cancelButton), cancel);
        if (cancel) {
            QCOMPARE(cancelButton->y(), redeployButton->y());
            QVERIFY(cancelButton->x() + cancelButton->width() <= redeployButton->x());
            QCOMPARE(cancelButton->width(), redeployButton->width());
            QCOMPARE(cancelButton->width() * 2 + 12, row->width());
        } else {
            QCOMPARE(redeployButton->width(), row->width());
        }
        scene->grab(u"detail-"_s + state.toLower());
    }

    void actionRunsThenReturns_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("request");
        QTest::newRow("cancel") << u"cancelButton"_s << Route::Cancel
                                << u"PATCH /v12/deployments/%1/cancel"_s;
        QTest::newRow("redeploy") << u"redeployButton"_s << Route::Redeploy << u"POST /v13/deployments"_s;
    }

    // While the action waits for the service both buttons are disabled with spinners; then the
    // list is reloaded and the page asks to go back.
    void actionRunsThenReturns()
    {
        QFETCH(QString, button);
        QFETCH(Route, route);
        QFETCH(QString, request);
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"QUEUED"_s;
        const QString uid = add(spec);
        DeploymentStore& store = signedIn();
        QQuickItem* page = open(uid);
        QVERIFY(page);
        QSignalSpy back(page, SIGNAL(back()));
        f->sim.setFault(route, Fault::hold().times(1));
        f->sim.clearLog();

        QQuickItem* cancelButton = item(u"cancelButton"_s);
        QQuickItem* redeployButton = item(u"redeployButton"_s);
        scene->click(item(button));
        QTRY_COMPARE(f->sim.heldCount(), 1);
        QVERIFY(!cancelButton->isEnabled());
        QVERIFY(!redeployButton->isEnabled());
        QVERIFY(cancelButton->findChild<QQuickItem*>(u"spinner"_s)->isVisible());
        QVERIFY(redeployButton->findChild<QQuickItem*>(u"spinner"_s)->isVisible());
        scene->grab(u"detail-running-"_s + QString::fromLatin1(QTest::currentDataTag()));
        // Presses while it runs start nothing.
        scene->click(cancelButton);
        scene->click(redeployButton);
        QCOMPARE(back.size(), 0);

        f->sim.releaseHeld();
        QVERIFY(back.wait(5000));
        QCOMPARE(back.size(), 1);
        // The page's build log reads on its own; the action's requests are the rest.
        QStringList asked = f->targets();
        asked.removeIf([](const QString& t) { return t.contains(u"/events?"_s); });
        QVERIFY2(asked.first().startsWith(QString(request).replace(u"%1"_s, uid)), qPrintable(asked.first()));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last(), u"GET /v6/deployments?limit=20"_s);
        if (route == Route::Cancel) {
            QCOMPARE(f->sim.deploymentState(uid), u"CANCELED"_s);
            QCOMPARE(shown(uid).state, DeploymentState::Canceled);
        } else {
            QCOMPARE(store.deployments().size(), 2);
            QVERIFY(store.deployments().first().uid != uid);
        }
        QVERIFY(cancelButton->isEnabled());
        QVERIFY(!cancelButton->findChild<QQuickItem*>(u"spinner"_s)->isVisible());
    }

    // A page opened while the build ran follows what the list says of it since: once the build
    // has failed, Cancel is no longer offered, though the page was given the building record.
    void actionsFollowTheListedState()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.created = f->sim.now();
        spec.lifecycle = ApiSimulator::Lifecycle{1'000, 30'000, u"ERROR"_s};
        const QString uid = add(spec);
        signedIn();
        f->sim.advance(5'000);
        run(f->store->loadDeployments());
        QCOMPARE(shown(uid).state, DeploymentState::Building);
        QVERIFY(open(uid));
        QTRY_VERIFY(ScreenScene::shown(item(u"cancelButton"_s)));

        f->sim.advance(60'000);
        run(f->store->loadDeployments());
        QCOMPARE(shown(uid).state, DeploymentState::Error);
        QTRY_VERIFY(!item(u"cancelButton"_s)->isVisible());
        QVERIFY(ScreenScene::shown(item(u"redeployButton"_s)));
        scene->click(item(u"cancelButton"_s));
        QTest::qWait(200);
        QCOMPARE(f->targets().filter(u"/cancel"_s).size(), 0);
    }

    // The page may be handed its deployment again while an action runs (the navigation does when
    // the record changes): the running action keeps the buttons until it ends, and the new record
    // decides what is offered after.
    void deploymentGivenAgainDuringAnAction()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"READY"_s;
        const QString readyUid = add(spec);
        spec.state = u"BUILDING"_s;
        const QString buildingUid = add(spec);
        signedIn();
        QQuickItem* page = open(buildingUid);
        QVERIFY(page);
        QSignalSpy back(page, SIGNAL(back()));
        f->sim.setFault(Route::Cancel, Fault::hold().times(1));
        QQuickItem* cancelButton = item(u"cancelButton"_s);
        QQuickItem* redeployButton = item(u"redeployButton"_s);
        scene->click(cancelButton);
        QTRY_COMPARE(f->sim.heldCount(), 1);

        page->setProperty("deployment", QVariant::fromValue(shown(buildingUid)));
        QVERIFY(!cancelButton->isEnabled());
        QVERIFY(page->property("isPerformingAction").toBool());
        page->setProperty("deployment", QVariant::fromValue(shown(readyUid)));
        QVERIFY(!redeployButton->isEnabled());
        QVERIFY(ScreenScene::shown(cancelButton));
        // Not a second action meanwhile.
        scene->click(redeployButton);

        f->sim.releaseHeld();
        QVERIFY(back.wait(5000));
        QCOMPARE(back.size(), 1);
        QTRY_VERIFY(!cancelButton->isVisible());
        QVERIFY(redeployButton->isEnabled());
        QVERIFY(!page->property("isPerformingAction").toBool());
        QCOMPARE(f->targets().filter(u"/v13/deployments"_s).size(), 0);
    }

    // A refused token on cancel signs out; the sign-in page then says why.
    void refusedCancelSignsOut()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.state = u"BUILDING"_s;
        const QString uid = add(spec);
        DeploymentStore& store = signedIn();
        QQuickItem* page = open(uid);
        QVERIFY(page);
        QSignalSpy back(page, SIGNAL(back()));
        f->sim.setRevokedAnswer(401);
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);

        scene->click(item(u"cancelButton"_s));
        QVERIFY(back.wait(5000));
        QVERIFY(!store.isAuthenticated());
        QCOMPARE(store.signedOutReason(), QString(DeploymentStore::tokenExpiredMessage));
        QCOMPARE(f->sim.deploymentState(uid), u"BUILDING"_s);

        scene = std::make_unique<ScreenScene>(QSize(380, 500));
        QVERIFY(scene->load(u"LoginView"_s, {{u"store"_s, QVariant::fromValue<QObject*>(&store)}}));
        QQuickItem* reason = item(u"signedOutReason"_s);
        QTRY_VERIFY(ScreenScene::shown(reason));
        QCOMPARE(reason->property("text").toString(), QString(DeploymentStore::tokenExpiredMessage));
    }

    void environment_data()
    {
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QJsonValue>("aliasAssigned");
        QTest::addColumn<QString>("dot"); // the Theme colour
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("live");

        const QJsonValue unset(QJsonValue::Undefined);
        QTest::newRow("live production") << std::optional(u"production"_s) << u"READY"_s << unset
                                         << u"successGreen"_s << u"Production"_s << true;
        QTest::newRow("production, not live")
            << std::optional(u"production"_s) << u"READY"_s << QJsonValue(QJsonValue::Null) << u"actionBlue"_s
            << u"Production"_s << false;
        QTest::newRow("production, building") << std::optional(u"production"_s) << u"BUILDING"_s << unset
                                              << u"actionBlue"_s << u"Production"_s << false;
        QTest::newRow("preview") << std::optional<QString>() << u"READY"_s << unset << u"tertiaryText"_s
                                 << u"Preview"_s << false;
        QTest::newRow("other target") << std::optional(u"STAGING"_s) << u"READY"_s << unset
                                      << u"tertiaryText"_s << u"Staging"_s << false;
    }

    void environment()
    {
        QFETCH(std::optional<QString>, target);
        QFETCH(QString, state);
        QFETCH(QJsonValue, aliasAssigned);
        QFETCH(QString, dot);
        QFETCH(QString, name);
        QFETCH(bool, live);

        for (const bool dark : {false, true}) {
            ScreenScene::setDark(dark);
            ApiSimulator::DeploymentSpec spec;
            spec.target = target;
            spec.state = state;
            spec.aliasAssigned = aliasAssigned;
            const QString uid = add(spec);
            if (!f->store) {
                signedIn();
            } else {
                run(f->store->loadDeployments());
            }
            QVERIFY(open(uid));
            QCOMPARE(item(u"environment"_s)->property("text").toString(), name);
            QCOMPARE(ScreenScene::shown(item(u"liveBadge"_s)), live);
            QQuickItem* dotItem = item(u"environmentDot"_s);
            const QColor expected = Theme::shared().property(dot.toLatin1().constData()).value<QColor>();
            QCOMPARE(dotItem->property("color").value<QColor>(), expected);
            const QImage image =
                scene->grab(u"detail-environment-"_s +
                            QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u',') +
                            (dark ? u"-dark"_s : u""_s));
            QCOMPARE(pixelAt(image, ScreenScene::centre(dotItem)), expected);
        }
    }

    void address_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("opens"); // empty: shown as plain text, opens nothing

        QTest::newRow("host name") << u"site-abc123.vercel.app"_s << u"site-abc123.vercel.app"_s
                                   << u"https://site-abc123.vercel.app"_s;
        QTest::newRow("already prefixed")
            << u"https://site-abc123.vercel.app"_s << u"site-abc123.vercel.app"_s
            << u"https://site-abc123.vercel.app"_s;
        QTest::newRow("prefixed twice")
            << u"https://https://site.vercel.app"_s << u"site.vercel.app"_s << u"https://site.vercel.app"_s;
        QTest::newRow("plain http scheme") << u"http://x/"_s << u"x/"_s << u"https://x/"_s;
        // Longer than the page is wide: elided, the page keeps its width.
        QTest::newRow("long host name")
            << u"quorvane-marketing-site-git-feature-branch.acme-team-previews.vercel.app"_s
            << u"quorvane-marketing-site-git-feature-branch.acme-team-previews.vercel.app"_s
            << u"https://quorvane-marketing-site-git-feature-branch.acme-team-previews.vercel.app"_s;
        QTest::newRow("not a host") << u"site abc.vercel.app"_s << u"site abc.vercel.app"_s << QString();
        // Whatever the service sends, the page only ever hands out https addresses.
        QTest::newRow("another scheme inside")
            << u"file:///etc/passwd"_s << u"file:///etc/passwd"_s << u"https://file:///etc/passwd"_s;
    }

    // The address shows without "https://" and opens, from the link and from "Open in Browser",
    // with exactly one; an address that forms no web address is plain text and opens nothing.
    void address()
    {
        QFETCH(QString, url);
        QFETCH(QString, display);
        QFETCH(QString, opens);
        Browser browser;
        ApiSimulator::DeploymentSpec spec;
        spec.url = url;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));

        QQuickItem* address = item(u"address"_s);
        QCOMPARE(address->property("text").toString(), display);
        QCOMPARE(address->property("isLink").toBool(), !opens.isEmpty());
        // The address and its copy button stay inside the page's margins, whatever its length.
        QQuickTest::qWaitForPolish(&scene->window());
        const qreal pageRight = scene->window().width() - 16;
        QVERIFY2(ScreenScene::sceneRect(item(u"copyButton"_s)).right() <= pageRight,
                 qPrintable(QString::number(ScreenScene::sceneRect(item(u"copyButton"_s)).right())));
        QVERIFY(ScreenScene::sceneRect(item(u"actionArea"_s)).right() <= pageRight);
        scene->click(address);
        scene->click(item(u"openInBrowser"_s));
        const QList<QUrl> expected = opens.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opens), QUrl(opens)};
        QCOMPARE(browser.opened, expected);
    }

    // Copying puts the full address on the clipboard and shows a green check mark for 2 seconds;
    // each copy clears it 2 seconds after itself, a second copy does not postpone the first reset.
    void copyShowsCheckMarkForTwoSeconds()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.url = u"https://site-copy.vercel.app"_s;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));
        QGuiApplication::clipboard()->setText(u"something else"_s);
        QQuickItem* copy = item(u"copyButton"_s);
        QQuickItem* icon = item(u"copyIcon"_s);
        QCOMPARE(icon->property("name").toString(), u"doc.on.doc"_s);

        QElapsedTimer clock;
        scene->click(copy);
        clock.start();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"https://site-copy.vercel.app"_s);
        QCOMPARE(icon->property("name").toString(), u"checkmark"_s);
        QCOMPARE(icon->property("color").value<QColor>(), Theme::shared().successGreen());
        scene->grab(u"detail-copied"_s);

        QTest::qWait(1000);
        QCOMPARE(icon->property("name").toString(), u"checkmark"_s);
        scene->click(copy);
        const qint64 secondCopy = clock.elapsed();

        QTRY_COMPARE_WITH_TIMEOUT(icon->property("name").toString(), u"doc.on.doc"_s, 5000);
        const qint64 reset = clock.elapsed();
        // Timers of this kind may fire up to 5 % early.
        QVERIFY2(reset >= 1850, qPrintable(QString::number(reset)));
        QVERIFY2(reset - secondCopy < 1900, qPrintable(QString::number(reset - secondCopy)));
        QCOMPARE(icon->property("color").value<QColor>(), Theme::shared().secondaryText());
    }

    void sections_data()
    {
        QTest::addColumn<std::optional<ApiSimulator::GitMeta>>("git");
        QTest::addColumn<QStringList>("shownSections");
        QTest::addColumn<QStringList>("hiddenSections");

        ApiSimulator::GitMeta full;
        full.sha = u"0123456789abcdef0123456789abcdef01234567"_s;
        full.message = u"one\ntwo\nthree\nfour\nfive"_s;
        full.ref = u"feature/login"_s;
        full.org = u"acme"_s;
        full.repo = u"site"_s;
        QTest::newRow("git") << std::optional(full)
                             << QStringList{u"branchSection"_s, u"commitSection"_s, u"repositorySection"_s}
                             << QStringList{};
        QTest::newRow("command line")
            << std::optional<ApiSimulator::GitMeta>() << QStringList{}
            << QStringList{u"branchSection"_s, u"commitSection"_s, u"repositorySection"_s};
    }

    void sections()
    {
        QFETCH(std::optional<ApiSimulator::GitMeta>, git);
        QFETCH(QStringList, shownSections);
        QFETCH(QStringList, hiddenSections);
        ApiSimulator::DeploymentSpec spec;
        spec.git = git;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));
        for (const QString& name :
             {u"projectSection"_s, u"urlSection"_s, u"environmentSection"_s, u"createdSection"_s}) {
            QTRY_VERIFY2(ScreenScene::shown(item(name)), qPrintable(name));
        }
        for (const QString& name : shownSections) {
            QTRY_VERIFY2(ScreenScene::shown(item(name)), qPrintable(name));
        }
        for (const QString& name : hiddenSections) {
            QVERIFY2(!item(name)->isVisible(), qPrintable(name));
        }
        // The sections follow one another down the page.
        qreal last = -1;
        for (const QString& name :
             {u"projectSection"_s, u"urlSection"_s, u"branchSection"_s, u"commitSection"_s,
              u"repositorySection"_s, u"environmentSection"_s, u"createdSection"_s, u"actionArea"_s}) {
            QQuickItem* section = item(name);
            if (section->isVisible()) {
                QVERIFY2(section->y() > last, qPrintable(name));
                last = section->y();
            }
        }
        QCOMPARE(item(u"projectName"_s)->property("text").toString(), u"site"_s);
        QVERIFY(!item(u"created"_s)->property("text").toString().isEmpty());
        if (git) {
            QQuickItem* message = item(u"commitMessage"_s);
            QCOMPARE(message->property("lineCount").toInt(), 3);
            QVERIFY(message->property("truncated").toBool());
            QCOMPARE(item(u"shortSha"_s)->property("text").toString(), u"0123456"_s);
            QCOMPARE(item(u"branch"_s)->property("text").toString(), u"feature/login"_s);
            QCOMPARE(item(u"repositoryName"_s)->property("text").toString(), u"acme/site"_s);
        }
        const QString shot =
            u"detail-sections-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        scene->grab(shot);
        ScreenScene::setDark(true);
        scene->grab(shot + u"-dark"_s);
    }

    void repository_data()
    {
        QTest::addColumn<QString>("org");
        QTest::addColumn<QString>("repo");
        QTest::addColumn<QString>("opens");
        QTest::newRow("plain") << u"acme"_s << u"site"_s << u"https://github.com/acme/site"_s;
        QTest::newRow("space in the org") << u"ac me"_s << u"site"_s << QString();
        QTest::newRow("space in the repo") << u"acme"_s << u"my site"_s << QString();
    }

    // The repository and "View on Vercel" open web addresses only; anything else is plain text.
    void repository()
    {
        QFETCH(QString, org);
        QFETCH(QString, repo);
        QFETCH(QString, opens);
        Browser browser;
        ApiSimulator::GitMeta git;
        git.sha = u"abc"_s;
        git.message = u"fix"_s;
        git.org = org;
        git.repo = repo;
        ApiSimulator::DeploymentSpec spec;
        spec.git = git;
        spec.inspectorUrl = u"https://vercel.com/acme/site/dpl1"_s;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));

        QCOMPARE(item(u"repository"_s)->property("isLink").toBool(), !opens.isEmpty());
        QCOMPARE(item(u"repositoryName"_s)->property("text").toString(), org + u'/' + repo);
        QCOMPARE(item(u"shortSha"_s)->property("text").toString(), u"abc"_s);
        scene->click(item(u"repositoryName"_s));
        QCOMPARE(browser.opened, opens.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opens)});
        browser.opened.clear();
        scene->click(item(u"viewOnVercel"_s));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(u"https://vercel.com/acme/site/dpl1"_s)});
    }

    void inspectorAddress_data()
    {
        QTest::addColumn<QString>("inspectorUrl");
        QTest::addColumn<bool>("shown");
        QTest::newRow("https") << u"https://vercel.com/acme/site/x"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("file") << u"file:///home/user/.ssh/id_rsa"_s << false;
        QTest::newRow("custom scheme") << u"vscode://open?x"_s << false;
        QTest::newRow("no scheme") << u"vercel.com/acme"_s << false;
        QTest::newRow("plain http") << u"http://vercel.com/acme/site/x"_s << false;
    }

    void inspectorAddress()
    {
        QFETCH(QString, inspectorUrl);
        QFETCH(bool, shown);
        ApiSimulator::DeploymentSpec spec;
        spec.inspectorUrl = inspectorUrl;
        const QString uid = add(spec);
        signedIn();
        QVERIFY(open(uid));
        QCOMPARE(ScreenScene::shown(item(u"viewOnVercel"_s)), shown);
    }

};

QTEST_MAIN(DetailViewTest)
#include "tst_detail_view.moc"
