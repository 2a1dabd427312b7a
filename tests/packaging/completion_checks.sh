# Checks that the bash and the zsh completion must both pass, sourced by their tests. The caller sets cli (the
# program), fail MESSAGE and complete_words WORD... (the matches offered for the last word, sorted, one a line).
# Sets help_subcommands.

check_subcommands_and_options() {
    help_subcommands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' | sort)
    [ -n "$help_subcommands" ] || fail "velbrant-cli --help lists no subcommands"
    local offered
    offered=$(complete_words "" | grep -vx help)
    [ "$offered" = "$help_subcommands" ] ||
        fail "the subcommands offered differ from --help: $(diff <(echo "$offered") <(echo "$help_subcommands") | tr '\n' ' ')"
    [ "$(complete_words -q ca)" = capacity ] || fail "after -q, 'ca' does not complete to capacity"
    [ "$(complete_words help ins)" = insert ] || fail "'help ins' does not complete to insert"

    # Every option offered is one the subcommand's parser knows; the ones every subcommand takes, and the ones its
    # help describes, are there.
    local sub options common described option err
    for sub in $help_subcommands; do
        options=$(complete_words "$sub" -)
        for common in --help --quiet; do
            grep -qx -- "$common" <<<"$options" || fail "$sub: $common is not offered"
        done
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
}

# Each cipher offered is one encrypt takes; the methods are offered.
check_values() {
    local ciphers cipher
    ciphers=$(complete_words encrypt --cipher "")
    [ "$(wc -l <<<"$ciphers")" = 3 ] || fail "encrypt --cipher does not offer three ciphers: $ciphers"
    for cipher in $ciphers; do
        echo text | "$cli" encrypt --cipher "$cipher" >/dev/null 2>&1 || fail "encrypt refuses the offered cipher $cipher"
    done
    [ "$(complete_words insert --method "" | tr '\n' ' ')" = "adaptive naive randomx " ] || fail "insert --method offers no methods"
}
