#include "components/IconFont.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

namespace quorvane {

void preferMappedIconFont()
{
    if (access(iconFontPath, R_OK) != 0) {
        return;
    }
    // The user's and the system's configuration, plus one rule, built before Qt asks for fonts.
    FcConfig* config = FcInitLoadConfig();
    if (config == nullptr) {
        return;
    }
    const auto* rule = reinterpret_cast<const FcChar8*>( // l10n: not translated: fontconfig's rule
        "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><fontconfig>"
        "<selectfont><rejectfont><glob>/usr/share/fonts/woff/material-design-icons-iconfont/*</glob></rejectfont>"
        "</selectfont></fontconfig>");
    if (FcConfigParseAndLoadFromMemory(config, rule, FcTrue) == FcTrue && FcConfigBuildFonts(config) == FcTrue) {
        FcConfigSetCurrent(config);
    }
    FcConfigDestroy(config);
}

} // namespace quorvane
