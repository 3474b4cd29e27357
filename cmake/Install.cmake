# What `cmake --install` puts under the prefix, and the Debian package that
# cpack makes of the same files:
#   bin/zorlx
#   share/man/man1/zorlx.1.gz          (compressed, as Debian ships manual pages)
#   share/doc/zorlx/examples/          the example listings and their ZORLX.CFG
include(GNUInstallDirs)

install(TARGETS zorlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# -n leaves the name and time out of the archive, so the page compresses to
# the same bytes on every build.
find_program(ZORLX_GZIP gzip REQUIRED)
set(ZORLX_MANUAL ${PROJECT_BINARY_DIR}/zorlx.1)
add_custom_command(OUTPUT ${ZORLX_MANUAL}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/zorlx.1 ${ZORLX_MANUAL}
  COMMAND ${ZORLX_GZIP} -9 -n -f ${ZORLX_MANUAL}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/zorlx.1
  COMMENT "Compressing the manual page")
add_custom_target(zorlx_manual ALL DEPENDS ${ZORLX_MANUAL}.gz)
install(FILES ${ZORLX_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES
    ${PROJECT_SOURCE_DIR}/examples/FILES.LST
    ${PROJECT_SOURCE_DIR}/examples/PLAIN.LST
    ${PROJECT_SOURCE_DIR}/examples/ZORLX.CFG
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorlx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zorlx developers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zorlx developers")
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
