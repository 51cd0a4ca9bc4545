# SPDX-License-Identifier: MIT
# The source lists of every target, one file a line. Paths are relative to the top folder.

# The core: standard library only.
set(BRIVO_CORE_SOURCES
  src/core/actionkey.cpp
  src/core/base/calendar.cpp
  src/core/rules/celltext.cpp
  src/core/reminders.cpp
  src/core/model/changes.cpp
  src/core/log/datememo.cpp
  src/core/model/entries.cpp
  src/core/model/entrystore.cpp
  src/core/file/fileaccess.cpp
  src/core/filecommands.cpp
  src/core/rules/headertext.cpp
  src/core/log/import.cpp
  src/core/log/logdate.cpp
  src/core/log/logreader.cpp
  src/core/undostep.cpp
  src/core/log/sharedsave.cpp
  src/core/file/localdirs.cpp
  src/core/log/backups.cpp
  src/core/log/syncmerge.cpp
  src/core/log/mergebase.cpp
  src/core/log/lognote.cpp
  src/core/log/logwriter.cpp
  src/core/rules/matching.cpp
  src/core/rules/nextlist.cpp
  src/core/model/ordering.cpp
  src/core/base/result.cpp
  src/core/rules/rowcolours.cpp
  src/core/file/safefile.cpp
  src/core/base/platform.cpp
  src/core/base/settingsfile.cpp
  src/core/settings.cpp
  src/core/model/session.cpp
  src/core/rules/subjectstarts.cpp
  src/core/model/tagplacing.cpp
  src/core/log/tagtable.cpp
  src/core/model/tagchange.cpp
  src/core/rules/tagstats.cpp
  src/core/base/text.cpp
  src/core/base/textcase.cpp
  src/core/views.cpp)

# The core's file calls, one half per platform; CMakeLists.txt adds one with if(WIN32).
set(BRIVO_CORE_POSIX_SOURCES src/core/base/platform_posix.cpp src/core/file/fileaccess_posix.cpp
  src/core/file/localdirs_posix.cpp src/core/file/safefile_posix.cpp src/core/base/unicode_utf8proc.cpp)
# What the POSIX half links: libacl (Debian libacl1-dev), so that a replaced file keeps its ACL,
# and libutf8proc (libutf8proc-dev) for letter case and character widths.
set(BRIVO_CORE_POSIX_LIBRARIES acl utf8proc)
# MinGW has no libutf8proc: the Windows build takes the core's own tables of the common scripts.
set(BRIVO_CORE_WINDOWS_SOURCES src/core/base/platform_windows.cpp src/core/file/fileaccess_windows.cpp
  src/core/file/localdirs_windows.cpp src/core/file/safefile_windows.cpp src/core/base/unicode_tables.cpp)

