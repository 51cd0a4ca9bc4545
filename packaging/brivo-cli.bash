# SPDX-License-Identifier: MIT
# bash completion for brivo-cli: commands, options, the values of those that take a word,
# and the log's tag names (from `brivo-cli _tags`, on the log the line names).

_brivo_cli_tags() {
  local i file=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --file) file=(--file "${COMP_WORDS[i + 1]}") ;;
      --file=*) file=(--file "${COMP_WORDS[i]#--file=}") ;;
    esac
  done
  local IFS=$'\n'
  COMPREPLY=($(compgen -W "$(brivo-cli "${file[@]}" _tags 2>/dev/null)" -- "$1"))
}

# The values of option $1 that start with $2.
_brivo_cli_value() {
  case $1 in
    --file | --output) COMPREPLY=($(compgen -f -- "$2")) ;;
    --format) COMPREPLY=($(compgen -W "table tsv json jsonl csv" -- "$2")) ;;
    --color | --colour) COMPREPLY=($(compgen -W "auto always never" -- "$2")) ;;
    --by) COMPREPLY=($(compgen -W "week month year" -- "$2")) ;;
    --date-format) COMPREPLY=($(compgen -W "DD.MM.YYYY MM/DD/YYYY" -- "$2")) ;;
    --after | --before | --now | --date) COMPREPLY=($(compgen -W "today yesterday" -- "$2")) ;;
    --tag) _brivo_cli_tags "$2" ;;
    *) return 1 ;;
  esac
}

_brivo_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local global="--file --now --set --format --color --help --version"
  local takes_value="--file|--now|--set|--format|--color|--colour|--within|--alarm|--output|--subject|--tag|--after|--before|--min|--max|--line|--num|--date|--time|--map|--date-format|--by"
  COMPREPLY=()
  # --format=<TAB>: one word, or three where bash breaks words at '='.
  if [[ $cur == --*=* ]]; then
    local option=${cur%%=*}
    if _brivo_cli_value "$option" "${cur#*=}"; then
      COMPREPLY=("${COMPREPLY[@]/#/$option=}")  # the word holds the option too
      return
    fi
  fi
  if [[ $cur == = || $prev == = ]]; then
    local option=${COMP_WORDS[COMP_CWORD - 1]} value=
    [[ $prev == = ]] && option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
    _brivo_cli_value "$option" "$value"
    return
  fi
  if [[ $prev =~ ^($takes_value)$ ]]; then
    _brivo_cli_value "$prev" "$cur"
    return
  fi

  # The command is the first word that is neither an option nor an option's value.
  local i command= words=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    local word=${COMP_WORDS[i]}
    if [[ $word == -* ]]; then
      [[ $word != *=* && $word =~ ^($takes_value)$ ]] && ((i++))
      continue
    fi
    if [[ -z $command ]]; then
      command=$word
    else
      ((words++))
    fi
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "$global" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "list next due tag filter add entries import report ics backups restore sync-merge stats chart help" -- "$cur"))
    fi
    return
  fi
  local own=
  case $command in
    due) own="--within --notify" ;;
    ics) own="--alarm --output" ;;
    filter | entries) own="--subject --tag --untagged --not --match-case --after --before --min --max --nonzero" ;;
    add) own="--line --tag --num --date --time --lenient" ;;
    import) own="--map --date-format --dry-run --skip-bad" ;;
    report) own="--tag --by" ;;
    sync-merge) own="--dry-run" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$own $global" -- "$cur"))
  elif ((words == 0)); then
    case $command in
      tag | stats | chart) _brivo_cli_tags "$cur" ;;
      import) COMPREPLY=($(compgen -f -- "$cur")) ;;
      help) COMPREPLY=($(compgen -W "list next due tag filter add entries import report ics stats chart" -- "$cur")) ;;
    esac
  fi
}

complete -F _brivo_cli brivo-cli
