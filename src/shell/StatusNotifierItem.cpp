#include "shell/StatusNotifierItem.h"

#include "shell/DBusMenu.h"
#include "shell/TrayMenu.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace quorvane {

SniPixmap SniPixmap::fromImage(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), QByteArray(qsizetype(argb.width()) * argb.height() * 4, '\0')};
    auto* out = reinterpret_cast<uchar*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            qToBigEndian(row[x], out);
            out += 4;
        }
    }
    return pixmap;
}

QImage SniPixmap::toImage() const
{
    if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) {
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32);
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qFromBigEndian<quint32>(in);
            in += 4;
        }
    }
    return image;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.image << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.image >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

namespace {
constexpr qsizetype maxActivationTokenLength = 1024;
} // namespace

// The protocol's interface, as hosts call it.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(quorvane::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(quorvane::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ attentionIconName)
    Q_PROPERTY(quorvane::SniPixmaps AttentionIconPixmap READ attentionIconPixmap)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(quorvane::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), m_item(item) {}

    [[nodiscard]] static QString category() { return u"ApplicationStatus"_s; }
    [[nodiscard]] static QString id() { return u"com.quorvane.app"_s; }
    [[nodiscard]] static QString title() { return u"Quorvane"_s; }
    [[nodiscard]] QString status() const { return m_item->status(); }
    [[nodiscard]] static int windowId() { return 0; }
    [[nodiscard]] QString iconThemePath() const { return m_item->m_iconThemePath; }
    [[nodiscard]] QString iconName() const { return m_item->m_iconName; }
    [[nodiscard]] SniPixmaps iconPixmap() const { return m_item->m_pixmaps; }
    // Hosts that swap in an attention icon show the same one: the red triangle is the attention.
    [[nodiscard]] QString attentionIconName() const { return m_item->m_iconName; }
    [[nodiscard]] SniPixmaps attentionIconPixmap() const { return m_item->m_pixmaps; }
    [[nodiscard]] static QString empty() { return {}; }
    [[nodiscard]] static SniPixmaps noPixmaps() { return {}; }
    [[nodiscard]] SniToolTip toolTip() const { return m_item->m_toolTip; }
    [[nodiscard]] static bool itemIsMenu() { return false; }
    [[nodiscard]] QDBusObjectPath menu() const
    {
        return QDBusObjectPath(m_item->m_menuExporter ? QString::fromLatin1(DBusMenuExporter::objectPath)
                                                      : u"/NO_DBUSMENU"_s);
    }

public Q_SLOTS:
    void Activate(int x, int y) { Q_EMIT m_item->activated(QPoint(x, y)); }
    // A middle click has nothing of its own to do.
    void SecondaryActivate(int x, int y) { Q_UNUSED(x) Q_UNUSED(y) }
    void ContextMenu(int x, int y) { Q_EMIT m_item->contextMenuRequested(QPoint(x, y)); }
    void Scroll(int delta, const QString& orientation) { Q_UNUSED(delta) Q_UNUSED(orientation) }
    // GNOME Shell and Plasma send one before Activate: without it, a compositor that prevents
    // focus stealing keeps the keyboard from the popup. A token is an opaque short string; one
    // that is not is dropped.
    void ProvideXdgActivationToken(const QString& token)
    {
        if (!token.isEmpty() && token.size() <= maxActivationTokenLength) {
            Q_EMIT m_item->activationTokenProvided(token);
        }
    }

private:
    StatusNotifierItem* m_item;
};

StatusNotifierItem::StatusNotifierItem(QObject* parent) : QObject(parent)
{
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<SniToolTip>();
    new StatusNotifierItemAdaptor(this);
    static int instances = 0;
    m_serviceName = u"org.kde.StatusNotifierItem-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++instances);
    m_toolTip.title = u"Quorvane"_s;
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_exported) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(sni::itemPath));
        bus.unregisterService(m_serviceName);
    }
}

bool StatusNotifierItem::watcherPresent()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(QString::fromLatin1(sni::watcherService));
}

bool StatusNotifierItem::registerItem()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_exported) {
        if (!bus.registerObject(QString::fromLatin1(sni::itemPath), this, QDBusConnection::ExportAdaptors)) {
            return false;
        }
        if (!bus.registerService(m_serviceName)) {
            bus.unregisterObject(QString::fromLatin1(sni::itemPath));
            return false;
        }
        m_exported = true;
        if (m_menu) {
            m_menuExporter = new DBusMenuExporter(*m_menu, bus, this);
            if (!m_menuExporter->exportMenu()) {
                delete m_menuExporter;
                m_menuExporter = nullptr;
            }
        }
        m_watcher = new QDBusServiceWatcher(QString::fromLatin1(sni::watcherService), bus,
                                            QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::registerWithWatcher);
    }
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::setMenu(TrayMenu* menu)
{
    m_menu = menu;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(sni::watcherService),
                                                       QString::fromLatin1(sni::watcherPath),
                                                       QString::fromLatin1(sni::watcherService),
                                                       u"RegisterStatusNotifierItem"_s);
    call << m_serviceName;
    // Not waited for: a watcher that does not answer must not hold up the start.
    QDBusConnection::sessionBus().send(call);
}

QString StatusNotifierItem::status() const
{
    return m_needsAttention ? u"NeedsAttention"_s : u"Active"_s;
}

void StatusNotifierItem::setIcon(const QString& name, const QList<QImage>& pixmaps)
{
    SniPixmaps next;
    for (const QImage& image : pixmaps) {
        next << SniPixmap::fromImage(image);
    }
    bool same = name == m_iconName && next.size() == m_pixmaps.size();
    for (qsizetype i = 0; same && i < next.size(); ++i) {
        same = next[i].bytes == m_pixmaps[i].bytes && next[i].width == m_pixmaps[i].width;
    }
    if (same) {
        return;
    }
    m_iconName = name;
    m_pixmaps = next;
    announce("NewIcon");
    announce("NewAttentionIcon");
}

void StatusNotifierItem::setIconThemePath(const QString& path)
{
    if (path != m_iconThemePath) {
        m_iconThemePath = path;
        announce("NewIconThemePath", {path});
    }
}

void StatusNotifierItem::setNeedsAttention(bool needsAttention)
{
    if (needsAttention != m_needsAttention) {
        m_needsAttention = needsAttention;
        announce("NewStatus", {status()});
    }
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description)
{
    if (title != m_toolTip.title || description != m_toolTip.description) {
        m_toolTip.title = title;
        m_toolTip.description = description;
        announce("NewToolTip");
    }
}

void StatusNotifierItem::announce(const char* signal, const QList<QVariant>& arguments)
{
    if (!m_exported) {
        return;
    }
    QDBusMessage message = QDBusMessage::createSignal(QString::fromLatin1(sni::itemPath),
                                                      QString::fromLatin1(sni::itemInterface),
                                                      QString::fromLatin1(signal));
    message.setArguments(arguments);
    QDBusConnection::sessionBus().send(message);
}

} // namespace quorvane

#include "StatusNotifierItem.moc"
