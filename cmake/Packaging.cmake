# Install rules and packages: `cmake --install` puts the program, its manual
# page and the README in the usual places; `cpack` makes a .deb on Linux and
# a .zip on Windows from the same rules.
include(GNUInstallDirs)

if(TARGET tracesym)
  install(TARGETS tracesym RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET korvel-config)
  install(TARGETS korvel-config RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/tracesym.1 ${PROJECT_SOURCE_DIR}/doc/korvel-config.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(TRACESYM_PACKAGE_MAINTAINER "tracesym maintainers <tracesym@example.org>"
    CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME tracesym)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "tracesym copies a KORVEL server trace file with CR LF line ends and\n"
  "rewrites the address of every frame of its call-stack sections as\n"
  "SYMBOL+offset, from the Publics by Value listing of the server's\n"
  "linker map KORVEL.MAP. korvel-config shows the configuration variables\n"
  "of the KORVEL tools, their values and where each value comes from.")
set(CPACK_PACKAGE_CONTACT "${TRACESYM_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRACESYM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtimes that the program links, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