# The window: Qt Widgets; src/app/main.cpp is the executable's own.
set(BRIVO_UI_SOURCES
  src/app/appicon.cpp
  src/app/appicon.h
  src/app/columns.cpp
  src/app/columns.h
  src/app/commands.cpp
  src/app/commands.h
  src/app/dialogs/controlproperties.h
  src/app/dialogs/dialogbuild.cpp
  src/app/dialogs/dialogframe.h
  src/app/dialogs/dialogitems.cpp
  src/app/dialogs/dialogitems.h
  src/app/dialogs/dialogrun.cpp
  src/app/dialogs/dialogs.h
  src/app/dialogs/entryeditor.cpp
  src/app/dialogs/entryeditor.h
  src/app/dialogs/filter.cpp
  src/app/dialogs/filter.h
  src/app/dialogs/options.cpp
  src/app/dialogs/options.h
  src/app/dialogs/tagins.cpp
  src/app/dialogs/tagboxes.cpp
  src/app/dialogs/tagboxes.h
  src/app/dialogs/tagins.h
  src/app/dialogs/taglist.cpp
  src/app/dialogs/taglist.h
  src/app/help.cpp
  src/app/help.h
  src/app/listmodel.cpp
  src/app/listmodel.h
  src/app/loadprogress.cpp
  src/app/loadprogress.h
  src/app/logwatch.cpp
  src/app/mainlist.cpp
  src/app/mainlist.h
  src/app/mainwindow.cpp
  src/app/mainwindow.h
  src/app/menus.cpp
  src/app/menus.h
  src/app/palette.cpp
  src/app/palette.h
  src/app/reminders.cpp
  src/app/reminders.h
  src/app/qt/dialogrunner.cpp
  src/app/qt/dialogrunner.h
  src/app/qt/filedialog.cpp
  src/app/qt/filedialog.h
  src/app/qt/fileprompt.cpp
  src/app/qt/fileprompt.h
  src/app/qt/hooks.cpp
  src/app/qt/hooks.h
  src/app/qt/registry.h
  src/app/qt/singleinstance.cpp
  src/app/qt/singleinstance.h
  src/app/qt/singleinstance_platform.h
  src/app/recentlogs.cpp
  src/app/rows.cpp
  src/app/rows.h
  src/app/shortcuts.cpp
  src/app/strings.cpp
  src/app/strings.h
  src/app/tagchartwindow.cpp
  src/app/tagchartwindow.h
  src/app/templates.cpp
  src/app/templates.h
  src/app/undo.cpp
  src/app/undo.h
  src/app/viewcommands.cpp
  src/app/viewcommands.h
  src/app/windowclock.cpp
  src/app/windowhost.h
  src/app/windowplace.cpp)
# The window's platform halves (the settings key, where instances meet, the file prompts'
# names); ui.cmake adds one with if(WIN32).
set(BRIVO_UI_POSIX_SOURCES src/app/qt/fileprompt_posix.cpp src/app/qt/registry_posix.cpp
                           src/app/qt/singleinstance_posix.cpp)
set(BRIVO_UI_WINDOWS_SOURCES src/app/qt/fileprompt_windows.cpp src/app/qt/registry_windows.cpp
                             src/app/qt/singleinstance_windows.cpp)

# The terminal tool.
set(BRIVO_CLI_SOURCES
  src/cli/args.cpp
  src/cli/chart.cpp
  src/cli/commands.cpp
  src/cli/completion.cpp
  src/cli/csvwriter.cpp
  src/cli/dates.cpp
  src/cli/entries.cpp
  src/cli/failure.cpp
  src/cli/input.cpp
  src/cli/jsonwriter.cpp
  src/cli/main.cpp
  src/cli/overrides.cpp
  src/cli/stats.cpp
  src/cli/sync.cpp
  src/cli/tablewriter.cpp
  src/cli/terminaltext.cpp
  src/cli/tsvwriter.cpp)

# Its ics command: through libical, or a stand-in that says the build has none; cli.cmake
# picks one by BRIVO_ICS.
set(BRIVO_CLI_ICS_SOURCES src/cli/ics_libical.cpp)
set(BRIVO_CLI_NO_ICS_SOURCES src/cli/ics_none.cpp)
# Its notifications: through libdbus, or a stand-in where there is no session bus (Windows).
set(BRIVO_CLI_DBUS_SOURCES src/cli/notify_dbus.cpp)
set(BRIVO_CLI_NO_DBUS_SOURCES src/cli/notify_none.cpp)

# What the terminal tool reads of the desktop (the window's settings store, the Documents
# folder): one half per platform; cli.cmake adds one with if(WIN32).
set(BRIVO_CLI_DESKTOP_SOURCES)
set(BRIVO_CLI_DESKTOP_POSIX_SOURCES src/cli/desktop_posix.cpp)
set(BRIVO_CLI_DESKTOP_WINDOWS_SOURCES src/cli/desktop_windows.cpp)
# How a command's input file is mapped into memory; cli.cmake adds one with if(WIN32).
set(BRIVO_CLI_INPUT_POSIX_SOURCES src/cli/input_posix.cpp)
set(BRIVO_CLI_INPUT_WINDOWS_SOURCES src/cli/input_windows.cpp)

