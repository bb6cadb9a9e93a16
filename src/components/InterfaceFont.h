#pragma once

namespace quorvane {

// The family the interface is drawn in, from Debian's fonts-inter.
inline constexpr auto interfaceFontFamily = "Inter";

// Makes Inter the application's font, the desktop's own font behind it for what Inter lacks: Inter
// has a real Medium (500) for the labels drawn in it, where fontconfig maps that weight of DejaVu
// Sans, the usual fallback, to Book. Call once the application object exists and before any scene
// is built; without Inter it changes nothing.
void useInterfaceFont();

} // namespace quorvane
