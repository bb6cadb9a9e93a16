#include "storage/SettingsManager.h"

#include "storage/MessageCenter.h"


namespace quorvane {
namespace {

QString& sharedFileOverride()
{
    static QString path;
    return path;
}

} // namespace

TrayIconColor trayIconColorFromText(QStringView text)
{
    if (text == u"light") {
        return TrayIconColor::Light;
    }
    if (text == u"dark") {
        return TrayIconColor::Dark;
    }
    return TrayIconColor::Auto;
}

QString trayIconColorText(TrayIconColor color)
{
    switch (color) {
    case TrayIconColor::Light:
        return QStringLiteral("light");
    case TrayIconColor::Dark:
        return QStringLiteral("dark");
    case TrayIconColor::Auto:
        break;
    }
    return QStringLiteral("auto");
}

SettingsManager& SettingsManager::shared()
{
    static auto* const instance = [] {
        const QString& path = sharedFileOverride();
        auto settings =
            path.isEmpty() ? userSettings() : std::make_unique<QSettings>(path, QSettings::IniFormat);
        return new SettingsManager(std::move(settings), MessageCenter::shared());
    }();
    return *instance;
}

std::unique_ptr<QSettings> SettingsManager::userSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
}

void SettingsManager::setSharedSettingsFile(const QString& path)
{
    sharedFileOverride() = path;
}

SettingsManager::SettingsManager(std::unique_ptr<QSettings> settings, MessageCenter& messages,
                                 QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_messages(messages)
{
    // First start: every key gets its value once; a key that holds anything, of any type, is kept.
    bool wrote = false;
    const auto firstStart = [&](QLatin1StringView key, const QVariant& value) {
        if (!m_settings->contains(key)) {
            m_settings->setValue(key, value);
            wrote = true;
        }
    };
#define QUORVANE_SETTING_FIRST_START(T, name, Cap, init, kind) firstStart(name##Key, SettingCodec<T>::store(init));
    QUORVANE_SETTINGS(QUORVANE_SETTING_FIRST_START)
#undef QUORVANE_SETTING_FIRST_START
    if (wrote) {
        m_settings->sync();
    }

#define QUORVANE_SETTING_READ(T, name, Cap, init, kind) m_##name = SettingCodec<T>::load(m_settings->value(name##Key));
    QUORVANE_SETTINGS(QUORVANE_SETTING_READ)
#undef QUORVANE_SETTING_READ
}

SettingsManager::~SettingsManager() = default;

QString SettingsManager::fileName() const
{
    return m_settings->fileName();
}

template <class T>
void SettingsManager::assign(T& field, QLatin1StringView key, T value, void (SettingsManager::*changed)(),
                             bool redraw)
{
    field = value;
    // Written through at once: the process may be ended from the settings page at any moment.
    m_settings->setValue(key, SettingCodec<T>::store(value));
    m_settings->sync();
    Q_EMIT(this->*changed)();
    if (redraw) {
        m_messages.postMenuBarIconSettingChanged();
    }
}

#define QUORVANE_SETTING_SETTER_BODY(T, name, Cap, redraw)                                            \
    void SettingsManager::set##Cap(T value)                                                           \
    {                                                                                                  \
        assign(m_##name, name##Key, value, &SettingsManager::name##Changed, redraw);                   \
    }
#define QUORVANE_SETTING_DEFINE_Notify(T, name, Cap) QUORVANE_SETTING_SETTER_BODY(T, name, Cap, false)
#define QUORVANE_SETTING_DEFINE_Redraw(T, name, Cap) QUORVANE_SETTING_SETTER_BODY(T, name, Cap, true)
#define QUORVANE_SETTING_DEFINE_RedrawAsText(T, name, Cap) QUORVANE_SETTING_SETTER_BODY(T, name, Cap, true)
#define QUORVANE_SETTING_DEFINE_AtStart(T, name, Cap)
#define QUORVANE_SETTING_DEFINE(T, name, Cap, init, kind) QUORVANE_SETTING_DEFINE_##kind(T, name, Cap)
QUORVANE_SETTINGS(QUORVANE_SETTING_DEFINE)

} // namespace quorvane
