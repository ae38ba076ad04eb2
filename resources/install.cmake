# SPDX-License-Identifier: GPL-3.0-or-later
# The installed layout (cmake --install, and the Debian package made from it):
#
#   bin/orvelle-wedding-planner
#   share/orvelle-wedding-planner/   help files, place-card pictures and the
#                                    delivered Checks and Budget tables (the
#                                    program finds them from its own place)
#   share/applications/org.orvelle.WeddingPlanner.desktop
#   share/metainfo/org.orvelle.WeddingPlanner.metainfo.xml
#   share/icons/hicolor/<size>/apps/org.orvelle.WeddingPlanner.(png|svg)
#   share/man/man1/orvelle-wedding-planner.1.gz
#   share/doc/orvelle-wedding-planner/   copyright, changelog.Debian.gz
#                                    (both from packaging.cmake)
#
# The couple's own tables are never installed: the program keeps them in
# $XDG_DATA_HOME/orvelle-wedding-planner.
include(GNUInstallDirs)

set(PLANNER_APP_ID org.orvelle.WeddingPlanner)
set(PLANNER_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/orvelle-wedding-planner)

install(TARGETS orvelle-wedding-planner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PLANNER_OUTPUT_DIR}/ DESTINATION ${PLANNER_SHARE_DIR}
  FILES_MATCHING PATTERN "*.HLP" PATTERN "*.BMP" PATTERN "Checks.DB" PATTERN "Budget.DB")

set(PLANNER_DESKTOP_DIR ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
install(FILES ${PLANNER_DESKTOP_DIR}/${PLANNER_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PLANNER_DESKTOP_DIR}/${PLANNER_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The program's icon: the drawing itself, and the sizes artgen renders of it.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/art/icons/aamainicon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${PLANNER_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${ART_OUTPUT_DIR}/icons/aamainicon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${PLANNER_APP_ID}.png)
endforeach()
