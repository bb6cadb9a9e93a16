# `cpack -G DEB` (in a build folder) makes a Debian package of what `cmake --install` installs.
# Its library dependencies come from dpkg-shlibdeps (dpkg-dev); what is loaded at run time
# without being linked (the Qt platform and QML modules, the icon font) is listed here, and a test
# checks that the list matches the runtime packages of scripts/install-deps.sh.
set(QUORVANE_DEB_RUNTIME_DEPENDS
  qt6-qpa-plugins qt6-wayland libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  fonts-dejavu-core fonts-inter fonts-material-design-icons-iconfont qt6-translations-l10n)
list(JOIN QUORVANE_DEB_RUNTIME_DEPENDS ", " depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vercel deployments in the system tray")
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "The Quorvane developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
# Without a Secret Service the sign-in lasts one run only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
# The summary above is the first line; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvane watches the deployments of one Vercel account from the system tray
of a Linux desktop. The icon turns orange while the newest deployment builds and red when it
failed; a popup lists the recent deployments, and desktop notifications say when one becomes
ready or fails. Status bars without a tray can show the same state.")
# The build's own test and benchmark programs are not installed, so only the application goes in.
include(CPack)
