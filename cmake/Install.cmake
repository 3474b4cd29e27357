# What `cmake --install` puts under the prefix, and the Debian package that
# cpack makes of the same files:
#   bin/zorlx
#   share/man/man1/zorlx.1.gz          (compressed, as Debian ships manual pages)
#   share/doc/zorlx/README.md          the help the shutdown screen points to
#   share/doc/zorlx/changelog.gz       the releases, in Debian's changelog format
#   share/doc/zorlx/copyright          who holds the rights, machine-readable
#   share/doc/zorlx/examples/          the example listings, their ZORLX.CFG and the
#                                      nightly script of the manual, convert-listings
include(GNUInstallDirs)

set(ZORLX_MAINTAINER "zorlx developers <zorlx@example.org>" CACHE STRING
  "The Debian package's maintainer: a name and an address")

install(TARGETS zorlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# -n leaves the name and time out of the archive, so a file compresses to
# the same bytes on every build.
find_program(ZORLX_GZIP gzip REQUIRED)
function(zorlx_compressed source output)
  add_custom_command(OUTPUT ${output}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
    COMMAND ${ZORLX_GZIP} -9 -n -f ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}")
endfunction()
set(ZORLX_MANUAL ${PROJECT_BINARY_DIR}/zorlx.1)
set(ZORLX_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
zorlx_compressed(${PROJECT_SOURCE_DIR}/doc/zorlx.1 ${ZORLX_MANUAL})
zorlx_compressed(${PROJECT_SOURCE_DIR}/doc/changelog ${ZORLX_CHANGELOG})
add_custom_target(zorlx_compressed_docs ALL DEPENDS ${ZORLX_MANUAL}.gz ${ZORLX_CHANGELOG}.gz)
install(FILES ${ZORLX_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A release without its entry in the changelog is a mistake: stop here.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/changelog ZORLX_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZORLX_CHANGELOG_TOP MATCHES "^zorlx \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "doc/changelog does not begin with the entry of version ${PROJECT_VERSION}")
endif()
install(FILES ${ZORLX_CHANGELOG}.gz ${PROJECT_SOURCE_DIR}/doc/copyright ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(FILES
    ${PROJECT_SOURCE_DIR}/examples/FILES.LST
    ${PROJECT_SOURCE_DIR}/examples/PLAIN.LST
    ${PROJECT_SOURCE_DIR}/examples/ZORLX.CFG
    ${PROJECT_SOURCE_DIR}/examples/convert-listings
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorlx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZORLX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORLX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of bulletin-board file listings")
set(CPACK_PACKAGE_DESCRIPTION
  "zorlx reads the file listing of a bulletin board and writes a cleaned copy
beside it with the extension BBS: junk lines dropped, every file area framed
by rule lines, every file line shortened to its name and description. It runs
as a full-screen 80x25 program in a terminal, or from scripts with
`zorlx convert` and `zorlx check`.")
set(CPACK_STRIP_FILES ON)

# The library dependencies (the terminfo library of ncurses, the C and C++
# runtimes) are read off the binary by dpkg-shlibdeps, from Debian's dpkg-dev.
find_program(ZORLX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZORLX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: a Debian package made here lists no library dependencies")
endif()

include(CPack)
