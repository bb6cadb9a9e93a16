#include "components/Theme.h"

#include "components/Appearance.h"
#include "components/IconFont.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// l10n: not translated: a font's family name.
constexpr auto iconFontFamily = "Material Icons"_L1;

// Symbol names the views use, to code points of the Material Icons font.
const QHash<QString, char16_t>& symbolTable()
{
    static const QHash<QString, char16_t> table = {
        {u"arrow.clockwise"_s, 0xe5d5},            // refresh
        {u"arrow.triangle.branch"_s, 0xe0b6},      // call_split
        {u"arrow.up.right"_s, 0xf1e1},             // north_east
        {u"arrow.up.right.square"_s, 0xe89e},      // open_in_new
        {u"bell.fill"_s, 0xe7f4},                  // notifications
        {u"checkmark"_s, 0xe5ca},                  // check
        {u"chevron.down"_s, 0xe5cf},               // expand_more
        {u"chevron.left"_s, 0xe5cb},               // chevron_left
        {u"chevron.right"_s, 0xe5cc},              // chevron_right
        {u"chevron.up.chevron.down"_s, 0xe5d7},    // unfold_more
        {u"clock"_s, 0xe8b5},                      // schedule
        {u"doc.on.doc"_s, 0xe14d},                 // content_copy
        {u"exclamationmark.bubble"_s, 0xe87f},     // feedback
        {u"exclamationmark.circle"_s, 0xe001},     // error_outline
        {u"exclamationmark.circle.fill"_s, 0xe000}, // error
        {u"exclamationmark.triangle"_s, 0xe002},   // warning
        {u"eye"_s, 0xe8f4},                        // visibility
        {u"folder.fill"_s, 0xe2c7},                // folder
        {u"gearshape"_s, 0xe8b8},                  // settings
        {u"key.fill"_s, 0xe0da},                   // vpn_key
        {u"link"_s, 0xe157},                       // link
        {u"lock.fill"_s, 0xe897},                  // lock
        {u"menubar.rectangle"_s, 0xe069},          // web_asset
        {u"person.2.fill"_s, 0xe7ef},              // group
        {u"power"_s, 0xe8ac},                      // power_settings_new
        {u"rectangle.portrait.and.arrow.right"_s, 0xe9ba}, // logout
        {u"safari"_s, 0xe87a},                     // explore
        {u"shippingbox"_s, 0xe1a1},                // inventory_2
        {u"star"_s, 0xe838},                       // star
        {u"text.alignleft"_s, 0xe8d2},             // subject
        {u"xmark"_s, 0xe5cd},                      // close
        {u"xmark.circle"_s, 0xe888},               // highlight_off
    };
    return table;
}

QString loadIconFont()
{
    if (QFontDatabase::hasFamily(iconFontFamily)) {
        return iconFontFamily;
    }
    // fontconfig may not have indexed the package's file yet.
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(iconFontPath));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString(iconFontFamily) : families.first();
}

} // namespace

Theme::Theme(Appearance& appearance, QObject* parent)
    : QObject(parent)
    , m_appearance(appearance)
    , m_iconFont(loadIconFont())
{
    connect(&m_appearance, &Appearance::isDarkChanged, this, &Theme::darkChanged);
}

Theme& Theme::shared()
{
    static Theme* instance = new Theme(Appearance::shared());
    return *instance;
}

Theme* Theme::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine)
    Theme* theme = &shared();
    // One instance serves every engine; the engine must not delete it.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    Q_UNUSED(qmlEngine)
    return theme;
}

bool Theme::dark() const
{
    return m_appearance.isDark();
}

QString Theme::symbol(const QString& name)
{
    const auto it = symbolTable().constFind(name);
    return it == symbolTable().cend() ? QString() : QString(QChar(*it));
}

QStringList Theme::symbolNames()
{
    QStringList names = symbolTable().keys();
    names.sort();
    return names;
}

QString Theme::stateTitle(const QString& rawState)
{
    const auto state = deploymentStateFromRaw(rawState);
    return state ? quorvane::stateTitle(*state) : QString();
}

QColor Theme::stateColor(StateColor role, bool dark)
{
    switch (role) {
    case StateColor::Building:
        // F5A623 is 2.03 : 1 on white.
        return adaptiveColor(u"C27C09", u"F5A623").resolved(dark);
    case StateColor::Ready:
        return quorvane::successGreen().resolved(dark);
    case StateColor::Failed:
        return adaptiveColor(u"EE0000", u"FF0000").resolved(dark);
    case StateColor::Neutral:
        break;
    }
    // EAEAEA / 333333 were 1.20 and 1.57 : 1 on the page.
    return adaptiveColor(u"8C8C8C", u"666666").resolved(dark);
}

QColor Theme::stateColor(const QString& rawState, bool dark)
{
    const auto state = deploymentStateFromRaw(rawState);
    return stateColor(state ? stateInfo(*state).color : StateColor::Neutral, dark);
}

bool Theme::statePulses(const QString& rawState)
{
    const auto state = deploymentStateFromRaw(rawState);
    return state && stateInfo(*state).unfinished;
}

bool Theme::stateInProgress(const QString& rawState)
{
    const auto state = deploymentStateFromRaw(rawState);
    return state && stateInfo(*state).inProgress;
}

} // namespace quorvane
