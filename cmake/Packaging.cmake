# Install rules and packages: `cmake --install` puts the programs, their
# manual pages, the bash completions of both, the README and the bundled
# example in the usual places;
# `cpack` makes a .deb on Linux and a .zip on Windows from the same rules.
include(GNUInstallDirs)

# The package needs a maintainer's address, and tracesym has no mailing list
# yet: this one is at a domain reserved for examples, so that nobody takes
# it for a real one. A site that builds its own package names itself here.
set(TRACESYM_PACKAGE_MAINTAINER "tracesym developers <no-list-yet@example.org>"
    CACHE STRING "Maintainer named in the packages")
# The Debian revision of the package; the version itself is the project's.
set(TRACESYM_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package")
set(TRACESYM_DEBIAN_VERSION "${PROJECT_VERSION}-${TRACESYM_DEBIAN_REVISION}")

set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)

# The README as the packages install it: the part for users. The build and
# CI instructions, between the two markers below, are for the source tree.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "<!-- The build and CI instructions, for the source tree" source_part_begin)
set(source_part_end_marker "<!-- End of the part for the source tree. -->\n\n")
string(FIND "${readme}" "${source_part_end_marker}" source_part_end)
if(source_part_begin EQUAL -1 OR source_part_end LESS source_part_begin)
  message(FATAL_ERROR "README.md: the markers of the part for the source tree are missing")
endif()
string(LENGTH "${source_part_end_marker}" marker_length)
math(EXPR user_part_begin "${source_part_end} + ${marker_length}")
string(SUBSTRING "${readme}" 0 ${source_part_begin} readme_head)
string(SUBSTRING "${readme}" ${user_part_begin} -1 readme_tail)
file(WRITE ${packaging_dir}/README.md.new "${readme_head}${readme_tail}")
configure_file(${packaging_dir}/README.md.new ${packaging_dir}/README.md COPYONLY)  # touched only when it changes
set(example_files ${PROJECT_SOURCE_DIR}/examples/KORVEL.MAP ${PROJECT_SOURCE_DIR}/examples/KORVEL.TRC
                  ${PROJECT_SOURCE_DIR}/examples/KORVEL.OUT)

# A manual page of doc/ as it is installed: the project's version in its
# title line, compressed the way Debian wants it (gzip -9n: no name, no
# time stamp).
function(tracesym_install_man_page page)
  set(source ${PROJECT_SOURCE_DIR}/doc/${page})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REGEX REPLACE "(^|\n)(\\.TH [^\n]* )\"tracesym\"" "\\1\\2\"tracesym ${PROJECT_VERSION}\"" text "${text}")
  file(WRITE ${packaging_dir}/man/${page}.new "${text}")
  configure_file(${packaging_dir}/man/${page}.new ${packaging_dir}/man/${page} COPYONLY)  # touched only when it changes
  add_custom_command(OUTPUT ${packaging_dir}/man/${page}.gz
    COMMAND gzip -9nkf ${page}
    WORKING_DIRECTORY ${packaging_dir}/man
    DEPENDS ${packaging_dir}/man/${page}
    VERBATIM)
  add_custom_target(man_page_${page} ALL DEPENDS ${packaging_dir}/man/${page}.gz)
  install(FILES ${packaging_dir}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

install(TARGETS tracesym korvel-config RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  # The .zip: the programs in bin, the rest beside it.
  install(FILES ${packaging_dir}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  install(FILES ${example_files} DESTINATION examples)
else()
  tracesym_install_man_page(tracesym.1)
  tracesym_install_man_page(korvel-config.1)
  # The licence is in the copyright file, as Debian wants it, not beside it.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${packaging_dir}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${packaging_dir}/changelog.Debian.gz
    COMMAND gzip -9nkf changelog.Debian
    WORKING_DIRECTORY ${packaging_dir}
    DEPENDS ${packaging_dir}/changelog.Debian
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${packaging_dir}/changelog.Debian.gz)
  install(FILES ${packaging_dir}/README.md ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
                ${packaging_dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${example_files} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tracesym)
  # Where bash-completion loads a command's completion from when it is first
  # completed.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/tracesym
                ${PROJECT_SOURCE_DIR}/packaging/bash-completion/korvel-config
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
endif()

set(CPACK_PACKAGE_NAME tracesym)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the tracesym developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${TRACESYM_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_README ${packaging_dir}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME tracesym-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TRACESYM_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRACESYM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis is the project's description; these lines follow it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "When the KORVEL server dumps its state it writes a text trace whose call-stack\n"
  "sections list raw protected-mode addresses. tracesym copies such a trace with\n"
  "CR LF line ends and rewrites the address of every frame as SYMBOL+offset,\n"
  "from the Publics by Value listing of the server's linker map, KORVEL.MAP,\n"
  "found in the current directory or in the BIN directory of the product's home.\n"
  "korvel-config shows the configuration variables of the KORVEL tools (from the\n"
  "environment, the configuration files and the built-in defaults) and where\n"
  "each value comes from.")
# The C and C++ runtimes that the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
