# SPDX-License-Identifier: GPL-3.0-or-later
# artgen: renders the artwork sources of resources/art into the pictures,
# icons, cursors and place-card bitmaps the program uses (see resources/art.cmake).
file(GLOB ARTGEN_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/artgen/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/artgen/*.h)
add_executable(artgen ${ARTGEN_SOURCES})
target_link_libraries(artgen PRIVATE Qt6::Core Qt6::Gui Qt6::Svg)
set_target_properties(artgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
