# SPDX-License-Identifier: GPL-3.0-or-later
# Artwork: every picture, icon and cursor is rendered at build time by the
# artgen tool (tools/artgen) from the sources in resources/art, as listed in
# resources/art/manifest.txt. The results are compiled into the planner
# library as the resource file planner_art.qrc; the place-card bitmaps are in
# addition written as NAME.BMP into the program's directory.

set(ART_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/art)
set(ART_MANIFEST ${ART_SOURCE_DIR}/manifest.txt)
set(ART_OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/art)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ART_MANIFEST})

file(GLOB_RECURSE ART_INPUTS CONFIGURE_DEPENDS ${ART_SOURCE_DIR}/*.svg ${ART_SOURCE_DIR}/*.xpm)

# Work out from the manifest which files artgen makes and how the resource
# file names them.
set(ART_OUTPUTS)
set(ART_PROGRAM_FILES)
set(ART_QRC_ENTRIES)
file(STRINGS ${ART_MANIFEST} ART_LINES REGEX "^[a-z]")
foreach(line IN LISTS ART_LINES)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(GET fields 0 kind)
  list(GET fields 1 name)
  list(GET fields 3 size)
  string(TOLOWER "${name}" key)
  if(kind STREQUAL "picture")
    set(files "pictures/${key}.png" "pictures/${key}.argb")
    set(aliases "pictures/${key}" "pictures/${key}.argb")
  elseif(kind STREQUAL "placecard")
    set(files "pictures/${key}.bmp")
    set(aliases "pictures/${key}")
    list(APPEND ART_PROGRAM_FILES ${PLANNER_OUTPUT_DIR}/${name}.BMP)
  elseif(kind STREQUAL "icon")
    set(files)
    set(aliases)
    string(REPLACE "," ";" sizes "${size}")
    foreach(s IN LISTS sizes)
      list(APPEND files "icons/${key}-${s}.png" "icons/${key}-${s}.argb")
      list(APPEND aliases "icons/${key}/${s}" "icons/${key}/${s}.argb")
    endforeach()
  elseif(kind STREQUAL "cursor" OR kind STREQUAL "table")
    set(files "cursors/${key}.png")
    set(aliases "cursors/${key}")
  else()
    message(FATAL_ERROR "art manifest: unknown kind '${kind}' in: ${line}")
  endif()
  foreach(file alias IN ZIP_LISTS files aliases)
    list(APPEND ART_OUTPUTS ${ART_OUTPUT_DIR}/${file})
    string(APPEND ART_QRC_ENTRIES "    <file alias=\"${alias}\">${file}</file>\n")
  endforeach()
endforeach()

file(CONFIGURE OUTPUT ${ART_OUTPUT_DIR}/planner_art.qrc CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
  <qresource prefix=\"/art\">
${ART_QRC_ENTRIES}  </qresource>
</RCC>
")

# artgen needs no display; in sanitizer builds the leak report of the font
# libraries at its exit is no concern of the build.
add_custom_command(
  OUTPUT ${ART_OUTPUTS} ${ART_PROGRAM_FILES}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:artgen> ${ART_MANIFEST} ${ART_SOURCE_DIR} ${ART_OUTPUT_DIR}
          ${PLANNER_OUTPUT_DIR}
  DEPENDS artgen ${ART_MANIFEST} ${ART_INPUTS}
  COMMENT "Rendering the artwork"
  VERBATIM)

# Stored as they are, so that the raw pictures are used in place.
qt_add_resources(ART_RCC_SOURCES ${ART_OUTPUT_DIR}/planner_art.qrc OPTIONS -no-compress)

add_custom_target(planner_artwork ALL DEPENDS ${ART_RCC_SOURCES} ${ART_PROGRAM_FILES})
add_dependencies(planner planner_artwork)
target_sources(planner PRIVATE ${ART_RCC_SOURCES})
set_source_files_properties(${ART_RCC_SOURCES} TARGET_DIRECTORY planner PROPERTIES
  GENERATED TRUE SKIP_AUTOMOC TRUE SKIP_AUTOUIC TRUE SKIP_AUTORCC TRUE)
