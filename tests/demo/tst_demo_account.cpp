/*
 * Reads what the demo service serves while nothing new is being deployed, through the real API
 * client: token checks, the user, teams and projects, the rarer forms and the deployment history.
 * Each test starts its own service with the `still` timing, whose first new deployment is an hour
 * away, so the lists hold steady while they are compared. startDemo() has to run first, because it
 * fills accounts and limitedTeams. The selected account is state in the keychain, so a test
 * switches it with useAccount() or page() before asking for that account's data.
 */
#include "DemoTestClient.h"

// QObject has to stay the first base for moc. DemoTestClient is inherited privately, which lets
// the tests use its helpers and fields as their own.
class TestDemoAccount : public QObject, DemoTestClient
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row too, and after a failed one, so no service or stored
    // token leaks into the next.
    void cleanup() { tearDown(); }

    void tokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("demo token") << QString(DemoService::token) << true;
        QTest::newRow("another token") << u"tok_0123456789abcdefghij"_s << false;
        // Differs from the accepted token only while that one contains a lower-case letter.
        QTest::newRow("other case") << QString(DemoService::token).toUpper() << false;
        QTest::newRow("longer") << QString(DemoService::token) + u'x' << false;
    }

    // What signing in by pasting a token does.
    void tokens()
    {
        QFETCH(QString, token);
        QFETCH(bool, accepted);
        startDemo(still);
        // A failed QVERIFY inside startDemo() returns from startDemo() alone, so without this
        // check the test would go on with api possibly null.
        if (QTest::currentTestFailed())
            return;

        // startDemo() has already stored the valid token, so the refused rows show that the
        // argument is judged and not the stored one.
        auto user = run(api->validateToken(token));
        if (accepted) {
            QVERIFY2(user, qPrintable(describe(user)));
            // A full-access token: it reads the user, not just one team's projects.
            QVERIFY(user->has_value());
        } else {
            QVERIFY(!user);
            // The kind matters: a failed connection would also be an error, but would say nothing
            // about the token.
            QVERIFY2(user.error().is(APIError::Kind::InvalidToken), qPrintable(describe(user)));
        }
    }

    void account()
    {
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        QVERIFY(!user->nameText().isEmpty());
        QVERIFY(!user->usernameText().isEmpty());

        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        QCOMPARE(teams->size(), 4);
        // Four again, but by another sum: the personal account plus three readable teams. The
        // fourth listed team answered 403 and went to limitedTeams.
        QCOMPARE(accounts.size(), 4);
        for (const Team& team : *teams) {
            QVERIFY(!team.nameText().isEmpty());
            QVERIFY(!team.slug.isEmpty());
        }
        QVERIFY(teams->at(0).slug != teams->at(1).slug);

        // Collected over all accounts, so a single account may have projects of one sort only.
        bool withFramework = false;
        bool withoutFramework = false;
        for (const QString& account : std::as_const(accounts)) {
            QVERIFY(useAccount(account));
            auto projects = run(api->fetchProjects(100));
            QVERIFY2(projects, qPrintable(describe(projects)));
            QVERIFY2(projects->size() >= 2, qPrintable(accountName(account)));
            for (const Project& project : *projects)
                (project.framework ? withFramework : withoutFramework) = true;
        }
        QVERIFY(withFramework);
        QVERIFY(withoutFramework);
    }

    // The account's rarer forms, as the client sees them: a team in the limited form that refuses
    // its requests with the service's message, blocked deployments, a custom target, and
    // addresses that end in the scope they belong to.
    void rareForms()
    {
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(limitedTeams.size(), 1);
        const Team limited = limitedTeams.first();
        QVERIFY(!limited.nameText().isEmpty());
        // The limited team stays selected for the user and team requests below, which must succeed
        // all the same; page() selects another account later.
        QVERIFY(useAccount(limited.id));
        auto refused = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY(!refused);
        // Compares the whole text, so both the client's wording around the status and the
        // service's own message are fixed here.
        QCOMPARE(describe(refused), u"Vercel returned an error (403): You don't have permission to access this resource."_s);
        QVERIFY(!refused.error().is(APIError::Kind::InvalidToken)); // the session is not ended by it

        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        // Maps an account to the scope its addresses end in. The personal account has the empty id
        // as its key and the username as its scope, teams have their slug.
        QHash<QString, QString> scopeOf{{QString(), user->usernameText()}};
        for (const Team& team : *teams)
            scopeOf.insert(team.id, team.slug);

        bool blocked = false;
        bool customTarget = false;
        for (const QString& account : std::as_const(accounts)) {
            // Reads all pages, since a blocked or staging deployment may lie beyond the first.
            auto all = everything(account);
            QVERIFY2(all, qPrintable(failure));
            const QString suffix = u'-' + scopeOf.value(account) + u".vercel.app"_s;
            for (const Deployment& d : *all) {
                blocked = blocked || d.state == DeploymentState::Blocked;
                customTarget = customTarget || d.target == u"staging"_s;
                // An empty address is allowed. Otherwise, a deployment named "shop" in scope
                // "team-a" passes with "shop-x1-team-a.vercel.app".
                QVERIFY2(d.url.isEmpty() || (d.url.startsWith(d.name + u'-') && d.url.endsWith(suffix)),
                         qPrintable(d.url));
            }
        }
        QVERIFY(blocked);
        QVERIFY(customTarget);
    }

    void history()
    {
        startDemo(still);
        if (QTest::currentTestFailed())
            return;

        // Taken before the reads, hence the second of tolerance when the newest deployment is
        // compared with it.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        bool multiLine = false;
        bool olderLive = false;
        struct
        {
            int deleted = 0;
        } forms;
        for (const QString& account : std::as_const(accounts)) {
            const QByteArray where = accountName(account).toUtf8();

            auto first = page(account);
            QVERIFY2(first, qPrintable(failure));
            // mid() returns fewer when the page is short, so the size check below also proves
            // there are 20 to look at.
            const QList<Deployment> top = first->deployments.mid(0, 20);
            QCOMPARE(top.size(), 20);
            QSet<QString> states;
            int ready = 0;
            bool git = false;
            bool cli = false;
            bool production = false;
            bool preview = false;
            // Any target but "production" counts as preview here, a custom one included.
            for (const Deployment& d : top) {
                states.insert(d.stateText());
                ready += d.state == DeploymentState::Ready;
                (d.target == u"production"_s ? production : preview) = true;
                // The commit hash decides the sort: without one, message and branch must be empty
                // too; with one, message, branch, repository and owner must all be there.
                if (d.commitSha().isEmpty()) {
                    cli = true;
                    QVERIFY2(d.commitMessage().isEmpty() && d.branch().isEmpty(), where.constData());
                } else {
                    git = true;
                    QVERIFY2(!d.commitMessage().isEmpty() && !d.branch().isEmpty() &&
                                 !d.repository().isEmpty() && !d.repositoryOwner().isEmpty(),
                             where.constData());
                }
            }
            QVERIFY2(states.contains(u"READY"_s) && states.contains(u"ERROR"_s) &&
                         states.contains(u"CANCELED"_s),
                     where.constData());
            // Integer division: of 20, at least 11 must be ready.
            QVERIFY2(ready > top.size() / 2, where.constData());
            QVERIFY2(git && cli, where.constData());
            QVERIFY2(production && preview, where.constData());

            auto all = everything(account);
            QVERIFY2(all, qPrintable(failure));
            // Newest first; two deployments with the same time are still in order, as the
            // comparison is strict.
            QVERIFY2(std::is_sorted(
                         all->begin(), all->end(),
                         [](const Deployment& a, const Deployment& b) { return a.created > b.created; }),
                     where.constData());
            QVERIFY2(all->first().created <= now + 1000, where.constData());
            QVERIFY2(all->last().created < now - day, where.constData());
            QVERIFY2(std::none_of(all->begin(), all->end(), unfinished), where.constData());

            // Each project is live at its newest production deployment; older ones keep the alias
            // time they got, as the service's do, and the client takes the newest.
            QHash<QString, QList<Deployment>> byProject;
            // Appending in list order keeps each project's list newest first, which the search for
            // its newest production deployment relies on.
            for (const Deployment& d : *all) {
                byProject[d.name].append(d);
                multiLine = multiLine || d.commitMessage().contains(u'\n');
            }
            QVERIFY(useAccount(account));
            auto projects = run(api->fetchProjects(100));
            QVERIFY2(projects, qPrintable(describe(projects)));
            // Every project has a history but the one never deployed (the empty list).
            const auto idle = std::count_if(projects->begin(), projects->end(),
                                            [](const Project& p) { return p.name == u"sandbox"_s; });
            QCOMPARE(idle, account.isEmpty() ? 1 : 0);
            // With five projects of which one is idle, the history must name exactly four.
            QCOMPARE(byProject.size(), projects->size() - idle);
            for (const Project& project : *projects) {
                const QList<Deployment>& list = byProject.value(project.name);
                if (project.name == u"sandbox"_s) {
                    QVERIFY(list.isEmpty());
                    continue;
                }
                const auto newestProduction = std::find_if(list.begin(), list.end(), [](const Deployment& d) {
                    return d.target == u"production"_s;
                });
                QVERIFY2(newestProduction != list.end(), qPrintable(project.name));
                QVERIFY2(newestProduction->isLiveProduction(), qPrintable(project.name));
                // Starts behind the newest one, so only an older deployment that is still marked
                // live counts; one such project in any account is enough.
                olderLive = olderLive || std::any_of(newestProduction + 1, list.end(), [](const Deployment& d) {
                                             return d.isLiveProduction();
                                         });
            }
            forms.deleted += int(first->deleted.size());
        }
        QVERIFY(multiLine);
        QVERIFY(olderLive);
        QVERIFY(forms.deleted > 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoAccount)
#include "tst_demo_account.moc"
