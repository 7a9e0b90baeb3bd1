# bash completion for vantorel-snapshot: its commands, --json, and the process ids that the
# commands which take one expect.
_vantorel_snapshot()
{
    local cur words cword
    _init_completion || return

    local commands="processes modules dlls drivers env"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --json) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --json" -- "$cur"))
        return
    fi
    case $command in
        modules | env)
            if ((cword == i + 1)); then
                COMPREPLY=($(compgen -W "$(command ls /proc 2>/dev/null | grep -E '^[0-9]+$')" -- "$cur"))
            fi
            ;;
    esac
} && complete -F _vantorel_snapshot vantorel-snapshot
