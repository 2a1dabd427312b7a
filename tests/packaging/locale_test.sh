#!/usr/bin/env bash
# The tool speaks the same under every locale: its outputs under LANG=C and LANG=de_DE.UTF-8 (decimal comma, dotted
# dates) are byte for byte the same, and every JSON line it prints under the German locale parses. The one output
# that follows the locale by design is the calendar part of a password without --date-separator.
# Usage: locale_test.sh VELBRANT_CLI TEST_DATA
set -uo pipefail
cli=$1
data=$2
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "de_DE.UTF-8 is not generated (scripts/setup generates it)"
    exit 77
fi
unset VELBRANT_STATE LC_ALL LC_NUMERIC LC_TIME LANGUAGE
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export XDG_CONFIG_HOME=$folder/config HOME=$folder
cd "$folder" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# same WHAT [--stdin FILE] COMMAND...: the exit status, standard output and standard error under both locales.
runs=0
same() {
    local what=$1 input=/dev/null
    shift
    if [ "$1" = --stdin ]; then
        input=$2
        shift 2
    fi
    runs=$((runs + 1))
    local rc_c rc_de
    LANG=C "$cli" "$@" <"$input" >c.out 2>c.err && rc_c=0 || rc_c=$?
    LANG=de_DE.UTF-8 "$cli" "$@" <"$input" >de.out 2>de.err && rc_de=0 || rc_de=$?
    [ "$rc_c" = "$rc_de" ] || fail "$what: exit $rc_c under C, $rc_de under de_DE"
    cmp -s c.out de.out || fail "$what: standard output differs: $(diff c.out de.out | head -4 | tr '\n' ' ')"
    cmp -s c.err de.err || fail "$what: standard error differs: $(diff c.err de.err | head -4 | tr '\n' ' ')"
}

# json WHAT COMMAND...: every line of standard output under the German locale is one JSON object.
json() {
    local what=$1
    shift
    LANG=de_DE.UTF-8 "$cli" "$@" </dev/null >de.json 2>/dev/null
    [ -s de.json ] || fail "$what: no JSON"
    python3 -c '
import json, sys
for number, line in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    try:
        value = json.loads(line)
    except ValueError as e:
        sys.exit("line %d: %s: %s" % (number, e, line.rstrip()))
    if not isinstance(value, dict):
        sys.exit("line %d is no object: %s" % (number, line.rstrip()))
' de.json || fail "$what: the JSON under de_DE does not parse"
}

cp "$data/photo.jpg" "$data/rgb.png" .
# 64 x 64: room enough that a short message takes a share with decimals.
python3 -c '
import sys
sys.stdout.buffer.write(b"P6 64 64 255\n" + bytes((x * 7 + y * 3 + c * 50) % 256 for y in range(64) for x in range(64) for c in range(3)))
' >large.ppm
printf 'Grüße, 3,5 und 3.5' >message.txt
for method in naive randomx; do
    for lang in C de_DE.UTF-8; do
        mkdir -p "$lang"
        (cd "$lang" && LANG=$lang "$cli" insert --no-password --method "$method" --message ../message.txt ../large.ppm \
            "$method.png" >out 2>err) || fail "insert --method $method under $lang failed: $(cat "$lang/err")"
    done
    cmp -s C/err de_DE.UTF-8/err || fail "insert --method $method: standard error differs: $(cat C/err de_DE.UTF-8/err)"
    grep -q '[0-9]\.[0-9]' C/err || fail "insert --method $method reports no share with decimals: $(cat C/err)"
    cmp -s "C/$method.png" "de_DE.UTF-8/$method.png" || fail "insert --method $method saves another picture under de_DE"
    mv "C/$method.png" "$method.png"
done
pictures=(photo.jpg rgb.png large.ppm naive.png randomx.png missing.png)
for command in analyse capacity extract; do
    same "$command" "$command" "${pictures[@]}"
    same "$command --json" "$command" --json "${pictures[@]}"
    json "$command --json" "$command" --json "${pictures[@]}"
done
same "extract one picture" extract naive.png

"$cli" state default >plain.txt
same "encrypt" encrypt --state plain.txt message.txt
LANG=C "$cli" encrypt --state plain.txt message.txt >cipher.txt
same "decrypt" decrypt --state plain.txt cipher.txt
sed 's/^_HowMany=0$/_HowMany=0\n_UseCalendar=1\nCalendar=46378/' plain.txt >diary.txt
grep -q '^Calendar=46378$' diary.txt || fail "the state has no calendar"
same "password --date-separator" password --state diary.txt --date-separator /
same "state default" state default
same "selftest" selftest
same "digest" digest message.txt
same "--help" --help
for sub in $("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }'); do
    same "$sub --help" "$sub" --help
done
same "a usage error" capacity --bogus

# Names are bytes under every locale: read by their own bytes, written under the very bytes given, quoted alike in
# text and kept in JSON.
cp photo.jpg "$(printf 'bad\377name.jpg')"
cp photo.jpg "$(printf 'new\nline.jpg')"
odd=("$(printf 'bad\377name.jpg')" "$(printf 'new\nline.jpg')")
for command in analyse capacity; do
    same "$command of odd names" "$command" "${odd[@]}"
    same "$command --json of odd names" "$command" --json "${odd[@]}"
    json "$command --json of odd names" "$command" --json "${odd[@]}"
done
LANG=C "$cli" capacity "${odd[@]}" >c.out 2>&1 || fail "capacity of odd names failed: $(cat c.out)"
grep -qF "'bad'\$'\\377''name.jpg': naive: " c.out || fail "capacity does not quote a name that is not UTF-8: $(cat c.out)"
grep -qF "'new'\$'\\n''line.jpg': naive: " c.out || fail "capacity does not quote a name with a line feed: $(cat c.out)"
lines_of_one=$(LANG=C "$cli" capacity photo.jpg | wc -l)
[ "$(wc -l <c.out)" = "$((lines_of_one * 2))" ] || fail "a line feed in a name split capacity's lines: $(cat c.out)"
for lang in C C.UTF-8 de_DE.UTF-8; do
    out=$(printf 'o\377%s.png' "${lang//./-}")
    LANG=$lang "$cli" insert --no-password --message message.txt "${odd[0]}" "$out" 2>/dev/null ||
        fail "insert into a name that is not UTF-8 under $lang failed"
    [ -f "$out" ] || fail "insert under $lang did not write the name given"
    LANG=$lang "$cli" insert --no-password --force --message message.txt "${odd[0]}" "$out" 2>/dev/null ||
        fail "insert --force onto a name that is not UTF-8 under $lang failed"
    [ "$(LANG=$lang "$cli" extract --no-password "$out" 2>/dev/null)" = "$(cat message.txt)" ] ||
        fail "extract of a name that is not UTF-8 under $lang"
done
ls | grep -q "$(printf '\357\277\275')" && fail "a name with U+FFFD was written: $(ls | od -c | head -5)"

# By design, as in the window: without --date-separator, the locale's ("/" in C, "." in de_DE).
LANG=C "$cli" password --state diary.txt --date-separator / >slash 2>&1
LANG=C "$cli" password --state diary.txt --date-separator . >dot 2>&1
LANG=C "$cli" password --state diary.txt >c.out 2>&1
LANG=de_DE.UTF-8 "$cli" password --state diary.txt >de.out 2>&1
cmp -s c.out slash || fail "the password under C is not that of the date separator /"
cmp -s de.out dot || fail "the password under de_DE is not that of the date separator ."
cmp -s slash dot && fail "the date separator does not change the password"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "$runs commands alike under C and de_DE.UTF-8; the JSON under de_DE parses"
