// Every state the service documents, through every place that shows or acts on it: decoding, the
// title, the dot, the row's build time, the status line, the tray icon, the notifications and
// the build log's following. The expected words and colours are written out here, not taken from
// the application's table.
#include "components/Palette.h"
#include "components/Theme.h"
#include "model/Deployment.h"
#include "shell/StatusLine.h"
#include "simulator/ServiceStates.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;

Q_DECLARE_METATYPE(quorvane::MenuBarIconState)

namespace {

enum class Notice
{
    None,
    OnSuccess,
    OnFailure
};

struct Colours
{
    QColor light;
    QColor dark;
};

Colours adaptive(QStringView light, QStringView dark)
{
    const AdaptiveColor colour = adaptiveColor(light, dark);
    return {colour.resolved(false), colour.resolved(true)};
}

} // namespace

Q_DECLARE_METATYPE(Notice)
Q_DECLARE_METATYPE(Colours)

class DeploymentStatesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachState_data();
    void eachState();
    void unknownText();
    void serviceStatesReadAlike();
};

void DeploymentStatesTest::eachState_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Colours>("dot");
    QTest::addColumn<bool>("pulses");
    QTest::addColumn<bool>("ticks");
    QTest::addColumn<MenuBarIconState>("icon");
    QTest::addColumn<Notice>("notice");

    // The amber and grey are darkened in light (and the grey lightened in dark) from the design's
    // F5A623 and EAEAEA / 333333, which read at under 3 : 1 on the page.
    const Colours amber = adaptive(u"C27C09", u"F5A623");
    const Colours grey = adaptive(u"8C8C8C", u"666666");
    const Colours red = adaptive(u"EE0000", u"FF0000");
    const Colours green{successGreen().resolved(false), successGreen().resolved(true)};

    QTest::newRow("building") << u"BUILDING"_s << u"Building"_s << amber << true << true
                              << MenuBarIconState::Building << Notice::None;
    QTest::newRow("error") << u"ERROR"_s << u"Error"_s << red << false << false << MenuBarIconState::Error
                           << Notice::OnFailure;
    QTest::newRow("initializing") << u"INITIALIZING"_s << u"Initializing"_s << amber << true << true
                                  << MenuBarIconState::Building << Notice::None;
    QTest::newRow("queued") << u"QUEUED"_s << u"Queued"_s << grey << true << false << MenuBarIconState::Building
                            << Notice::None;
    QTest::newRow("ready") << u"READY"_s << u"Ready"_s << green << false << false << MenuBarIconState::Normal
                           << Notice::OnSuccess;
    QTest::newRow("canceled") << u"CANCELED"_s << u"Canceled"_s << grey << false << false
                              << MenuBarIconState::Normal << Notice::None;
    QTest::newRow("blocked") << u"BLOCKED"_s << u"Blocked"_s << red << false << false << MenuBarIconState::Error
                             << Notice::None;
}

