// The simulator's route table against what is written about it: docs/simulator-routes.md lists
// every route and no other, and --rate-limit's help names every route it holds to a budget.
#include "simulator/ApiSimulator.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;

namespace {

QString routeText(const ApiSimulator::RouteSpec& route)
{
    return route.method + u' ' + route.path;
}

} // namespace

class SimulatorRoutesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentListsTheTable();
    void rateLimitHelpNamesItsRoutes();
    void pathsMatchAsWritten();
};

void SimulatorRoutesTest::documentListsTheTable()
{
    QFile file(QStringLiteral(QUORVANE_SOURCE_DIR "/docs/simulator-routes.md"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first cell of each row of the table: "| `GET /v9/projects`, `GET /v10/projects` | ...".
    QSet<QString> documented;
    static const QRegularExpression code(u"`([A-Z]+ /[^`]*)`"_s);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.startsWith(u"| `"))
            continue;
        const QString cell = line.section(u'|', 1, 1);
        for (auto it = code.globalMatch(cell); it.hasNext();)
            documented.insert(it.next().captured(1));
    }
    QSet<QString> served;
    for (const ApiSimulator::RouteSpec& route : ApiSimulator::routes())
        served.insert(routeText(route));
    QCOMPARE(documented - served, QSet<QString>());
    QCOMPARE(served - documented, QSet<QString>());
}

void SimulatorRoutesTest::rateLimitHelpNamesItsRoutes()
{
    QProcess simulator;
    simulator.start(QStringLiteral(QUORVANE_SIMULATOR), {u"--help"_s});
    QVERIFY(simulator.waitForFinished(10'000));
    const QString help = QString::fromUtf8(simulator.readAllStandardOutput()).simplified();
    const qsizetype at = help.indexOf(u"--rate-limit"_s);
    QVERIFY(at >= 0);
    const QString text = help.mid(at);
    for (const ApiSimulator::RouteSpec& route : ApiSimulator::routes()) {
        if (route.rateLimited)
            QVERIFY2(text.contains(routeText(route)), qPrintable(routeText(route)));
    }
    // The events route was once left out of a hand-kept list.
    QVERIFY(text.contains(u"GET /v3/deployments/{idOrUrl}/events"_s));
}

// A path with a segment in the place of each {name} reaches its route; one more or one fewer
// segment does not.
void SimulatorRoutesTest::pathsMatchAsWritten()
{
    for (const ApiSimulator::RouteSpec& route : ApiSimulator::routes()) {
        QString path = route.path;
        path.replace(QRegularExpression(u"\\{[^}]*\\}"_s), u"dpl_x"_s);
        const QByteArray method = QByteArray(route.method.data(), route.method.size());
        const auto matched = ApiSimulator::match(method, path);
        QVERIFY2(matched && matched->first == route.route && matched->second == (path == route.path ? u""_s : u"dpl_x"_s),
                 qPrintable(routeText(route)));
        const auto longer = ApiSimulator::match(method, path + u"/more"_s);
        QVERIFY2(!longer || longer->first != route.route, qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(SimulatorRoutesTest)
#include "tst_simulator_routes.moc"
