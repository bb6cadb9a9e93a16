#pragma once

namespace quorvane {

// The icon font's TrueType file, from Debian's fonts-material-design-icons-iconfont.
inline constexpr const char* iconFontPath =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Makes the icon font come from its TrueType file: fontconfig also lists the package's WOFF and
// WOFF2 twins under the same family and may prefer them, and FreeType unpacks those into the heap
// of every process that draws a symbol, where the TrueType file is mapped and shared. Call before
// the application object exists; without the TrueType file it changes nothing.
void preferMappedIconFont();

} // namespace quorvane
