#!/usr/bin/env bash
# The tool's front answers the commands it runs itself (those that need no picture) as the whole tool does, byte for
# byte and with the same exit status, without Qt; the rest it hands over, and says so when the whole tool is missing.
# Usage: front_test.sh FRONT WHOLE_TOOL
set -uo pipefail
front=$1
whole=$2
unset VELBRANT_STATE LC_ALL
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export XDG_CONFIG_HOME=$folder/config HOME=$folder
cd "$folder" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

readelf -d "$front" | grep -q 'NEEDED.*libQt6' && fail "the front links Qt: $(readelf -d "$front" | grep NEEDED)"

printf 'Hello, hidden world.\n' >message.txt
"$whole" state default >plain.txt
sed 's/^_HowMany=0$/_HowMany=0\n_UseCalendar=1\nCalendar=46378/' plain.txt >diary.txt
"$whole" encrypt --state diary.txt --cipher serpent message.txt >cipher.txt

# same LANG [--stdin FILE] ARGS...: the front and the whole tool under the locale LANG.
same() {
    local lang=$1 input=/dev/null
    shift
    if [ "$1" = --stdin ]; then
        input=$2
        shift 2
    fi
    local rc_f rc_w
    LANG=$lang "$front" "$@" <"$input" >f.out 2>f.err && rc_f=0 || rc_f=$?
    LANG=$lang "$whole" "$@" <"$input" >w.out 2>w.err && rc_w=0 || rc_w=$?
    [ "$rc_f" = "$rc_w" ] || fail "$*: exit $rc_f from the front, $rc_w from the whole tool"
    cmp -s f.out w.out || fail "$*: standard output differs: $(diff f.out w.out | head -4 | tr '\n' ' ')"
    cmp -s f.err w.err || fail "$*: standard error differs: $(diff f.err w.err | head -4 | tr '\n' ' ')"
}

german=C
locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && german=de_DE.UTF-8
for lang in C "$german"; do
    same "$lang" --version
    same "$lang" -q -V
    same "$lang" --version digest
    same "$lang" -V -h
    same "$lang" digest message.txt
    same "$lang" --stdin message.txt digest -
    same "$lang" --quiet digest missing.txt
    same "$lang" digest missing.txt
    same "$lang" digest --help
    same "$lang" digest --bogus
    same "$lang" digest a b
    same "$lang" password
    same "$lang" password --state diary.txt
    same "$lang" password --state diary.txt --date-separator xx
    same "$lang" --stdin diary.txt password --state -
    same "$lang" password --state missing.txt
    same "$lang" state default
    same "$lang" state --bogus
    same "$lang" selftest
    same "$lang" encrypt --state diary.txt --cipher twofish message.txt
    same "$lang" encrypt --cipher nosuch message.txt
    same "$lang" decrypt --state diary.txt --cipher serpent cipher.txt
    same "$lang" -q decrypt --state plain.txt --cipher serpent cipher.txt
    same "$lang" --help
    same "$lang" help digest
    same "$lang" capacity --bogus
    same "$lang" -q=1 digest message.txt
    same "$lang" --bogus
    same "$lang" ""
done

# A front without the whole tool in its place: one line naming what it could not start.
mkdir alone
cp "$front" alone/velbrant-cli
alone/velbrant-cli --help >alone.out 2>alone.err && rc=0 || rc=$?
[ "$rc" = 1 ] || fail "a front alone: exit $rc on --help, not 1"
grep -Eqx 'velbrant-cli: cannot start .*/libexec/velbrant/velbrant-cli: No such file or directory' alone.err ||
    fail "a front alone says: $(cat alone.err)"
[ -s alone.out ] && fail "a front alone printed: $(cat alone.out)"
alone/velbrant-cli digest message.txt >alone.out 2>&1 || fail "a front alone cannot digest: $(cat alone.out)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the front answers as the whole tool does"
