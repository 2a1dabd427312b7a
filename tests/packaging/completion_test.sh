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

# shellcheck source=completion_checks.sh
source "$(dirname "$0")/completion_checks.sh"
check_subcommands_and_options
check_values
[ "$(complete_words state "")" = default ] || fail "state does not offer default"

# Values after "=": as one word, and as bash splits it at "=" by default.
for row in "insert --method=|--method=adaptive --method=naive --method=randomx" "insert --method=r|--method=randomx" \
    "encrypt --cipher=t|--cipher=twofish" "covert --planes=gb|--planes=gb"; do
    words=${row%%|*}
    # shellcheck disable=SC2086
    [ "$(complete_words $words | tr '\n' ' ')" = "${row#*|} " ] || fail "'$words' offers $(complete_words $words | tr '\n' ' ')"
done
[ "$(complete_words insert --method = "" | tr '\n' ' ')" = "adaptive naive randomx " ] || fail "'--method =' offers no methods"
[ "$(complete_words encrypt --cipher = s)" = serpent ] || fail "'--cipher = s' does not offer serpent"
[ "$(complete_words covert --planes = g | tr '\n' ' ')" = "g gb " ] || fail "'--planes = g' does not offer g and gb"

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
