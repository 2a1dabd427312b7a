#!/usr/bin/env bash
# Both programs as a shell meets them: version and help without a display, usage errors in one line with exit 2.
# Usage: programs_test.sh VELBRANT VELBRANT_CLI VERSION
set -uo pipefail
velbrant=$1
cli=$2
version=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect WHAT CODE STDOUT-PATTERN STDERR-PATTERN COMMAND...: the patterns are grep -E over the whole stream,
# "" for an empty stream.
expect() {
    local what=$1 code=$2 out_re=$3 err_re=$4
    shift 4
    local out err rc
    out=$("$@" 2>/tmp/programs_test.$$) && rc=0 || rc=$?
    err=$(cat /tmp/programs_test.$$)
    rm -f /tmp/programs_test.$$
    [ "$rc" = "$code" ] || fail "$what: exit $rc, not $code (stderr: $err)"
    if [ -z "$out_re" ]; then [ -z "$out" ] || fail "$what: unexpected stdout: $out"
    else grep -Eq "$out_re" <<<"$out" || fail "$what: stdout '$out' does not match $out_re"; fi
    if [ -z "$err_re" ]; then [ -z "$err" ] || fail "$what: unexpected stderr: $err"
    else
        [ "$(wc -l <<<"$err")" = 1 ] || fail "$what: stderr is not one line: $err"
        grep -Eq "$err_re" <<<"$err" || fail "$what: stderr '$err' does not match $err_re"
    fi
}

# No display at all: had the window been opened, Qt would abort for want of one.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb)
expect "velbrant --version" 0 "^velbrant $version\$" "" "${nodisplay[@]}" "$velbrant" --version
expect "velbrant -V" 0 "^velbrant $version\$" "" "${nodisplay[@]}" "$velbrant" -V
expect "velbrant --help" 0 "^Usage: velbrant \[PICTURE\]" "" "${nodisplay[@]}" "$velbrant" --help
expect "velbrant -h after Qt's own option" 0 "^Usage: velbrant" "" "${nodisplay[@]}" "$velbrant" -style fusion -h
expect "velbrant-cli --version" 0 "^velbrant-cli $version\$" "" "${nodisplay[@]}" "$cli" --version
expect "velbrant-cli capacity -h" 0 "^Usage: velbrant-cli capacity" "" "${nodisplay[@]}" "$cli" capacity -h

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
offscreen=(env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime")
expect "velbrant --bogus" 2 "" "^velbrant: unknown option --bogus; see velbrant --help\$" \
    "${offscreen[@]}" "$velbrant" --bogus
expect "velbrant with two pictures" 2 "" "^velbrant: unexpected argument 'b.png'; see velbrant --help\$" \
    "${offscreen[@]}" "$velbrant" a.png b.png
expect "velbrant-cli --bogus" 2 "" "^velbrant-cli: unknown option --bogus; see velbrant-cli --help\$" \
    "$cli" --bogus

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "both programs: version, help and usage errors as expected"
