#!/usr/bin/env bash
# The man pages and the README say what --help says: the same subcommands, and each subcommand's usage word for
# word; the man pages carry the sections a user looks for.
# Usage: docs_test.sh SOURCE_DIR VELBRANT_CLI
set -uo pipefail
source_dir=$1
cli=$2
man=$source_dir/docs/velbrant-cli.1
window_man=$source_dir/docs/velbrant.1
readme=$source_dir/README.md
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

help_subcommands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }')
[ -n "$help_subcommands" ] || { echo "FAIL: velbrant-cli --help lists no subcommands"; exit 1; }

# SUBCOMMAND's usage as --help gives it: the usage line and its continuation lines joined, without "Usage: ".
usage() {
    "$cli" "$1" --help | awk 'NR == 1 { sub(/^Usage: velbrant-cli /, ""); line = $0; next }
                              /^ +[^ -]/ && !done { sub(/^ +/, " "); line = line $0; next }
                              { done = 1 } END { print line }'
}

# The man page's SUBCOMMANDS section: the tag line after each .TP, fonts and escapes taken out.
man_usages=$(awk '/^\.SH SUBCOMMANDS/ { on = 1; next } on && /^\.SH/ { exit } on && tag { print; tag = 0 }
                  on && /^\.TP/ { tag = 1 }' "$man" |
    sed -E 's/^\.(B|BR|BI|I|IR|RB) //; s/\\f[BIRP]//g; s/\\-/-/g; s/"//g')
man_subcommands=$(awk '{ print $1 }' <<<"$man_usages")
[ "$(sort <<<"$man_subcommands")" = "$(sort <<<"$help_subcommands")" ] ||
    fail "the man page's subcommands differ from --help: $(diff <(sort <<<"$man_subcommands") \
        <(sort <<<"$help_subcommands") | grep '^[<>]' | tr '\n' ' ')"

