#!/usr/bin/env bash
# The zsh completion of velbrant-cli, run by zsh's own completion system in an interactive zsh on a pseudo-terminal:
# it offers the subcommands of --help, and for each subcommand options that the program takes.
# Usage: zsh_completion_test.sh COMPLETION_SCRIPT VELBRANT_CLI
set -uo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cli=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
# A user's own state file would change what the program is asked here.
unset VELBRANT_STATE
command -v zsh >/dev/null || { echo "FAIL: zsh is not installed (Debian package zsh)"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

zsh -n "$script" || { echo "FAIL: zsh cannot parse $script"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# compinit finds a completion by the name of its file in fpath; the program by its name in PATH.
mkdir "$work/functions" "$work/bin"
cp "$script" "$work/functions/_velbrant-cli"
ln -s "$cli" "$work/bin/velbrant-cli"

# complete WORDS...: the matches zsh offers for the last word, sorted, one a line. A fresh zsh for each, with
# compadd wrapped so that it prints every match it adds between two marks, and leaves when completion is done. Calls
# that only gather matches (-O, -A, -D) add nothing and go straight through. An interactive zsh takes no comments.
complete_words() {
    COMPLETE_LINE="velbrant-cli $*" FUNCTIONS=$work/functions BIN=$work/bin timeout 20 zsh -f <<'ZSH' | sort
zmodload zsh/zpty
zpty shell zsh -f -i
zpty -w shell 'PS1=; PROMPT=; RPROMPT=; unset zle_bracketed_paste; setopt no_beep'
zpty -w shell "path=(${(q)BIN} \$path); fpath=(${(q)FUNCTIONS} \$fpath)"
zpty -w shell "autoload -Uz compinit && compinit -u -d ${(q)FUNCTIONS}/../zcompdump"
zpty -w shell "zstyle ':completion:*' list-prompt ''; zstyle ':completion:*' menu no; LISTMAX=100000"
zpty -w shell 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a __matches
    builtin compadd -A __matches "$@"
    local __m
    for __m in $__matches; do print -r -- "MATCH<$__m>"; done
    builtin compadd "$@"
}'
zpty -w shell '__mark() { print -r -- "<<""MARK>>" }; __done() { __mark; exit }'
zpty -w shell 'compprefuncs=(__mark); comppostfuncs=(__done)'
zpty -w -n shell "$COMPLETE_LINE"$'\t'
# The first mark ends the echo of the line typed, the second the matches.
integer marks=0
while (( marks < 2 )) && zpty -r shell line; do
    line=${line//$'\r'/}
    if [[ $line == *'<<MARK>>'* ]]; then
        (( marks++ ))
    elif (( marks == 1 )) && [[ $line == *MATCH\<*\>* ]]; then
        print -r -- ${${line#*MATCH<}%>*}
    fi
done
zpty -d shell
ZSH
}

# shellcheck source=completion_checks.sh
source "$(dirname "$0")/completion_checks.sh"
check_subcommands_and_options
check_values
# After an equals sign too.
[ "$(complete_words encrypt --cipher=t)" = twofish ] || fail "encrypt --cipher=t does not complete to twofish"
[ "$(complete_words state "")" = default ] || fail "state does not offer default"

# Files after the options, and as the value of --state.
touch "$work/photo.png"
[ "$(complete_words capacity "$work/ph")" = photo.png ] || fail "capacity does not complete a file name"
[ "$(complete_words extract --state "$work/ph")" = photo.png ] || fail "--state does not complete a file name"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the zsh completion offers $(wc -w <<<"$help_subcommands") subcommands and their options"
