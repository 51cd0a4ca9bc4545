# SPDX-License-Identifier: MIT
# What Brivo installs, and the Debian packages of it (scripts/package runs cpack). Each
# install() names its package as its COMPONENT:
#   brivo-cli  the terminal tool and what goes with it: its manual page, completions, timers.
#              Nothing in it may need Qt.
#   brivo      the window: its program, desktop entry, icons, metainfo and manual page.
#              It depends on brivo-cli.
# A file installed without a COMPONENT is in neither package: tests/package says so.
include(GNUInstallDirs)

# Programs are stripped as Debian's own packaging strips them: also of the compiler's
# .comment and .note, which no program reads.
function(brivo_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${component})
endfunction()

# Manual pages are installed compressed, as Debian keeps them; -n leaves the date out, so
# that the same page gives the same package.
function(brivo_install_manpage page component)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${page} > ${gz}
    DEPENDS packaging/${page}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY brivo_package_files ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

set(CPACK_PACKAGE_CONTACT "Brivo developers <brivo@ovanta.invalid>")

# Each package's copyright and changelog, as Debian asks of every package. The changelog is
# CHANGELOG.md from this version down.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(brivo_changelog ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${brivo_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/doc
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debchangelog.py
          ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md brivo ${PROJECT_VERSION} ${CPACK_PACKAGE_CONTACT} ${brivo_changelog}
  DEPENDS CHANGELOG.md packaging/debchangelog.py
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY brivo_package_files ${brivo_changelog})
function(brivo_install_package_docs component)
  install(FILES packaging/copyright ${brivo_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component}
          COMPONENT ${component})
endfunction()

# brivo-cli
brivo_install_program(brivo-cli brivo-cli)
brivo_install_manpage(brivo-cli.1 brivo-cli)
# The shells' completions, written by brivo-cli itself from its command line
# (`brivo-cli _completion SHELL`), so that each holds every command and option.
set(brivo_completions ${CMAKE_CURRENT_BINARY_DIR}/completions)
foreach(shell bash zsh fish)
  add_custom_command(OUTPUT ${brivo_completions}/brivo-cli.${shell}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${brivo_completions}
    COMMAND brivo-cli _completion ${shell} > ${brivo_completions}/brivo-cli.${shell}
    DEPENDS brivo-cli
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY brivo_package_files ${brivo_completions}/brivo-cli.${shell})
endforeach()
install(FILES ${brivo_completions}/brivo-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME brivo-cli COMPONENT brivo-cli)
install(FILES ${brivo_completions}/brivo-cli.zsh DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
        RENAME _brivo-cli COMPONENT brivo-cli)
install(FILES ${brivo_completions}/brivo-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT brivo-cli)
# The systemd user timer that runs `due --notify` daily and at login; not enabled.
if(NOT WIN32)
  install(FILES packaging/brivo-due.service packaging/brivo-due.timer DESTINATION lib/systemd/user
          COMPONENT brivo-cli)
endif()
brivo_install_package_docs(brivo-cli)

# brivo
if(BRIVO_BUILD_UI)
  brivo_install_program(brivo brivo)
  brivo_install_manpage(brivo.1 brivo)
  install(FILES src/app/brivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT brivo)
  install(FILES packaging/brivo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT brivo)
  foreach(size ${brivo_icon_sizes})
    install(FILES packaging/icons/brivo-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME brivo.png COMPONENT brivo)
  endforeach()
  install(FILES packaging/org.ovanta.Brivo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT brivo)
  brivo_install_package_docs(brivo)
endif()

# The files made at build time for the packages (a new one joins the global property
# brivo_package_files), built with the programs and by scripts/package.
get_property(brivo_package_files GLOBAL PROPERTY brivo_package_files)
add_custom_target(brivo_package_files ALL DEPENDS ${brivo_package_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivo)
set(CPACK_PACKAGE_VENDOR ovanta)
set(CPACK_DEB_COMPONENT_INSTALL ON)
if(BRIVO_BUILD_UI)
  set(CPACK_COMPONENTS_ALL brivo-cli brivo)
else()
  set(CPACK_COMPONENTS_ALL brivo-cli)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE brivo)  # both packages are built from one source
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Each package's libraries from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# The first line is the summary; the others at most 80 characters.
set(CPACK_DEBIAN_BRIVO-CLI_PACKAGE_NAME brivo-cli)
# due --notify loads libdbus when it sends; every other command runs without it.
set(CPACK_DEBIAN_BRIVO-CLI_PACKAGE_RECOMMENDS libdbus-1-3)
set(CPACK_DEBIAN_BRIVO-CLI_DESCRIPTION "personal log of dated events, in a terminal
Brivo keeps a log of dated events (a date, an optional time of day, a subject,
a number and tags) in a plain text file, and predicts for every tag the day it
is next due. brivo-cli lists the log, its tag and filter views and when each
tag is next due in a terminal, as JSON, CSV or TSV for other programs, and as
an iCalendar file for a calendar to subscribe to; it adds entries from a line
of text. It needs no graphical desktop.")

set(CPACK_DEBIAN_BRIVO_PACKAGE_NAME brivo)
set(CPACK_DEBIAN_BRIVO_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_BRIVO_DESCRIPTION "personal log of dated events, and when each is next due
Brivo keeps a log of dated events (a date, an optional time of day, a subject,
a number and tags) in a plain text file. Its window lists how long ago each
happened and the days since the last time, narrows the log to views with
running sums and averages, charts the history of a tag, and predicts for
every tag the day it is next due.")
# The window's terminal tool comes with it. Qt's platform plugins are only recommended by
# its GUI library, and the window cannot open without them.
set(CPACK_COMPONENT_BRIVO_DEPENDS brivo-cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_BRIVO_PACKAGE_DEPENDS "qt6-qpa-plugins")
include(CPack)

# The packages built as scripts/package builds them, in a build folder of their own, checked
# with lintian, installed into scratch roots and run there. A sanitizer build is nothing to
# package.
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB AND BRIVO_BUILD_UI AND NOT BRIVO_SANITIZE)
  add_test(NAME Package COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_test.py)
  set_tests_properties(Package PROPERTIES ENVIRONMENT
    "BRIVO_PACKAGE_BUILD=${CMAKE_CURRENT_BINARY_DIR}/package;BRIVO_SOURCE=${CMAKE_CURRENT_SOURCE_DIR};BRIVO_VERSION=${PROJECT_VERSION}")
endif()