# The README's synopsis block, the one that starts with --help: a line per subcommand, comments after "#" aside.
readme_usages=$(awk '/^```sh/ { inside = 1; lines = ""; next }
                     /^```/ && inside { if (lines ~ /^velbrant-cli --help/) printf "%s", lines; inside = 0; next }
                     inside { lines = lines $0 "\n" }' "$readme" | sed -E 's/ +#.*//; s/^velbrant-cli //')

# help SUBCOMMAND is named where a user looks for it; every subcommand says what its exit status means.
"$cli" --help | grep -q '^ *velbrant-cli help \[SUBCOMMAND\]$' || fail "velbrant-cli --help does not name help SUBCOMMAND"
grep -q '^\.B velbrant\\-cli help$' "$man" || fail "velbrant-cli(1) does not name help SUBCOMMAND"
for sub in $help_subcommands; do
    "$cli" "$sub" --help | grep -q '^Exit status: 0 ' || fail "$sub --help has no exit status line"
    [ "$("$cli" help "$sub")" = "$("$cli" "$sub" --help)" ] || fail "help $sub is not $sub --help"
done

for sub in $help_subcommands; do
    expected=$(usage "$sub")
    in_man=$(awk -v s="$sub" '$1 == s' <<<"$man_usages")
    [ "$in_man" = "$expected" ] || fail "man page: '$in_man' is not --help's '$expected'"
    in_readme=$(awk -v s="$sub" '$1 == s' <<<"$readme_usages")
    [ "$in_readme" = "$expected" ] || fail "README: '$in_readme' is not --help's '$expected'"
done

# The sections a user looks for, and the settings key and variable they must name.
for section in OPTIONS "EXIT STATUS" ENVIRONMENT FILES "JSON OUTPUT"; do
    grep -q "^\.SH $section\$" "$man" || fail "velbrant-cli(1) has no $section section"
done
for section in OPTIONS "KEYBOARD SHORTCUTS" "EXIT STATUS" ENVIRONMENT FILES; do
    grep -q "^\.SH $section\$" "$window_man" || fail "velbrant(1) has no $section section"
done
# Every variable of our own that the sources read is in both ENVIRONMENT sections.
environment() { awk '/^\.SH ENVIRONMENT/ { on = 1; next } on && /^\.SH/ { exit } on' "$1"; }
variables=$(grep -rhoE '(getenv|qEnvironmentVariable[A-Za-z]*)\("VELBRANT_[A-Z_]+"|kStateVariable = "VELBRANT_[A-Z_]+"' \
    "$source_dir/src" | grep -oE 'VELBRANT_[A-Z_]+' | sort -u)
grep -qx VELBRANT_STATE <<<"$variables" || fail "the sources read no VELBRANT_STATE: the search below is stale"
for variable in $variables; do
    environment "$man" | grep -q "^\.B $variable\$" || fail "velbrant-cli(1) ENVIRONMENT lacks $variable"
    [ "$variable" = VELBRANT_STATE ] && continue # the window reads no state from the environment
    environment "$window_man" | grep -q "^\.B $variable\$" || fail "velbrant(1) ENVIRONMENT lacks $variable"
done
# Every settings key the window keeps is in velbrant(1); the tool reads the pass phrase's too.
keys=$(grep -rhE 'QSettings|Key(\[\])? = ' "$source_dir/src/app" "$source_dir/src/cli" "$source_dir/src/password" |
    grep -oE '"[A-Z][A-Za-z]+/[A-Z][A-Za-z]+"' | tr -d '"' | sort -u)
grep -qx Steganography/NoPasswordPhrase <<<"$keys" || fail "the sources name no NoPasswordPhrase: the search is stale"
for key in $keys; do
    awk '/^\.SH FILES/ { on = 1; next } on && /^\.SH/ { exit } on' "$window_man" | grep -qE "^\.BR? $key( |\$)" ||
        fail "velbrant(1) FILES lacks the settings key $key"
done
grep -q 'Steganography/NoPasswordPhrase' "$man" || fail "velbrant-cli(1) does not name the settings key"
# The window's keys as its own code sets them.
for key in $(grep -oE 'Qt::(CTRL \| Qt::)?Key_[A-Z0-9]+' "$source_dir/src/app/VelbrantMainForm.cpp" |
    sed -E 's/Qt::CTRL \| Qt::Key_/Ctrl+/; s/Qt::Key_//' | sort -u); do
    grep -q "^\.B $key\$" "$window_man" || fail "velbrant(1) does not list the shortcut $key"
done

# The README names the modules of docs/architecture.md's table: each in its layout, and those that use the standard
# library alone in its sentence on what each module links.
architecture=$source_dir/docs/architecture.md
table_modules=$(grep -oE '^\| `src/[a-z]+/`' "$architecture" | grep -oE '[a-z]+/`$' | tr -d '/`' | sort)
[ -n "$table_modules" ] || fail "docs/architecture.md has no module table: the search is stale"
layout_modules=$(awk '/^## Layout/ { on = 1 } on && /^src\// { print }' "$readme" | grep -oE '^src/[a-z]+' |
    sed 's|src/||' | sort)
[ "$layout_modules" = "$table_modules" ] ||
    fail "the README's layout names other modules than docs/architecture.md: $(diff <(echo "$layout_modules") \
        <(echo "$table_modules") | grep '^[<>]' | tr '\n' ' ')"
table_alone=$(grep -E '^\| `src/[a-z]+/` \|[^|]*\| standard library \|' "$architecture" | grep -oE 'src/[a-z]+' |
    sed 's|src/||' | sort)
readme_alone=$(tr '\n' ' ' <"$readme" | grep -oE 'links only what it may use: [a-z, ]+ the standard library' |
    sed -E 's/.*may use: //; s/ the standard library//; s/,? and /\n/g; s/, /\n/g' | sort)
[ -n "$table_alone" ] && [ "$readme_alone" = "$table_alone" ] ||
    fail "the README says '$(echo $readme_alone)' use the standard library alone, docs/architecture.md '$(echo $table_alone)'"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "man pages and README agree with --help on $(wc -w <<<"$help_subcommands") subcommands"
