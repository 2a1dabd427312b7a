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
    # The options its help describes are all there.
    for described in $("$cli" "$sub" --help | sed -nE 's/^ +(--[a-zA-Z][a-zA-Z-]*).*/\1/p'); do
        grep -qx -- "$described" <<<"$options" || fail "$sub: $described is described but not offered"
    done
    for option in $options; do
        err=$("$cli" "$sub" "$option" </dev/null 2>&1 >/dev/null)
        if grep -q "unknown option" <<<"$err"; then
            fail "$sub: the completion offers $option, which the program refuses: $err"
        fi
    done
done
[ "$(complete_words capacity --j)" = --json ] || fail "capacity --j does not complete to --json"

# Values: each cipher offered is one encrypt takes, after a space or an equals sign.
ciphers=$(complete_words encrypt --cipher "")
[ "$(wc -l <<<"$ciphers")" = 3 ] || fail "encrypt --cipher does not offer three ciphers: $ciphers"
for cipher in $ciphers; do
    echo text | "$cli" encrypt --cipher "$cipher" >/dev/null 2>&1 || fail "encrypt refuses the offered cipher $cipher"
done
[ "$(complete_words encrypt --cipher=t)" = twofish ] || fail "encrypt --cipher=t does not complete to twofish"
[ "$(complete_words insert --method "" | tr '\n' ' ')" = "naive randomx " ] || fail "insert --method offers no methods"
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
