# What a desktop needs of Brivo besides the programs and their icon (AppStream metainfo, manual
# pages, bash, zsh and fish completion), and the Debian package of it all: scripts/package runs cpack.
include(GNUInstallDirs)

install(FILES packaging/org.ovanta.Brivo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/brivo-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME brivo-cli)
install(FILES packaging/_brivo-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES packaging/brivo-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# Manual pages are installed compressed, as Debian keeps them; -n leaves the date out, so
# that the same page gives the same package.
set(manpages)
foreach(page brivo.1 brivo-cli.1)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${page} > ${gz}
    DEPENDS packaging/${page}
    VERBATIM)
  list(APPEND manpages ${gz})
endforeach()
add_custom_target(brivo_manpages ALL DEPENDS ${manpages})
install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brivo)
set(CPACK_PACKAGE_VENDOR ovanta)
set(CPACK_PACKAGE_CONTACT "Brivo developers <brivo@ovanta.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal log of dated events, and when each is next due")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brivo keeps a log of dated events (a date, an optional time of day, a subject, a number
and tags) in a plain text file, lists how long ago each happened and the days since
the last time, and predicts for every tag the day it is next due. brivo-cli shows the
same in a terminal, as JSON or CSV for other programs, and as an iCalendar file.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages from dpkg-shlibdeps; Qt's platform plugins are only recommended
# by its GUI library, and the window cannot open without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package of this build, installed into a scratch root and run there. A sanitizer
# build is nothing to package.
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB AND NOT BRIVO_SANITIZE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME Package COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/package_test.py)
  set_tests_properties(Package PROPERTIES ENVIRONMENT
    "BRIVO_BUILD=${CMAKE_CURRENT_BINARY_DIR};BRIVO_SOURCE=${CMAKE_CURRENT_SOURCE_DIR};BRIVO_VERSION=${PROJECT_VERSION}")
endif()
