#!/usr/bin/env bash
# Starts the real program under Xvfb: its window appears, is drawn, and the program ends cleanly when asked.
set -euo pipefail
. "$(dirname "$0")/xvfb.sh"
prog=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Settings of the run stay in the scratch folder.
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config
unset QT_QPA_PLATFORM

# A drawn window has many distinct colours; a blank screen has one.
cat > "$tmp/drawn.py" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header_size = struct.unpack(">I", data[:4])[0]
ncolors = struct.unpack(">I", data[76:80])[0]
pixels = data[header_size + 12 * ncolors:]
distinct = len(set(pixels[i:i + 4] for i in range(0, len(pixels), 4)))
print("distinct colours in the screenshot:", distinct)
sys.exit(0 if distinct >= 8 else 1)
PY

with_xvfb bash -c '
    prog=$1; tmp=$2
    "$prog" &
    pid=$!
    for _ in $(seq 1 150); do
        if xdotool search --onlyvisible --name "^Velbrant$" >/dev/null 2>&1; then break; fi
        sleep 0.1
    done
    xdotool search --onlyvisible --name "^Velbrant$" >/dev/null || { echo "no window titled Velbrant appeared"; kill -9 $pid; exit 1; }
    # Mapped is not yet painted: look again until the window shows on the screen.
    drawn=1
    for _ in $(seq 1 100); do
        xwd -root -silent > "$tmp/shot.xwd"
        if python3 "$tmp/drawn.py" "$tmp/shot.xwd"; then drawn=0; break; fi
        sleep 0.1
    done
    [ $drawn -eq 0 ] || { echo "the window was never drawn"; kill -9 $pid; exit 1; }
    kill -TERM $pid
    rc=0
    wait $pid || rc=$?
    echo "exit status $rc"
    exit $rc
' smoke "$prog" "$tmp"
