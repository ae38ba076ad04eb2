# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in the build directory makes it from the
# installed layout (resources/install.cmake). Its dependencies on the Qt and
# SQLite libraries are worked out from the program by dpkg-shlibdeps; the
# fonts the printouts are measured for come on top.
#
# The maintainer named in the package and in its changelog is set when
# configuring, for example
#   cmake -B build -DPLANNER_PACKAGE_MAINTAINER="Jane Doe <jane@example.org>"
set(PLANNER_PACKAGE_MAINTAINER
  "Orvelle's Wedding Planner developers <packaging@orvelle.org>"
  CACHE STRING "The maintainer of the Debian package: a name and an e-mail address in <>")
if(NOT PLANNER_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR
    "PLANNER_PACKAGE_MAINTAINER must be \"Name <address>\", not \"${PLANNER_PACKAGE_MAINTAINER}\"")
endif()
# The package's own revision of the upstream version.
set(PLANNER_PACKAGE_RELEASE 1)
set(PLANNER_PACKAGE_VERSION ${PROJECT_VERSION}-${PLANNER_PACKAGE_RELEASE})

set(CPACK_PACKAGE_NAME orvelle-wedding-planner)
set(CPACK_PACKAGE_VENDOR "Orvelle's Wedding Planner")
set(CPACK_PACKAGE_CONTACT "${PLANNER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLANNER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wedding planner: guests, services, budget, checklists, seating")
# One line of the extended description per line here, each under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[
A desktop planner for one couple's wedding: the guest list by family with
gifts, thank-you notes and RSVPs, the services hired, a budget worksheet,
sixteen checklists and the reception seating, with printouts of each.]=])
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PLANNER_PACKAGE_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, fonts-wqy-microhei")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The package is made from what is built already (cpack runs after the build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)

# What Debian asks of every package beside the program: the copyright in the
# machine-readable format and the changelog, compressed the way dpkg and
# lintian expect (gzip -9, no name or time stamp in it).
set(PLANNER_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(PLANNER_DOC_BUILD_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${PLANNER_PACKAGING_DIR}/copyright ${PLANNER_DOC_BUILD_DIR}/copyright @ONLY)
configure_file(${PLANNER_PACKAGING_DIR}/changelog.in ${PLANNER_DOC_BUILD_DIR}/changelog.Debian @ONLY)
find_program(PLANNER_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${PLANNER_DOC_BUILD_DIR}/changelog.Debian.gz
  COMMAND ${PLANNER_GZIP} -9nkf changelog.Debian
  DEPENDS ${PLANNER_DOC_BUILD_DIR}/changelog.Debian
  WORKING_DIRECTORY ${PLANNER_DOC_BUILD_DIR}
  VERBATIM)
add_custom_command(
  OUTPUT ${PLANNER_DOC_BUILD_DIR}/orvelle-wedding-planner.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PLANNER_PACKAGING_DIR}/orvelle-wedding-planner.1
          orvelle-wedding-planner.1
  COMMAND ${PLANNER_GZIP} -9nf orvelle-wedding-planner.1
  DEPENDS ${PLANNER_PACKAGING_DIR}/orvelle-wedding-planner.1
  WORKING_DIRECTORY ${PLANNER_DOC_BUILD_DIR}
  VERBATIM)
add_custom_target(planner_doc ALL DEPENDS
  ${PLANNER_DOC_BUILD_DIR}/changelog.Debian.gz ${PLANNER_DOC_BUILD_DIR}/orvelle-wedding-planner.1.gz)

include(GNUInstallDirs)
install(FILES ${PLANNER_DOC_BUILD_DIR}/orvelle-wedding-planner.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PLANNER_DOC_BUILD_DIR}/copyright ${PLANNER_DOC_BUILD_DIR}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvelle-wedding-planner)
install(FILES ${PLANNER_PACKAGING_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orvelle-wedding-planner)
