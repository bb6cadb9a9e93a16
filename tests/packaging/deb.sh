#!/usr/bin/env bash
# Usage: deb.sh CPACK CPACK_CONFIG SOURCE_DIR ICON_SIZES...
#
# Builds the .deb from the build folder and checks what a user installing it gets: the binary (and
# that it runs), the menu entry, the metadata, the scalable icon and one PNG of the right size per
# listed size; its Depends holds the linked libraries (found by dpkg-shlibdeps) and every runtime
# package the set-up script installs.
set -euo pipefail
cpack=$1 config=$2 source=$3
shift 3
sizes=("$@")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb.XXXXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/out" -maxdepth 1 -name 'quorvane_*.deb')
[ -n "$deb" ] || fail "no .deb was made: $(ls "$work/out")"
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
wanted=(/usr/bin/quorvane /usr/share/applications/com.quorvane.app.desktop
    /usr/share/metainfo/com.quorvane.app.metainfo.xml /usr/share/icons/hicolor/scalable/apps/com.quorvane.app.svg
    /usr/share/icons/hicolor/symbolic/apps/com.quorvane.app-symbolic.svg)
for size in "${sizes[@]}"; do wanted+=("/usr/share/icons/hicolor/${size}x${size}/apps/com.quorvane.app.png"); done
for file in "${wanted[@]}"; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
# Nothing of the build's own: no tests, benchmarks, simulator or static libraries.
unexpected=$(grep -v -e '/$' "$work/files" | grep -vxF -f <(printf '%s\n' "${wanted[@]}") || true)
[ -z "$unexpected" ] || fail "the package holds more than the application: $unexpected"

dpkg-deb -x "$deb" "$work/root"
python3 - "$work/root/usr/share/icons/hicolor" "${sizes[@]}" <<'PY' || fail "an icon has the wrong size"
import struct, sys
root = sys.argv[1]
for size in map(int, sys.argv[2:]):
    with open(f"{root}/{size}x{size}/apps/com.quorvane.app.png", "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", size
    width, height = struct.unpack(">II", head[16:24])
    assert (width, height) == (size, size), (size, width, height)
PY
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/quorvane" --version) || fail "the packaged binary does not run"
echo "packaged binary: $version"
desktop-file-validate "$work/root/usr/share/applications/com.quorvane.app.desktop" || fail "the packaged desktop entry is not valid"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//; s/|.*//')
for lib in libqt6core6 libqt6quick6 libqt6dbus6 libsecret-1-0 libc6; do
    grep -qx "$lib" <<<"$names" || fail "Depends lacks $lib, which the binary links: $depends"
done
# The runtime list of the set-up script, from its RUNTIME_PACKAGES=( ... ) block.
runtime=$(sed -n '/^RUNTIME_PACKAGES=(/,/^)/p' "$source/scripts/install-deps.sh" | sed '1d;$d' | tr -s ' \n' '\n' | sed '/^$/d')
[ -n "$runtime" ] || fail "no RUNTIME_PACKAGES found in scripts/install-deps.sh"
for pkg in $runtime; do
    grep -qx "$pkg" <<<"$names" || fail "Depends lacks the runtime package $pkg: $depends"
done
echo "PASS: files, icon sizes, desktop entry, Depends ($(wc -l <<<"$names") packages)"
