#pragma once

namespace quorvane {

// Chooses how the popup is drawn; call before the application object exists. Qt Quick's software
// scene graph: for a window this small it needs far less memory than OpenGL. On X11, frames go to
// the server over the connection rather than through shared memory: a frame of the popup is a
// dot's few kilobytes, and shared memory would make every paint of a spot the server may still be
// reading wait for a round trip to it first. QT_QUICK_BACKEND and QT_XCB_NO_MITSHM, when set, win.
void useSoftwareRendering();

} // namespace quorvane
