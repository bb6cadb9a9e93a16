/*
 * Runs the API simulator as a real HTTP server and checks what a client sees when a route is told
 * to misbehave, and what the simulator records meanwhile. A test first sets a fault or a rate
 * limit on one route, then sends requests through the fixture's network client or a raw socket,
 * and finally compares the answer with the request log and the stored deployment state. The
 * simulator's clock moves only when a test moves it, so times are compared exactly. init() and
 * cleanup() bracket each data row, so faults, budgets and log entries are set up anew within each
 * one.
 */
#include "SimulatorFixture.h"

// QObject has to stay the first base class, because moc requires it when a class has several
// bases. The fixture is a private base: its helpers, such as get(), start() and finish(), are used
// here as if they were local methods.
class TestSimulatorFaults : public QObject, SimulatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, not just once for each test function. The _data
    // functions run earlier than it, so they can't use m_sim or anything else that setUp()
    // creates.
    void init() { setUp(); }

    // Called after each row even when a check in it failed, since a failing QCOMPARE or QVERIFY
    // merely returns from the test function.
    void cleanup() { tearDown(); }

    // Each row pairs a fault with the answer expected from it. The values after newRow() must
    // follow the order of the addColumn() calls, because Qt Test matches them by position and
    // type.
    void answeringFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("location");

        const QByteArray html = "<html><body>Bad gateway</body></html>";
        QTest::newRow("html 500") << Fault::respond(500, html, "text/html") << 500 << html
                                  << QByteArray("text/html") << QByteArray();
        // With an empty content type the answer must carry none at all, rather than fall back to
        // the JSON type seen in the next row.
        QTest::newRow("empty 502") << Fault::respond(502, {}, {}) << 502 << QByteArray() << QByteArray()
                                   << QByteArray();
        // The body is JSON cut off after its first key. No content type is passed, so respond()
        // uses its JSON default: the client is promised JSON that it cannot parse.
        QTest::newRow("200 not json")
            << Fault::respond(200, "{\"deployments\":") << 200 << QByteArray("{\"deployments\":")
            << QByteArray("application/json; charset=utf-8") << QByteArray();
        // Qt's toArray() and toObject() return copies, so each changed level is written back into
        // its parent: the item into the list, then the list into the object. Without those two
        // assignments the edit to created would be lost.
        QTest::newRow("mutated field") << Fault::mutateJson([](QJsonObject& o) {
            QJsonArray list = o[u"deployments"_s].toArray();
            QJsonObject first = list.at(0).toObject();
            first[u"created"_s] = u"yesterday"_s;
            list[0] = first;
            o[u"deployments"_s] = list;
            o.remove(u"pagination"_s);
        }) << 200 << QByteArray("{\"created\":\"yesterday\"}")
                                       << QByteArray("application/json; charset=utf-8") << QByteArray();
        QTest::newRow("redirect 307") << Fault::redirect(307, "/v2/teams") << 307 << QByteArray()
                                      << QByteArray() << QByteArray("/v2/teams");
        // An absolute address on another port must reach the client exactly as given. get()
        // doesn't follow redirects, so nothing connects to that address and the 302 itself can be
        // inspected.
        QTest::newRow("redirect 302") << Fault::redirect(302, "http://127.0.0.1:1/x") << 302 << QByteArray()
                                      << QByteArray() << QByteArray("http://127.0.0.1:1/x");
    }

    void answeringFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, location);

        // The fault is set with no count, so it would also meet a repeated request. limit=1 leaves
        // a single item in the page, the one that the mutation row changes and the checks below
        // read.
        m_sim->setFault(Route::Deployments, fault);
        const Result r = get(u"/v6/deployments?limit=1"_s);
        QCOMPARE(r.code(), status);
        QCOMPARE(r.contentType, contentType);
        QCOMPARE(r.location, location);
        // A mutated answer is the route's own answer after editing, so it is checked field by
        // field. The unchanged uid shows that the edit was applied to the real page instead of
        // replacing it.
        if (fault.kind == Fault::Kind::Mutate) {
            const QJsonObject o = r.json();
            QVERIFY(!o.contains(u"pagination"_s));
            QCOMPARE(o.value(u"deployments"_s).toArray().at(0).toObject().value(u"created"_s).toString(),
                     u"yesterday"_s);
            QCOMPARE(o.value(u"deployments"_s).toArray().at(0).toObject().value(u"uid"_s).toString(),
                     m_siteNewest);
        } else {
            QCOMPARE(r.body, body);
        }
        // Other routes are untouched.
        QCOMPARE(get(u"/v2/user"_s).code(), 200);
    }

    // Walks through how long a fault lasts and what it overrides. A fault without times() stays
    // until another one for the same route replaces it or clearFaults() removes it; a counted one
    // runs out by itself.
    void faultScope()
    {
        // Counted: applies to the next request only.
        m_sim->setFault(Route::Deployments, Fault::respond(500, "boom", "text/plain").times(1));
        QCOMPARE(get(u"/v6/deployments"_s).code(), 500);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 200);

        // The token check runs first and does not use up the fault.
        m_sim->setFault(Route::Deployments, Fault::respond(503, {}).times(2));
        QCOMPARE(get(u"/v6/deployments"_s, kRevoked).code(), 403);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 503);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 503);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 200);

        // ignoringAuth() moves the fault ahead of the token check, so even a revoked token gets
        // 503 where the previous block got 403.
        m_sim->setFault(Route::User, Fault::respond(503, {}).ignoringAuth());
        QCOMPARE(get(u"/v2/user"_s, kRevoked).code(), 503);
        m_sim->setFault(Route::User,
                        Fault::mutateJson([](QJsonObject& o) { o[u"seen"_s] = true; }).ignoringAuth());
        // Here the refusal is still produced, and the mutation then edits its error body: the
        // status stays 403 and the added key appears in the JSON.
        const Result mutatedError = get(u"/v2/user"_s, kRevoked);
        QCOMPARE(mutatedError.code(), 403);
        QCOMPARE(mutatedError.json().value(u"seen"_s).toBool(), true);
        // The User fault has no count, so without this call the next request would be altered too.
        m_sim->clearFaults();
        QCOMPARE(get(u"/v2/user"_s).code(), 200);

        // A replacing answer skips the route; a mutated one runs it.
        const QString cancel = u"/v12/deployments/%1/cancel"_s.arg(m_building);
        // The stored state tells the two kinds apart. After respond() the deployment is still
        // BUILDING although the client asked for a cancel.
        m_sim->setFault(Route::Cancel, Fault::respond(500, {}));
        QCOMPARE(send("PATCH", cancel).code(), 500);
        QCOMPARE(m_sim->deploymentState(m_building), u"BUILDING"_s);
        // Replaces the 500 set above. The mutation touches just the outgoing JSON: readyState is
        // missing there, while status and the simulator's own record both say CANCELED.
        m_sim->setFault(Route::Cancel, Fault::mutateJson([](QJsonObject& o) { o.remove(u"readyState"_s); }));
        const Result mutated = send("PATCH", cancel);
        QCOMPARE(mutated.code(), 200);
        QVERIFY(!mutated.json().contains(u"readyState"_s));
        QCOMPARE(mutated.json().value(u"status"_s).toString(), u"CANCELED"_s);
        QCOMPARE(m_sim->deploymentState(m_building), u"CANCELED"_s);
    }

    void redirectIsFollowed()
    {
        m_sim->setFault(Route::Deployments, Fault::redirect(307, "/v2/teams?from=redirect").times(1));
        // The last argument turns on redirect following, which get() leaves off. The final answer
        // is therefore the teams list, though the request was for deployments.
        const Result r = finish(start("GET", u"/v6/deployments?limit=1"_s, kValid, {}, 5000, true));
        QCOMPARE(r.code(), 200);
        QVERIFY(r.json().contains(u"teams"_s));
        // requestsAsked() is read instead of requests(), because the client may repeat the
        // redirected request by itself and the raw log would then hold three entries instead of
        // two.
        QStringList asked;
        for (const auto& request : m_sim->requestsAsked())
            asked << request.target;
        QCOMPARE(asked, (QStringList{u"/v6/deployments?limit=1"_s, u"/v2/teams?from=redirect"_s}));
    }

    // Qt's client, following a redirect, at times starts the redirected exchange once more
    // (QNetworkReplyHttpImpl's start signal still reaches the previous exchange's delegate, which
    // sends its request again on the connection the redirect came on). Raw connections play that
    // copy and its look-alikes here: only the copy itself is left out of what was asked.
    void requestsAskedLeaveOutTheRedirectedCopyOnly_data()
    {
        QTest::addColumn<QByteArray>("location");
        // "<connection> <request>": R the redirected request, R+ the same with one more header,
        // B the redirect's target.
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QList<bool>>("marked"); // carries sameAsRedirectedTo, per request sent
        const QByteArray elsewhere = "/v2/teams?from=redirect";
        // The first R gets the 307. The second has the same bytes on the same connection and comes
        // before B, so it is marked, and the arrival of B then confirms it as a copy: R, R, B
        // becomes R, B.
        QTest::newRow("sent again on its connection while the redirect is followed")
            << elsewhere << QStringList{u"1 R"_s, u"1 R"_s, u"2 B"_s} << QStringList{u"R"_s, u"B"_s}
            << QList<bool>{false, true, false};
        QTest::newRow("followed on the same connection after the copy")
            << elsewhere << QStringList{u"1 R"_s, u"1 R"_s, u"1 B"_s} << QStringList{u"R"_s, u"B"_s}
            << QList<bool>{false, true, false};
        // The same start as the rows above, so the second R is marked, but the target is never
        // requested. Without that follow the entry is kept, and both requests count as asked.
        QTest::newRow("sent again, the redirect not followed")
            << elsewhere << QStringList{u"1 R"_s, u"1 R"_s} << QStringList{u"R"_s, u"R"_s}
            << QList<bool>{false, true};
        // A copy can only come on the connection that carried the redirect, so an R on connection
        // 2 is a request of its own.
        QTest::newRow("asked again on another connection")
            << elsewhere << QStringList{u"1 R"_s, u"2 R"_s, u"3 B"_s} << QStringList{u"R"_s, u"R"_s, u"B"_s}
            << QList<bool>{false, false, false};
        // Once B has arrived the redirect is finished, and a later R is new even on the same
        // connection.
        QTest::newRow("asked again after the follow")
            << elsewhere << QStringList{u"1 R"_s, u"1 B"_s, u"1 R"_s} << QStringList{u"R"_s, u"B"_s, u"R"_s}
            << QList<bool>{false, false, false};
        // One extra header is enough to make the request differ from the redirected one, so it
        // isn't taken for a copy.
        QTest::newRow("asked again with another header")
            << elsewhere << QStringList{u"1 R"_s, u"1 R+"_s, u"2 B"_s} << QStringList{u"R"_s, u"R+"_s, u"B"_s}
            << QList<bool>{false, false, false};
        // The location equals R's own target, so a repeated R could just as well be the follow
        // itself. Nothing is marked and all three requests are kept.
        QTest::newRow("a redirect to itself")
            << QByteArray("/v6/deployments?limit=1") << QStringList{u"1 R"_s, u"1 R"_s, u"2 R"_s}
            << QStringList{u"R"_s, u"R"_s, u"R"_s} << QList<bool>{false, false, false};
        // The target lies on another origin, so the follow would never arrive here to confirm a
        // copy, and the repeat is left unmarked.
        QTest::newRow("a redirect to another origin")
            << QByteArray("http://127.0.0.1:1/v2/teams?from=redirect") << QStringList{u"1 R"_s, u"1 R"_s}
            << QStringList{u"R"_s, u"R"_s} << QList<bool>{false, false};
    }

    // Replays the script in sent over raw sockets, which lets the test choose the connection and
    // the exact bytes of each request. Afterwards it compares the full log with marked, and the
    // filtered log, translated back to the short names, with asked.
    void requestsAskedLeaveOutTheRedirectedCopyOnly()
    {
        QFETCH(QByteArray, location);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, asked);
        QFETCH(QList<bool>, marked);
        // R and R+ share one target; the added Accept header is their only difference, both when
        // sending and when naming the logged requests again.
        const QHash<QString, QString> targets{{u"R"_s, u"/v6/deployments?limit=1"_s},
                                              {u"R+"_s, u"/v6/deployments?limit=1"_s},
                                              {u"B"_s, u"/v2/teams?from=redirect"_s}};
        // Only the first R is redirected. With no count, its repeats would be answered with a
        // redirect too, and the log would no longer describe one redirect and what came after it.
        m_sim->setFault(Route::Deployments, Fault::redirect(307, location).times(1));
        // The sockets stay open until the test ends, so that a later step can reuse its
        // connection. They are held by pointer because a QTcpSocket can be neither copied nor
        // moved.
        std::map<int, std::unique_ptr<QTcpSocket>> connections;
        for (const QString& step : sent) {
            // A step such as "1 R+" splits at the space into connection 1 and request R+. The
            // connection is opened at the first step that names it and reused from then on.
            const int n = step.section(u' ', 0, 0).toInt();
            const QString what = step.section(u' ', 1);
            auto& socket = connections[n];
            if (!socket) {
                socket = std::make_unique<QTcpSocket>();
                socket->connectToHost(QHostAddress::LocalHost, m_sim->port());
                QVERIFY(socket->waitForConnected(5000));
            }
            // Taken before the write, so that exactly one new log entry can be awaited. Waiting
            // for it fixes the log order even when successive steps use different connections.
            const qsizetype before = m_sim->requests().size();
            socket->write("GET " + targets.value(what).toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                          QByteArray::number(m_sim->port()) + "\r\nAuthorization: Bearer tok-valid\r\n" +
                          (what == u"R+"_s ? "Accept: */*\r\n" : "") + "\r\n");
            QTRY_COMPARE(m_sim->requests().size(), before + 1);
            // Read the whole answer, so the next request on this connection comes after it.
            QByteArray answer;
            // An answer may come in pieces, so the bytes are collected until the head and the
            // announced body are complete. If the blank line starts at 120 and the content length
            // is 45, 120 + 4 + 45 = 169 bytes are needed. An answer without a content length would
            // run into the five second limit.
            QVERIFY(QTest::qWaitFor([&] {
                answer += socket->readAll();
                const qsizetype end = answer.indexOf("\r\n\r\n");
                if (end < 0)
                    return false;
                const QRegularExpression length(u"(?i)content-length: *(\\d+)"_s);
                const auto m = length.match(QString::fromLatin1(answer.left(end)));
                return m.hasMatch() && answer.size() >= end + 4 + m.captured(1).toInt();
            }, 5000));
        }
        const auto log = m_sim->requests();
        QCOMPARE(log.size(), sent.size());
        for (qsizetype i = 0; i < log.size(); ++i) {
            // Connection numbers are compared relative to the first entry, as each script starts
            // on connection 1. Logged numbers 7 and 8 would thus become 1 and 2, which relies on
            // the simulator numbering new connections consecutively.
            QCOMPARE(log.at(i).connection - log.at(0).connection + 1, sent.at(i).section(u' ', 0, 0).toInt());
            QCOMPARE(!log.at(i).sameAsRedirectedTo.isEmpty(), marked.at(i));
        }
        QStringList got;
        for (const auto& r : m_sim->requestsAsked()) {
            if (r.target == targets.value(u"B"_s))
                got << u"B"_s;
            else
                got << (r.header("Accept").isEmpty() ? u"R"_s : u"R+"_s);
        }
        QCOMPARE(got, asked);
    }

    // A held request is received and processed, but its answer waits until it is released. Both
    // replies must stay open meanwhile, and the released content must be that of the arrival time.
    void holdAndRelease()
    {
        m_sim->setFault(Route::Deployments, Fault::hold());
        // The spy has to exist before the requests start, or an early signal would be missed. The
        // two requests may arrive in either order, so the answers are told apart by their replies
        // and not by position.
        QSignalSpy held(m_sim.get(), &ApiSimulator::requestHeld);
        QNetworkReply* first = start("GET", u"/v6/deployments?limit=100"_s);
        QNetworkReply* second = start("GET", u"/v6/deployments?limit=1"_s);
        QTRY_COMPARE(held.size(), 2);
        QCOMPARE(m_sim->heldCount(), 2);

        // The answer was computed on arrival: moving the clock now does not change it.
        m_sim->advance(3600 * 1000);
        // Lets the event loop run for a moment, so that an answer sent too early would have time
        // to finish one of the replies.
        QTest::qWait(50);
        QVERIFY(!first->isFinished() && !second->isFinished());
        m_sim->releaseHeld();
        QCOMPARE(m_sim->heldCount(), 0);
        const Result r1 = finish(first);
        const Result r2 = finish(second);
        QCOMPARE(r1.code(), 200);
        QCOMPARE(r2.code(), 200);
        QCOMPARE(r1.json().value(u"deployments"_s).toArray().last().toObject().value(u"state"_s).toString(),
                 u"BUILDING"_s);
        QCOMPARE(r2.json().value(u"deployments"_s).toArray().size(), 1);
        // One hour later the deployment is READY in the simulator, while the released page above
        // still reported BUILDING.
        QCOMPARE(m_sim->deploymentState(m_building), u"READY"_s);
    }

    // One held answer goes out alone, whichever came first; the others stay held.
    void releaseOneHeldAnswer()
    {
        // Each request is awaited before the next one starts, which fixes the positions: 0 is the
        // limit=2 request and 1 the limit=1 request. The page sizes then show whose answer was
        // sent.
        m_sim->setFault(Route::Deployments, Fault::hold());
        QSignalSpy held(m_sim.get(), &ApiSimulator::requestHeld);
        QNetworkReply* first = start("GET", u"/v6/deployments?limit=2"_s);
        QTRY_COMPARE(held.size(), 1);
        QNetworkReply* second = start("GET", u"/v6/deployments?limit=1"_s);
        QTRY_COMPARE(held.size(), 2);

        QVERIFY(m_sim->releaseHeldAt(1));
        const Result r2 = finish(second);
        QCOMPARE(r2.code(), 200);
        QCOMPARE(r2.json().value(u"deployments"_s).toArray().size(), 1);
        QCOMPARE(m_sim->heldCount(), 1);
        QVERIFY(!first->isFinished());
        // After the release one answer is left, at position 0. Position 1 no longer exists, so the
        // call reports false and releases nothing.
        QVERIFY(!m_sim->releaseHeldAt(1));
        QVERIFY(m_sim->releaseHeldAt(0));
        const Result r1 = finish(first);
        QCOMPARE(r1.code(), 200);
        QCOMPARE(r1.json().value(u"deployments"_s).toArray().size(), 2);
        QCOMPARE(m_sim->heldCount(), 0);
    }

    // What the client asked for: the copy it sends again after the simulator closed the
    // connection under a request is left out; a request asked twice stays twice.
    void requestsAskedLeaveOutResendsOnly_data()
    {
        QTest::addColumn<std::optional<Fault>>("firstFault"); // for the first request only
        QTest::addColumn<int>("asks");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("asked");
        QTest::newRow("dropped, sent again") << std::optional(Fault::drop()) << 1 << 2 << 1;
        QTest::newRow("closed after applying, sent again")
            << std::optional(Fault::closeAfterApplying()) << 1 << 2 << 1;
        QTest::newRow("asked twice") << std::optional<Fault>() << 2 << 2 << 2;
        // Two asks plus one resend by the client make three received requests, of which two count
        // as asked.
        QTest::newRow("asked twice, the first dropped") << std::optional(Fault::drop()) << 2 << 3 << 2;
    }

    void requestsAskedLeaveOutResendsOnly()
    {
        QFETCH(std::optional<Fault>, firstFault);
        QFETCH(int, asks);
        QFETCH(int, received);
        QFETCH(int, asked);
        // The fault covers one request, so the client's resend finds the route healthy and get()
        // still reports 200. The lost attempt shows only in the log, as a first entry that was
        // closed unanswered.
        if (firstFault)
            m_sim->setFault(Route::User, firstFault->times(1));
        for (int i = 0; i < asks; ++i)
            QCOMPARE(get(u"/v2/user"_s).code(), 200);
        const auto log = m_sim->requests();
        QCOMPARE(log.size(), received);
        QCOMPARE(log.constFirst().closedUnanswered, firstFault.has_value());
        QCOMPARE(m_sim->requestsAsked().size(), asked);
        for (const auto& r : m_sim->requestsAsked())
            QCOMPARE(r.target, u"/v2/user"_s);
    }

    // headArrives says whether a status line reaches the client before the silence: only the fault
    // that stops in the middle of the body sends one.
    void silentFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("headArrives");
        QTest::newRow("stall") << Fault::stall() << false;
        QTest::newRow("stall mid-body") << Fault::stallMidBody() << true;
        QTest::newRow("drop") << Fault::drop() << false;
    }

    void silentFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, headArrives);
        m_sim->setFault(Route::Deployments, fault);
        QSignalSpy received(m_sim.get(), &ApiSimulator::requestReceived);
        // The client gives up after 400 ms, well inside the 5000 ms that finish() waits, so the
        // reply ends with its own error. A stall ends as a cancelled operation, a drop as a
        // connection closed by the host.
        const Result r = finish(start("GET", u"/v6/deployments?limit=5"_s, kValid, {}, 400), 5000);
        QVERIFY(r.finished);
        QVERIFY(r.error != QNetworkReply::NoError);
        QCOMPARE(r.status.isValid(), headArrives);
        if (headArrives)
            QCOMPARE(r.code(), 200);
        if (fault.kind == Fault::Kind::Drop)
            QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
        else
            QCOMPARE(r.error, QNetworkReply::OperationCanceledError);
        // A lower bound, because a client may send a dropped request again. The fault has no
        // count, so such a resend is dropped as well and the error still reaches the caller.
        QVERIFY(received.size() >= 1);
        QCOMPARE(m_sim->requests().at(0).target, u"/v6/deployments?limit=5"_s);

        // The server keeps answering other requests.
        m_sim->clearFaults();
        QCOMPARE(get(u"/v6/deployments?limit=1"_s).code(), 200);
    }

    void requestLog()
    {
        QSignalSpy received(m_sim.get(), &ApiSimulator::requestReceived);
        // arg() replaces only the lowest numbered marker, here %1, so the %20 in the project id
        // remains an encoded space. A second arg() call would overwrite it.
        const QString target =
            u"/v6/deployments?limit=5&until=%1&projectId=prj%20site&teamId=team_alpha"_s.arg(T0);
        QCOMPARE(get(target).code(), 200);
        const QByteArray body = R"({"deploymentId":"dpl_nope","name":"site"})";
        QNetworkRequest req(QUrl::fromEncoded(m_sim->baseUrl().toEncoded() + "/v13/deployments?forceNew=1"));
        req.setRawHeader("Authorization", kValid);
        req.setRawHeader("Content-Type", "application/json");
        req.setRawHeader("X-Quorvane-Probe", "one");
        QCOMPARE(finish(m_nam->post(req, body)).code(), 404);
        // Sent without a token, yet the answer is 404 and not 403: an unknown path is settled
        // before the token check. It is logged like the other two.
        QCOMPARE(send("GET", u"/nowhere?x=1"_s, {}).code(), 404);

        const QList<ApiSimulator::LoggedRequest> log = m_sim->requests();
        QCOMPARE(received.size(), 3);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0).method, QByteArray("GET"));
        QCOMPARE(log.at(0).target, target);
        // header() finds a name in whatever case it is asked for, as this lookup and the next one
        // show, while the headers list used further down keeps the spelling that was sent.
        QVERIFY(log.at(0).header("authorization") == kValid);
        QCOMPARE(log.at(0).header("CONTENT-TYPE"), QByteArray("application/json"));
        QVERIFY(log.at(0).body.isEmpty());

        QCOMPARE(log.at(1).method, QByteArray("POST"));
        QCOMPARE(log.at(1).target, u"/v13/deployments?forceNew=1"_s);
        QCOMPARE(log.at(1).body, body);
        const auto& headers = log.at(1).headers;
        QVERIFY(std::any_of(headers.begin(), headers.end(), [](const auto& h) {
            return h.first == "X-Quorvane-Probe" && h.second == "one";
        }));

        QCOMPARE(log.at(2).target, u"/nowhere?x=1"_s);
        QVERIFY(log.at(2).header("Authorization").isEmpty());

        // Empties the log so that the raw request below is its first and only entry.
        m_sim->clearLog();
        QVERIFY(m_sim->requests().isEmpty());

        // Bytes that a URL parser would normalise (%70 is "p", %2f would become %2F) stay as sent,
        // and so do header spelling and order.
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, m_sim->port());
        QVERIFY(raw.waitForConnected(5000));
        raw.write("GET /v6/deployments?projectId=%70rj_site&limit=1&x=%2f HTTP/1.1\r\n"
                  "Host: 127.0.0.1\r\nx-first: 1\r\nAuthorization: Bearer tok-valid\r\nX-Second: 2\r\n\r\n");
        QTRY_COMPARE(m_sim->requests().size(), 1);
        const ApiSimulator::LoggedRequest exact = m_sim->requests().at(0);
        QCOMPARE(exact.target, u"/v6/deployments?projectId=%70rj_site&limit=1&x=%2f"_s);
        const QList<std::pair<QByteArray, QByteArray>> expectedHeaders{{"Host", "127.0.0.1"},
                                                                       {"x-first", "1"},
                                                                       {"Authorization", "Bearer tok-valid"},
                                                                       {"X-Second", "2"}};
        // Comparing the whole list also proves that the simulator adds no header of its own and
        // drops none.
        QVERIFY(exact.headers == expectedHeaders);
        // The log entry can appear before any answer bytes reach this socket, so the answer needs
        // its own wait.
        QTRY_VERIFY(raw.bytesAvailable() > 0);
        QVERIFY(raw.readAll().contains(m_siteNewest.toUtf8())); // the decoded projectId filtered the page
    }

    void requestLogFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"requests.jsonl"_s);
        QVERIFY(m_sim->setRequestLogFile(path));
        QCOMPARE(get(u"/v2/user"_s).code(), 200);
        QCOMPARE(send("POST", u"/v13/deployments?forceNew=1"_s, kValid, R"({"deploymentId":"dpl_x","name":"site"})")
                     .code(),
                 404);
        QCOMPARE(get(u"/v2/user"_s, {}).code(), 403);
        // An empty path ends the logging, so the next request must leave the file at three lines.
        QVERIFY(m_sim->setRequestLogFile({}));
        QCOMPARE(get(u"/v2/teams"_s).code(), 200); // after stopping: not written

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The log in memory keeps the real token, as requestLog() checks, but the file must not
        // contain it anywhere. The whole content is searched, not just the header.
        QVERIFY2(!content.contains("tok-valid"), content.constData());
        // The content is trimmed first, since a final newline would otherwise add an empty fourth
        // element to the split.
        const QList<QByteArray> lines = content.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        // In the file, headers are an array of [name, value] pairs. This returns the value of the
        // first matching name, in any case, or an empty string when there is none.
        const auto headerOf = [](const QJsonObject& line, const QString& name) {
            for (const QJsonValue& h : line.value(u"headers"_s).toArray()) {
                if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                    return h.toArray().at(1).toString();
            }
            return QString();
        };
        const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
        QCOMPARE(first.value(u"method"_s).toString(), u"GET"_s);
        QCOMPARE(first.value(u"target"_s).toString(), u"/v2/user"_s);
        QCOMPARE(headerOf(first, u"Authorization"_s), u"Bearer ********"_s);
        const QJsonObject post = QJsonDocument::fromJson(lines.at(1)).object();
        QCOMPARE(post.value(u"body"_s).toString(), uR"({"deploymentId":"dpl_x","name":"site"})"_s);
        QCOMPARE(headerOf(post, u"Content-Type"_s), u"application/json"_s);
        // The request without a token has no Authorization entry at all, rather than a masked one.
        QCOMPARE(headerOf(QJsonDocument::fromJson(lines.at(2)).object(), u"Authorization"_s), QString());
        QVERIFY(!m_sim->setRequestLogFile(dir.filePath(u"missing/dir/log"_s)));
    }

    // Follows one window of two requests per 60 seconds on the simulator's clock. The first
    // request opens it at T0, and later requests don't move its end.
    void rateLimit()
    {
        m_sim->setRateLimit(Route::Deployments, 2, 60000);
        const QString deps = u"/v6/deployments?limit=1"_s;
        const Result one = get(deps);
        QCOMPARE(one.code(), 200);
        QCOMPARE(one.header("X-RateLimit-Limit"), "2");
        QCOMPARE(one.header("X-RateLimit-Remaining"), "1");
        QCOMPARE(one.header("X-RateLimit-Reset"), QByteArray::number(T0 / 1000 + 60));
        m_sim->advance(20000);
        QCOMPARE(get(deps).header("X-RateLimit-Remaining"), "0");
        // Now 20 + 10 = 30 seconds into the window with both requests used: the third is refused
        // and told to retry after 60 - 30 = 30 seconds.
        m_sim->advance(10000);

        const Result limited = get(deps);
        QCOMPARE(limited.code(), 429);
        QCOMPARE(limited.header("Retry-After"), "30");
        QCOMPARE(limited.header("X-RateLimit-Limit"), "2");
        QCOMPARE(limited.header("X-RateLimit-Remaining"), "0");
        QCOMPARE(limited.header("X-RateLimit-Reset"), QByteArray::number(T0 / 1000 + 60));
        const QJsonObject error = limited.json().value(u"error"_s).toObject();
        QCOMPARE(error.value(u"code"_s).toString(), u"rate_limited"_s);
        QVERIFY2(error.value(u"message"_s).toString().startsWith(u"Too many requests - try again in 30 seconds"_s),
                 qPrintable(error.value(u"message"_s).toString()));
        // The body gives the same end of the window twice, in seconds as reset and in milliseconds
        // as resetMs; the header carries seconds.
        QCOMPARE(error.value(u"limit"_s).toObject(), (QJsonObject{{u"remaining"_s, 0},
                                                                  {u"reset"_s, T0 / 1000 + 60},
                                                                  {u"resetMs"_s, T0 + 60000},
                                                                  {u"total"_s, 2}}));
        // Other routes have their own budget; a refused token spends none.
        QCOMPARE(get(u"/v2/user"_s).code(), 200);
        QVERIFY(get(u"/v2/user"_s).header("X-RateLimit-Limit").isEmpty());
        QCOMPARE(get(deps, kRevoked).code(), 403);

        // Reaches exactly T0 + 60 seconds. That instant already belongs to a new window, so this
        // request leaves one of two.
        m_sim->advance(30000);
        QCOMPARE(get(deps).header("X-RateLimit-Remaining"), "1");
        // A zero limit switches the budget off. Under the old one a single request was left, so
        // the second of these three would have been refused.
        m_sim->setRateLimit(Route::Deployments, 0, 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(get(deps).code(), 200);
    }
};

// Creates a QCoreApplication, whose event loop the sockets and timers need, without requiring a
// display. The .moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestSimulatorFaults)
#include "tst_simulator_faults.moc"
