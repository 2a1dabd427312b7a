#!/usr/bin/env bash
# The tool on a terminal, given one by script(1): a picture is not written to it, and a read from it says what it
# waits for; with pipes instead, neither.
# Usage: terminal_test.sh VELBRANT_CLI TEST_DATA
set -uo pipefail
cli=$1
data=$2
command -v script >/dev/null || { echo "script(1) is not installed"; exit 77; }
unset VELBRANT_STATE
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export XDG_CONFIG_HOME=$folder/config HOME=$folder
cd "$folder" || exit 1
cp "$data/photo.jpg" .
printf hi >msg.txt
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# on_terminal INPUT COMMAND...: runs the command with a terminal for its standard streams, INPUT typed into it
# (then Ctrl-D); sets rc and seen (all the terminal showed).
on_terminal() {
    local input=$1
    shift
    local line
    line=$(printf '%q ' "$@")
    seen=$(printf '%s\004' "$input" | script -qec "$line" /dev/null) && rc=0 || rc=$?
}

refusal="velbrant-cli: standard output: not writing a picture to a terminal; redirect it or name a file"
for args in "covert photo.jpg -" "clear photo.jpg -" "insert --no-password --message msg.txt photo.jpg -"; do
    # shellcheck disable=SC2086
    on_terminal "" "$cli" $args
    [ "$rc" = 2 ] || fail "$args on a terminal: exit $rc, not 2"
    grep -qF "$refusal" <<<"$seen" || fail "$args on a terminal: no refusal: $seen"
    grep -qa PNG <<<"$seen" && fail "$args wrote a picture to the terminal"
    # shellcheck disable=SC2086
    "$cli" $args </dev/null 2>/dev/null | cat >piped.png
    head -c 8 piped.png | grep -qa PNG || fail "$args into a pipe writes no picture"
done

for row in "digest|the bytes" "encrypt|the text to encrypt" "insert --no-password photo.jpg out.png|the message" \
    "password --state -|the state text"; do
    args=${row%%|*}
    what=${row#*|}
    # shellcheck disable=SC2086
    on_terminal "some words" "$cli" $args
    grep -qF "velbrant-cli: standard input: reading $what from the terminal; end it with Ctrl-D" <<<"$seen" ||
        fail "$args from a terminal does not say it waits for $what: $seen"
    # shellcheck disable=SC2086
    on_terminal "some words" "$cli" -q $args
    grep -qF "reading $what" <<<"$seen" && fail "$args -q from a terminal still says it waits"
    rm -f out.png
    # shellcheck disable=SC2086
    err=$(echo "some words" | "$cli" $args 2>&1 >/dev/null)
    grep -qF "reading" <<<"$err" && fail "$args from a pipe says it waits for a terminal: $err"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "no picture to a terminal; every read from one announced"
