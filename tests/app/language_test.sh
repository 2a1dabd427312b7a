#!/usr/bin/env bash
# Starts the real program under Xvfb in three locales and compares its tab bar: German for a German locale, and
# English, pixel for pixel, for the C locale and for a German locale whose LANGUAGE asks for C.
set -euo pipefail
. "$(dirname "$0")/xvfb.sh"
prog=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config QT_STYLE_OVERRIDE=Fusion QT_FONT_DPI=96
unset QT_QPA_PLATFORM LC_ALL LC_MESSAGES LANGUAGE

shoot() {
    local name=$1
    shift
    with_xvfb bash -c '
        out=$1; tabbar=$2; shift 2
        env "$@" &
        pid=$!
        win=
        # A loaded machine or a sanitizer build starts slowly.
        for _ in $(seq 1 600); do
            win=$(xdotool search --onlyvisible --name "^Velbrant$" 2>/dev/null | head -n1 || true)
            [ -n "$win" ] && break
            sleep 0.1
        done
        [ -n "$win" ] || { echo "no window titled Velbrant appeared"; kill -9 $pid; exit 1; }
        # The tab bar is drawn when two shots in a row agree on it.
        xwd -id "$win" -silent > "$out"
        for _ in $(seq 1 40); do
            sleep 0.5
            xwd -id "$win" -silent > "$out.next"
            cmp -s <(python3 "$tabbar" "$out") <(python3 "$tabbar" "$out.next") && break
            mv "$out.next" "$out"
        done
        kill -TERM $pid
        wait $pid
    ' shoot "$tmp/$name.xwd" "$tmp/tabbar.py" "$@"
}

# The main tab bar along the top holds only captions: no cursor blinks there.
cat >"$tmp/tabbar.py" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
f = struct.unpack(">25I", data[:100])
header_size, stride, ncolors = f[0], f[12], f[19]
sys.stdout.buffer.write(data[header_size + 12 * ncolors:][:stride * 26])
PY

shoot english LANG=C "$prog"
shoot german LANG=de_DE.UTF-8 "$prog"
shoot asked-for-c LANG=de_DE.UTF-8 LANGUAGE=C "$prog"

python3 - "$tmp" <<'PY'
import subprocess, sys
def tab_bar(path):
    return subprocess.run([sys.executable, f"{sys.argv[1]}/tabbar.py", path], capture_output=True, check=True).stdout
english, german, asked = (tab_bar(f"{sys.argv[1]}/{n}.xwd") for n in ("english", "german", "asked-for-c"))
ok = True
if german == english:
    print("LANG=de_DE.UTF-8 shows the English tab bar"); ok = False
if asked != english:
    print("LANG=de_DE.UTF-8 LANGUAGE=C does not show the English tab bar"); ok = False
print("tab bars:", "as expected" if ok else "wrong")
sys.exit(0 if ok else 1)
PY