# Tests of the core, with no Qt.
set(BRIVO_CORE_TEST_SOURCES
  tests/core/actionkey_test.cpp
  tests/core/append_test.cpp
  tests/core/calendar_test.cpp
  tests/core/celltext_test.cpp
  tests/core/changes_test.cpp
  tests/core/entries_test.cpp
  tests/core/filecommands_test.cpp
  tests/core/filterview_test.cpp
  tests/core/import_test.cpp
  tests/core/undostep_test.cpp
  tests/core/sharedsave_test.cpp
  tests/core/logfile_test.cpp
  tests/core/matching_test.cpp
  tests/core/nextlist_test.cpp
  tests/core/ordering_test.cpp
  tests/core/reminders_test.cpp
  tests/core/result_test.cpp
  tests/core/rowcolours_test.cpp
  tests/core/safefile_test.cpp
  tests/core/settings_test.cpp
  tests/core/settingsfile_test.cpp
  tests/core/entrystore_test.cpp
  tests/core/session_test.cpp
  tests/core/subjectsearch_test.cpp
  tests/core/tagindexes_test.cpp
  tests/core/tagplacing_test.cpp
  tests/core/tagstats_test.cpp
  tests/core/text_test.cpp
  tests/core/textcase_test.cpp
  tests/core/views_test.cpp
  tests/core/walkthrough_test.cpp
  tests/support/fakes.cpp)
# Tests of the core's POSIX file calls; CMakeLists.txt adds them with if(WIN32).
set(BRIVO_CORE_POSIX_TEST_SOURCES tests/core/safefile_posix_test.cpp
  tests/core/sharedsave_posix_test.cpp
  tests/core/syncmerge_test.cpp tests/core/unicode_test.cpp)
# Tests of the core's Windows file calls, run under wine.
set(BRIVO_CORE_WINDOWS_TEST_SOURCES tests/windows/files_test.cpp)

# Tests of the window, on real widgets offscreen.
set(BRIVO_UI_TEST_SOURCES
  tests/app/accessibility_test.cpp
  tests/app/actionkey_test.cpp
  tests/app/cliprocess.h
  tests/app/commands_test.cpp
  tests/app/dialog_commands_test.cpp
  tests/app/dialog_entry_test.cpp
  tests/app/dialog_filter_test.cpp
  tests/app/dialog_fixture.h
  tests/app/dialog_frame_test.cpp
  tests/app/dialog_habits_test.cpp
  tests/app/dialog_layout_test.cpp
  tests/app/dialog_options_test.cpp
  tests/app/dialog_tags_test.cpp
  tests/app/fileprompt_test.cpp
  tests/app/history_test.cpp
  tests/app/list_test.cpp
  tests/app/loadprogress_test.cpp
  tests/app/main.cpp
  tests/app/palette_test.cpp
  tests/app/platform_test.cpp
  tests/app/programprocess.cpp
  tests/app/programprocess.h
  tests/app/registry_test.cpp
  tests/app/settingsfile_test.cpp
  tests/app/reload_test.cpp
  tests/app/reminders_test.cpp
  tests/app/reliability_clipboard_test.cpp
  tests/app/reliability_library_test.cpp
  tests/app/reliability_process_test.cpp
  tests/app/reliability_unread_test.cpp
  tests/app/reliability_writers_test.cpp
  tests/app/sample_test.cpp
  tests/app/saveas_test.cpp
  tests/app/settingsprobe.h
  tests/app/settingsreader_test.cpp
  tests/app/singleinstance_test.cpp
  tests/app/startup_test.cpp
  tests/app/uitest.cpp
  tests/app/uitest.h
  tests/app/undo_test.cpp
  tests/app/viewcommands_test.cpp
  tests/support/fakes.cpp
  tests/sync/sync_test.cpp
  tests/sync/syncthing.cpp
  tests/sync/syncthing.h)

# The documentation's pictures (scripts/screenshots), on the window tests' fixtures; not a test.
set(BRIVO_SCREENSHOTS_SOURCES
  tests/app/uitest.cpp
  tests/app/uitest.h
  tests/screenshots/screenshots.cpp
  tests/support/fakes.cpp)
