#pragma once

#include <QCoreApplication>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

namespace quorvane {

enum class DeploymentState
{
    Building,
    Error,
    Initializing,
    Queued,
    Ready,
    Canceled,
    Blocked
};

// What the tray icon shows, from the newest deployment.
enum class MenuBarIconState
{
    Normal,
    Building,
    Error
};

// Which of the palette's colours a state's dot takes; the theme resolves it per appearance.
enum class StateColor
{
    Building,
    Ready,
    Failed,
    Neutral
};

// The desktop notification a change into the state raises, each kind behind its own preference.
enum class StateNotice
{
    None,
    Ready,
    Failed
};

// Everything the application says about one state. A new state is a row here and a value above;
// the theme, the views, the status line, the store and the build log read it from this table.
struct DeploymentStateInfo
{
    DeploymentState state;
    QLatin1StringView raw;        // the service's text, matched exactly
    QLatin1StringView title;      // the display name, untranslated (context "DeploymentState")
    QLatin1StringView statusWord; // in the panel's status line, untranslated (context "StatusLine")
    StateColor color;
    // On its way: the dot pulses, the build log follows it, it can be canceled, and as the
    // newest deployment it keeps the tray icon orange.
    bool unfinished;
    // The row shows a running build time instead of the age.
    bool inProgress;
    MenuBarIconState icon; // as the newest deployment
    StateNotice notice;
};

namespace stateTable {
using namespace Qt::Literals::StringLiterals;

// In the order of the enumeration, so that a state is its own index. The titles and status words
// are English source texts for the translation catalogues; read them through stateTitle() and
// statusWord(), which translate.
inline constexpr std::array<DeploymentStateInfo, 7> deploymentStates{{
    {DeploymentState::Building, "BUILDING"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Building")),
     //: A deployment's state after its name in the tray's status line, "shop: Building".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Building")), StateColor::Building, true, true,
     MenuBarIconState::Building, StateNotice::None},
    {DeploymentState::Error, "ERROR"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Error")),
     //: A deployment's state after its name in the tray's status line, "shop: Error".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Error")), StateColor::Failed, false, false,
     MenuBarIconState::Error, StateNotice::Failed},
    {DeploymentState::Initializing, "INITIALIZING"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Initializing")),
     //: A deployment's state after its name in the tray's status line, "shop: Initializing".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Initializing")), StateColor::Building, true, true,
     MenuBarIconState::Building, StateNotice::None},
    {DeploymentState::Queued, "QUEUED"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Queued")),
     //: A deployment's state after its name in the tray's status line, "shop: Queued".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Queued")), StateColor::Neutral, true, false,
     MenuBarIconState::Building, StateNotice::None},
    {DeploymentState::Ready, "READY"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Ready")),
     //: A deployment's state after its name in the tray's status line, "shop: Ready".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Ready")), StateColor::Ready, false, false,
     MenuBarIconState::Normal, StateNotice::Ready},
    {DeploymentState::Canceled, "CANCELED"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Canceled")),
     //: A deployment's state after its name in the tray's status line, "shop: Canceled".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Canceled")), StateColor::Neutral, false, false,
     MenuBarIconState::Normal, StateNotice::None},
    {DeploymentState::Blocked, "BLOCKED"_L1,
     //: A deployment's state, as its badge and row label show it.
     QLatin1StringView(QT_TRANSLATE_NOOP("DeploymentState", "Blocked")),
     //: A deployment's state after its name in the tray's status line, "shop: Blocked".
     QLatin1StringView(QT_TRANSLATE_NOOP("StatusLine", "Blocked")), StateColor::Failed, false, false,
     MenuBarIconState::Error, StateNotice::None},
}};
} // namespace stateTable
using stateTable::deploymentStates;

constexpr bool deploymentStatesAreConsistent()
{
    for (std::size_t i = 0; i < deploymentStates.size(); ++i) {
        const DeploymentStateInfo& row = deploymentStates[i];
        if (static_cast<std::size_t>(row.state) != i)
            return false;
        // The icon's orange and the pulse are the same fact seen twice.
        if (row.unfinished != (row.icon == MenuBarIconState::Building))
            return false;
        // A running build time belongs to a build that is on its way.
        if (row.inProgress && !row.unfinished)
            return false;
    }
    return true;
}
static_assert(deploymentStatesAreConsistent());

[[nodiscard]] constexpr const DeploymentStateInfo& stateInfo(DeploymentState state)
{
    return deploymentStates[static_cast<std::size_t>(state)];
}

// The state's display name in the user's language.
[[nodiscard]] inline QString stateTitle(DeploymentState state)
{
    return QCoreApplication::translate("DeploymentState", stateInfo(state).title.data());
}

// The state's word in the status line and tooltip, in the user's language.
[[nodiscard]] inline QString statusWord(DeploymentState state)
{
    return QCoreApplication::translate("StatusLine", stateInfo(state).statusWord.data());
}

// Exact, case-sensitive match of one of the raw strings.
[[nodiscard]] std::optional<DeploymentState> deploymentStateFromRaw(QStringView raw);

// Queued, initializing or building: on its way, and still cancelable.
[[nodiscard]] constexpr bool isUnfinished(DeploymentState state)
{
    return stateInfo(state).unfinished;
}

} // namespace quorvane
