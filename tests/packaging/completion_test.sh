#!/usr/bin/env bash
# The bash completion of velbrant-cli, sourced as bash-completion would: it offers the subcommands of --help, and
# for each subcommand options that the program takes.
# Usage: completion_test.sh COMPLETION_SCRIPT VELBRANT_CLI
set -uo pipefail
script=$1
cli=$2
# A user's own state file would change what the program is asked here.
unset VELBRANT_STATE
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$script" || { echo "FAIL: $script does not source"; exit 1; }
complete -p velbrant-cli >/dev/null 2>&1 || fail "sourcing $script registers no completion for velbrant-cli"

# complete WORD... : COMPREPLY for the last word, sorted, one a line.
complete_words() {
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _velbrant_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

help_subcommands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' | sort)
[ -n "$help_subcommands" ] || fail "velbrant-cli --help lists no subcommands"
offered=$(complete_words "" | grep -vx help)
[ "$offered" = "$help_subcommands" ] ||
    fail "the subcommands offered differ from --help: $(diff <(echo "$offered") <(echo "$help_subcommands") | tr '\n' ' ')"
[ "$(complete_words -q ca)" = capacity ] || fail "after -q, 'ca' does not complete to capacity"
[ "$(complete_words help ins)" = insert ] || fail "'help ins' does not complete to insert"

# Every option offered is one the subcommand's parser knows, and the ones every subcommand takes are there.
for sub in $help_subcommands; do
    options=$(complete_words "$sub" -)
    for common in --help --quiet; do
        grep -qx -- "$common" <<<"$options" || fail "$sub: $common is not offered"
    done
    for option in $options; do
        err=$("$cli" "$sub" "$option" </dev/null 2>&1 >/dev/null)
        if grep -q "unknown option" <<<"$err"; then
            fail "$sub: the completion offers $option, which the program refuses: $err"
        fi
    done
done
[ "$(complete_words capacity --j)" = --json ] || fail "capacity --j does not complete to --json"

# Values: each cipher offered is one encrypt takes.
for cipher in $(complete_words encrypt --cipher ""); do
    echo text | "$cli" encrypt --cipher "$cipher" >/dev/null 2>&1 || fail "encrypt refuses the offered cipher $cipher"
done
[ "$(complete_words encrypt --cipher "" | wc -l)" = 3 ] || fail "encrypt --cipher does not offer three ciphers"
[ "$(complete_words insert --method "" | tr '\n' ' ')" = "naive randomx " ] || fail "insert --method offers no methods"

# Files after the options.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/photo.png"
[ "$(complete_words capacity "$folder/ph")" = "$folder/photo.png" ] || fail "capacity does not complete a file name"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the completion offers $(wc -w <<<"$help_subcommands") subcommands and their options"
