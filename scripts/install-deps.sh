#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (and, with "bench",
# what the benchmarks use).
# Idempotent: when everything is present it only checks and returns. The package manager's own
# output goes to a log that is shown only when it fails.
# RUNTIME_PACKAGES are also the .deb's run-time dependencies (cmake/Packaging.cmake); a test
# checks that the two lists agree.
set -euo pipefail

BUILD_PACKAGES=(
  cmake ninja-build pkg-config g++
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-httpserver-dev qcoro-qt6-dev
  libsecret-1-dev libglib2.0-dev libicu-dev libgl-dev libfontconfig-dev
  librsvg2-bin
)
RUNTIME_PACKAGES=(
  qt6-qpa-plugins qt6-wayland libqt6svg6
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  fonts-dejavu-core fonts-material-design-icons-iconfont
)
TEST_PACKAGES=(
  dbus dbus-bin gnome-keyring libsecret-tools
  qml6-module-qttest xvfb trayer xdotool x11-utils x11-apps python3 at-spi2-core
  desktop-file-utils appstream dpkg-dev
)
BENCH_PACKAGES=(valgrind)

case "${1:-all}" in
  build) wanted=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}") ;;
  all) wanted=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  bench) wanted=("${BUILD_PACKAGES[@]}" "${RUNTIME_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
  *) echo "usage: $0 [build|all|bench]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null; then
  SUDO=(sudo)
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them as root (apt-get install ${missing[*]}), or install sudo." >&2
  exit 1
fi

# Asked for here, not with the output sent to the log where the prompt would be lost.
[ ${#SUDO[@]} -eq 0 ] || sudo -v

log=$(mktemp "${TMPDIR:-/tmp}/quorvane-apt.XXXXXXXX")
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
# Through env, as sudo would drop an exported variable.
apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
if ! { "${apt[@]}" update -qq && "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    echo "apt-get failed; its output (kept in $log):" >&2
    cat "$log" >&2
    exit 1
fi
rm -f "$log"
echo "Installed."
