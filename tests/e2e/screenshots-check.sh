#!/usr/bin/env bash
# Usage: screenshots-check.sh DOCS_SCREENSHOTS DIR
# Makes the documentation's screenshots into DIR and checks that each is a 380 x 500 PNG, and that
# the two appearances differ.
set -euo pipefail
tool=$1 dir=$2
rm -rf "$dir"
"$tool" "$dir"
for page in list detail settings; do
    for scheme in light dark; do
        file="$dir/$page-$scheme.png"
        [ -s "$file" ] || { echo "FAIL: no $file"; exit 1; }
        size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24])) if d[:8]==b"\x89PNG\r\n\x1a\n" else print("not a PNG")' "$file")
        [ "$size" = "380 500" ] || { echo "FAIL: $file is $size, not 380 500"; exit 1; }
    done
    if cmp -s "$dir/$page-light.png" "$dir/$page-dark.png"; then
        echo "FAIL: $page looks the same in both appearances"
        exit 1
    fi
done
echo "screenshots: $(ls "$dir" | wc -l) pages in $dir"
