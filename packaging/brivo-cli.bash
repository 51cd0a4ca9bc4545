# bash completion for brivo-cli: commands, options and the values of those that take a word.

_brivo_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local global="--file --now --set --format --color --help --version"
  local takes_value="--file|--now|--set|--format|--color|--colour|--within|--subject|--tag|--after|--before|--min|--max"
  COMPREPLY=()
  case $prev in
    --file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    --format) COMPREPLY=($(compgen -W "table tsv json csv" -- "$cur")); return ;;
    --color | --colour) COMPREPLY=($(compgen -W "auto always never" -- "$cur")); return ;;
    --now | --set | --within | --subject | --tag | --after | --before | --min | --max) return ;;
  esac

  # The command is the first word that is neither an option nor an option's value.
  local i command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    local word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [[ $word != *=* && $word =~ ^($takes_value)$ ]] && ((i++))
      continue
    fi
    command=$word
    break
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$global" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "list next due tag filter add ics backups restore sync-merge stats chart" -- "$cur"))
    fi
    return
  fi
  local own=
  case $command in
    due) own="--within" ;;
    sync-merge) own="--dry-run" ;;
    filter) own="--subject --tag --untagged --not --match-case --after --before --min --max --nonzero" ;;
  esac
  [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$own $global" -- "$cur"))
}

complete -F _brivo_cli brivo-cli