void DeploymentStatesTest::eachState()
{
    QFETCH(QString, raw);
    QFETCH(QString, title);
    QFETCH(Colours, dot);
    QFETCH(bool, pulses);
    QFETCH(bool, ticks);
    QFETCH(MenuBarIconState, icon);
    QFETCH(Notice, notice);

    const auto state = deploymentStateFromRaw(raw);
    QVERIFY(state);
    QCOMPARE(rawString(*state), raw);
    // Matched exactly: another letter case is not the state.
    QVERIFY(!deploymentStateFromRaw(raw.toLower()));

    QCOMPARE(stateTitle(*state), title);
    QCOMPARE(Theme::stateTitle(raw), title);
    QCOMPARE(Theme::stateColor(raw, false), dot.light);
    QCOMPARE(Theme::stateColor(raw, true), dot.dark);
    QCOMPARE(Theme::statePulses(raw), pulses);
    QCOMPARE(Theme::stateInProgress(raw), ticks);
    // What is on its way can be canceled and has its build log followed.
    QCOMPARE(isUnfinished(*state), pulses);

    const QVariantMap status{{u"signedIn"_s, true},  {u"icon"_s, u"normal"_s}, {u"name"_s, u"shop"_s},
                             {u"state"_s, raw},      {u"created"_s, qint64(0)}};
    QCOMPARE(statusFields(status, 0).value(u"text"_s).toString(), u"shop: "_s + title);

    Deployment newest;
    newest.state = *state;
    Deployment older;
    older.state = DeploymentState::Error;
    QCOMPARE(DeploymentStore::menuBarStateFor({newest, older}), icon);

    // Each kind of notice follows its own switch and the switch of all notices.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MessageCenter messages;
    SettingsManager settings(std::make_unique<QSettings>(dir.filePath(u"s.conf"_s), QSettings::IniFormat),
                             messages);
    for (const bool all : {true, false}) {
        for (const bool onSuccess : {true, false}) {
            for (const bool onFailure : {true, false}) {
                settings.setNotificationsEnabled(all);
                settings.setNotifyOnSuccess(onSuccess);
                settings.setNotifyOnFailure(onFailure);
                const bool wanted = all && ((notice == Notice::OnSuccess && onSuccess) ||
                                            (notice == Notice::OnFailure && onFailure));
                QVERIFY2(wantsNotice(settings, *state) == wanted,
                         qPrintable(u"all %1, success %2, failure %3"_s.arg(all).arg(onSuccess).arg(onFailure)));
            }
        }
    }
}

// Text that names none of the states: no title, the neutral dot, no pulse, and the status line
// still says something.
void DeploymentStatesTest::unknownText()
{
    const Colours grey = adaptive(u"8C8C8C", u"666666");
    for (const QString& raw : {u""_s, u"ready"_s, u"DELETED"_s, u"ANALYZING"_s}) {
        QVERIFY(!deploymentStateFromRaw(raw));
        QCOMPARE(Theme::stateTitle(raw), QString());
        QCOMPARE(Theme::stateColor(raw, false), grey.light);
        QCOMPARE(Theme::stateColor(raw, true), grey.dark);
        QVERIFY(!Theme::statePulses(raw));
        QVERIFY(!Theme::stateInProgress(raw));
    }
    const QVariantMap status{{u"signedIn"_s, true}, {u"icon"_s, u"building"_s}, {u"name"_s, u"shop"_s},
                             {u"state"_s, u"ANALYZING"_s}, {u"created"_s, qint64(0)}};
    QCOMPARE(statusFields(status, 0).value(u"text"_s).toString(), u"shop: Analyzing"_s);
}

// The simulated service and the client agree on what is still on its way: a state the client does
// not know reads as queued, which is. Every state the client knows is one the service can send.
void DeploymentStatesTest::serviceStatesReadAlike()
{
    QStringList served;
    for (const simulator::ServiceState& s : simulator::serviceStates) {
        const QString raw = s.raw;
        served << raw;
        if (raw == deletedRawState) {
            QVERIFY(!s.inProgress);
            continue;
        }
        const DeploymentState read = deploymentStateFromRaw(raw).value_or(DeploymentState::Queued);
        QVERIFY2(isUnfinished(read) == s.inProgress, qPrintable(raw));
    }
    for (const DeploymentStateInfo& row : deploymentStates) {
        QVERIFY2(served.contains(QString(row.raw)), qPrintable(QString(row.raw)));
    }
    // A state added to the application needs its row in eachState as well.
    const QStringList checked{u"BUILDING"_s, u"ERROR"_s,    u"INITIALIZING"_s, u"QUEUED"_s,
                              u"READY"_s,    u"CANCELED"_s, u"BLOCKED"_s};
    for (const DeploymentStateInfo& row : deploymentStates) {
        QVERIFY2(checked.contains(QString(row.raw)), qPrintable(QString(row.raw)));
    }
}

QTEST_GUILESS_MAIN(DeploymentStatesTest)
#include "tst_deployment_states.moc"
