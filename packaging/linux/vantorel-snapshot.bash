# bash completion for vantorel-snapshot: its commands, --json (before or after the command),
# --help and --version, and the process ids that the commands which take one expect.
_vantorel_snapshot()
{
    local cur words cword
    _init_completion || return

    local commands="processes modules dlls drivers env handles interrupts services"
    local command="" json="" argument=0 i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --json) json=1 ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                else
                    argument=$((argument + 1))
                fi
                ;;
        esac
    done
    local options="--json"
    [[ -n $json ]] && options=""

    if [[ -z $command ]]; then
        [[ -z $json ]] && options="$options --help --version"
        COMPREPLY=($(compgen -W "$commands $options" -- "$cur"))
        return
    fi
    case $command in
        --help | -h | --version)
            COMPREPLY=()
            ;;
        modules | env | handles)
            if ((argument == 0)) && [[ $cur != -* ]]; then
                COMPREPLY=($(compgen -W "$(command ls /proc 2>/dev/null | grep -E '^[0-9]+$')" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "$options" -- "$cur"))
            fi
            ;;
        *)
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            ;;
    esac
} && complete -F _vantorel_snapshot vantorel-snapshot
