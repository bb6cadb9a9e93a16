#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (GNOME Shell and KDE
# Plasma among them, for their tray runs; with "bench", also what the benchmarks use), and
# generates the locales that the tests format in.
# Idempotent: when everything is present it only checks and returns. The package manager's own
# output goes to a log that is shown only when it fails.
# RUNTIME_PACKAGES are also the .deb's run-time dependencies (cmake/Packaging.cmake); a test
# checks that the two lists agree.
set -euo pipefail

BUILD_PACKAGES=(
  cmake ninja-build pkg-config g++
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-httpserver-dev qcoro-qt6-dev qt6-l10n-tools qt6-tools-dev
  libsecret-1-dev libglib2.0-dev libicu-dev libgl-dev libfontconfig-dev
  librsvg2-bin
  qt6-base-private-dev libwayland-dev plasma-wayland-protocols
)
RUNTIME_PACKAGES=(
  qt6-qpa-plugins qt6-wayland libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  fonts-dejavu-core fonts-inter fonts-material-design-icons-iconfont qt6-translations-l10n
)
# Every program a test runs: CPack's .deb needs file, the locale rows need locales, the fuzz
# build clang with its libFuzzer runtime.
TEST_PACKAGES=(
  dbus dbus-bin gnome-keyring libsecret-tools
  qml6-module-qttest xvfb trayer xdotool x11-utils x11-apps python3 at-spi2-core python3-pyatspi
  desktop-file-utils appstream dpkg-dev file locales
  clang libclang-rt-14-dev
  sway xwayland waybar grim wtype libglib2.0-bin
)
# Locales the tests format in; generated once, as a new system has only C.UTF-8.
TEST_LOCALES=(de_DE.UTF-8)
BENCH_PACKAGES=(valgrind heaptrack)
# For the GNOME Shell run of the tray item (tests/e2e/gnome-e2e.sh, CTest's e2e_gnome): about
# 150 packages without their recommendations; only the tests use them.
GNOME_PACKAGES=(gnome-shell gnome-shell-extension-appindicator)
# For the KDE Plasma run (tests/e2e/plasma-e2e.sh, CTest's e2e_plasma): KWin, plasmashell with the
# desktop's panel, and Qt 5's Wayland plugin that they draw with; about 390 packages without their
# recommendations; only the tests use them.
PLASMA_PACKAGES=(kwin-wayland plasma-workspace plasma-desktop kactivitymanagerd qtwayland5)

case "${1:-all}" in
  build) wanted=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}") ;;
  all | gnome) wanted=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${GNOME_PACKAGES[@]}" "${PLASMA_PACKAGES[@]}") ;;
  bench) wanted=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${GNOME_PACKAGES[@]}" "${PLASMA_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
  *) echo "usage: $0 [build|all|bench|gnome]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$pkg")
  fi
done

# A locale is there when `locale -a` lists it, spelled utf8 there.
missing_locales() {
  [ "$1" = all ] || [ "$1" = bench ] || [ "$1" = gnome ] || return 0
  local available loc
  available=$(locale -a 2>/dev/null || true)
  for loc in "${TEST_LOCALES[@]}"; do
    grep -qix "${loc%.UTF-8}.utf8" <<<"$available" || echo "$loc"
  done
}
locales_wanted=$(missing_locales "${1:-all}")
[ ${#missing[@]} -eq 0 ] && [ -z "$locales_wanted" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null; then
  SUDO=(sudo)
else
  echo "Missing packages: ${missing[*]}; missing locales: ${locales_wanted:-none}" >&2
  echo "Install them as root (apt-get install ${missing[*]}; localedef -i de_DE -f UTF-8 de_DE.UTF-8), or install sudo." >&2
  exit 1
fi

# Asked for here, not with the output sent to the log where the prompt would be lost.
[ ${#SUDO[@]} -eq 0 ] || sudo -v

log=$(mktemp "${TMPDIR:-/tmp}/quorvane-apt.XXXXXXXX")
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  # Through env, as sudo would drop an exported variable.
  apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  if ! { "${apt[@]}" update -qq && "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    echo "apt-get failed; its output (kept in $log):" >&2
    cat "$log" >&2
    exit 1
  fi
  echo "Installed."
fi
# Straight into the locale archive: locale-gen would also rebuild every locale /etc/locale.gen names.
for loc in $(missing_locales "${1:-all}"); do
  echo "Generating the $loc locale"
  if ! "${SUDO[@]}" localedef -i "${loc%%.*}" -f "${loc#*.}" "$loc" >"$log" 2>&1; then
    echo "localedef failed; its output (kept in $log):" >&2
    cat "$log" >&2
    exit 1
  fi
done
remaining=$(missing_locales "${1:-all}")
if [ -n "$remaining" ]; then
  echo "The locales $remaining are still not available after localedef." >&2
  exit 1
fi
rm -f "$log"
