#include "shell/PlasmaShellSurface.h"

#include "plasma-shell-client-protocol.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// set_skip_switcher came in the protocol's fifth version; KWin 5.27 offers the eighth.
constexpr uint32_t wantedVersion = 5;

struct Registry
{
    org_kde_plasma_shell* shell = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* found = static_cast<Registry*>(data);
    if (found->shell == nullptr && std::strcmp(interface, org_kde_plasma_shell_interface.name) == 0
        && version >= wantedVersion) {
        found->shell = static_cast<org_kde_plasma_shell*>(
            wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, std::min(version, wantedVersion)));
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener registryListener{onGlobal, onGlobalRemove};

wl_display* waylandDisplay()
{
    if (!QGuiApplication::platformName().startsWith("wayland"_L1)) {
        return nullptr;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// Looked up on a queue of our own, so that the round trip dispatches nothing of Qt's. The shell
// object stays on that queue; it sends no events.
org_kde_plasma_shell* plasmaShell()
{
    static org_kde_plasma_shell* const shell = [] () -> org_kde_plasma_shell* {
        wl_display* display = waylandDisplay();
        if (display == nullptr) {
            return nullptr;
        }
        wl_event_queue* queue = wl_display_create_queue(display);
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
        wl_registry* registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        Registry found;
        wl_registry_add_listener(registry, &registryListener, &found);
        wl_display_roundtrip_queue(display, queue);
        wl_registry_destroy(registry);
        wl_event_queue_destroy(queue);
        return found.shell;
    }();
    return shell;
}
} // namespace

PlasmaShellSurface::~PlasmaShellSurface()
{
    reset();
}

bool PlasmaShellSurface::available()
{
    return plasmaShell() != nullptr;
}

bool PlasmaShellSurface::place(QWindow& window, QPoint position)
{
    org_kde_plasma_shell* shell = plasmaShell();
    if (shell == nullptr) {
        return false;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", &window));
    if (surface == nullptr) {
        reset();
        return false;
    }
    if (surface != m_surface) {
        reset();
        m_plasmaSurface = org_kde_plasma_shell_get_surface(shell, surface);
        m_surface = surface;
        org_kde_plasma_surface_set_skip_taskbar(m_plasmaSurface, 1);
        org_kde_plasma_surface_set_skip_switcher(m_plasmaSurface, 1);
    }
    org_kde_plasma_surface_set_position(m_plasmaSurface, position.x(), position.y());
    // Sent now: the first frame Qt commits should already be in place.
    wl_display_flush(waylandDisplay());
    return true;
}

void PlasmaShellSurface::reset()
{
    if (m_plasmaSurface != nullptr) {
        org_kde_plasma_surface_destroy(m_plasmaSurface);
    }
    m_plasmaSurface = nullptr;
    m_surface = nullptr;
}

} // namespace quorvane
