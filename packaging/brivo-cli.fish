# fish completion for brivo-cli: commands, options, their values, and the log's tag names
# (from `brivo-cli _tags`, on the log the line names).

set -l commands list next due tag filter add entries import report ics backups restore sync-merge stats chart help

function __brivo_cli_tags
    set -l tokens (commandline -opc)
    set -l file
    for i in (seq (count $tokens))
        switch $tokens[$i]
            case --file
                set file --file $tokens[(math $i + 1)]
            case '--file=*'
                set file --file (string replace -- --file= '' $tokens[$i])
        end
    end
    brivo-cli $file _tags 2>/dev/null
end

complete -c brivo-cli -f
complete -c brivo-cli -n "not __fish_seen_subcommand_from $commands" -a "$commands"
complete -c brivo-cli -l file -r -F -d 'the log file'
complete -c brivo-cli -l now -x -a 'yesterday -1d -7d' -d 'the clock for this run'
complete -c brivo-cli -l set -x -d 'one setting for this run, NAME=VALUE'
complete -c brivo-cli -l format -x -a 'table tsv json jsonl csv' -d 'output format'
complete -c brivo-cli -l color -x -a 'auto always never' -d 'colour the table rows'
complete -c brivo-cli -l help -d 'show the help'
complete -c brivo-cli -l version -d 'show the version'
complete -c brivo-cli -n '__fish_seen_subcommand_from tag stats chart' -x -a '(__brivo_cli_tags)'
complete -c brivo-cli -n '__fish_seen_subcommand_from due' -l within -x -d 'also the next DAYS days'
complete -c brivo-cli -n '__fish_seen_subcommand_from due' -l notify -d 'send desktop notifications'
complete -c brivo-cli -n '__fish_seen_subcommand_from ics' -l alarm -x -d 'a reminder at HH:MM'
complete -c brivo-cli -n '__fish_seen_subcommand_from ics' -l output -r -F -d 'write to FILE'
complete -c brivo-cli -n '__fish_seen_subcommand_from sync-merge' -l dry-run -d 'list what would be merged'
for option in subject after before min max
    complete -c brivo-cli -n '__fish_seen_subcommand_from filter entries' -l $option -x
end
complete -c brivo-cli -n '__fish_seen_subcommand_from filter entries report add' -l tag -x -a '(__brivo_cli_tags)' -d 'a tag'
for flag in untagged not match-case nonzero
    complete -c brivo-cli -n '__fish_seen_subcommand_from filter entries' -l $flag
end
complete -c brivo-cli -n '__fish_seen_subcommand_from add' -l line -x -d 'a TAB-separated line'
complete -c brivo-cli -n '__fish_seen_subcommand_from add' -l num -x -d 'its number'
complete -c brivo-cli -n '__fish_seen_subcommand_from add' -l date -x -a 'today yesterday mon tue wed thu fri sat sun' -d 'its day'
complete -c brivo-cli -n '__fish_seen_subcommand_from add' -l time -x -d 'its time HH:MM'
complete -c brivo-cli -n '__fish_seen_subcommand_from add' -l lenient -d 'the paste rule'
complete -c brivo-cli -n '__fish_seen_subcommand_from import' -F
complete -c brivo-cli -n '__fish_seen_subcommand_from import' -l map -x -d 'FIELD=COLUMN,...'
complete -c brivo-cli -n '__fish_seen_subcommand_from import' -l date-format -x -a 'DD.MM.YYYY MM/DD/YYYY'
complete -c brivo-cli -n '__fish_seen_subcommand_from import' -l dry-run -d 'add nothing'
complete -c brivo-cli -n '__fish_seen_subcommand_from import' -l skip-bad -d 'import the rows that can be read'
complete -c brivo-cli -n '__fish_seen_subcommand_from report' -l by -x -a 'week month year'
complete -c brivo-cli -n '__fish_seen_subcommand_from help' -x -a "$commands"
