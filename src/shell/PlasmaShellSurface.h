#pragma once

#include <QPoint>

class QWindow;
struct org_kde_plasma_surface;
struct wl_surface;

namespace quorvane {

// KWin's own shell protocol, for the popup: a Wayland window cannot place itself, and Qt's
// Tool flag keeps nothing out of Plasma's task manager there. The compositor's global is looked
// up once; without it (another compositor, X11) nothing here does anything.
class PlasmaShellSurface
{
public:
    PlasmaShellSurface() = default;
    ~PlasmaShellSurface();
    PlasmaShellSurface(const PlasmaShellSurface&) = delete;
    PlasmaShellSurface& operator=(const PlasmaShellSurface&) = delete;

    // Whether the session's compositor offers the protocol.
    [[nodiscard]] static bool available();

    // After the window is shown: its surface is taken out of the task manager, the pager and the
    // window switcher and put at position (the desktop's logical coordinates). Qt makes a new
    // surface for every show, so this is called on each. False when there is no protocol or no
    // surface yet.
    bool place(QWindow& window, QPoint position);
    // The window was hidden; its surface is gone or going.
    void reset();

private:
    wl_surface* m_surface = nullptr;
    org_kde_plasma_surface* m_plasmaSurface = nullptr;
};

} // namespace quorvane
