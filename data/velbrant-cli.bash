# bash completion for velbrant-cli
# The subcommands and their options are read from the program's own --help, so that they cannot drift apart.

_velbrant_cli_subcommands()
{
    "$1" --help 2>/dev/null | awk '/^Subcommands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }'
}

# The options a subcommand's help describes, one to an indented line; every subcommand also takes -h/--help and
# -q/--quiet, which its help leaves out.
_velbrant_cli_options()
{
    {
        printf '%s\n' -h --help -q --quiet
        "$1" "$2" --help 2>/dev/null | sed -nE 's/^ +((-[a-zA-Z]), )?(--[a-zA-Z][a-zA-Z-]*).*/\2 \3/p'
    } | tr ' ' '\n' | grep . | sort -u
}

_velbrant_cli()
{
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The subcommand is the first word that is no option.
    local i subcommand=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) subcommand=${COMP_WORDS[i]}; break ;;
        esac
    done

    if [ -z "$subcommand" ]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-h --help -V --version -q --quiet' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(_velbrant_cli_subcommands "$program") help" -- "$cur"))
        fi
        return
    fi

    # A value after the option's "=" as well as after a space: "--method=na" as one word, or, where "=" breaks
    # words as it does by default, "--method" "=" "na".
    local option=$prev value=$cur joined=
    if [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        value=${cur#*=}
        joined=$option=
    elif [ "$prev" = = ] && [ "$COMP_CWORD" -gt 1 ]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    local values=
    case $option in
        --cipher) values='rijndael twofish serpent' ;;
        --method) values='naive randomx adaptive' ;;
        --planes) values='rgb rg rb gb r g b' ;;
        --date-separator) return ;;
        --state | --message) COMPREPLY=($(compgen -f -- "$value")); COMPREPLY=("${COMPREPLY[@]/#/$joined}"); return ;;
    esac
    if [ -n "$values" ]; then
        COMPREPLY=($(compgen -W "$values" -- "$value"))
        COMPREPLY=("${COMPREPLY[@]/#/$joined}")
        return
    fi
    case $subcommand in
        help) [ "$i" -eq $((COMP_CWORD - 1)) ] &&
            COMPREPLY=($(compgen -W "$(_velbrant_cli_subcommands "$program")" -- "$cur"))
            return ;;
        state) if [[ $cur != -* ]]; then
            COMPREPLY=($(compgen -W 'default' -- "$cur"))
            return
        fi ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_velbrant_cli_options "$program" "$subcommand")" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -o filenames -o bashdefault -F _velbrant_cli velbrant-cli
