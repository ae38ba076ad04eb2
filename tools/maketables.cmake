# SPDX-License-Identifier: GPL-3.0-or-later
# maketables: builds the tables delivered with the program, Checks.DB (the
# checklists) and Budget.DB (the budget worksheet), from their text sources in
# resources/tables/ into the program's directory. The generator itself stays
# out of that directory.
add_executable(maketables
  ${CMAKE_CURRENT_LIST_DIR}/maketables/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maketables/TableSources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/maketables/TableSources.h)
target_link_libraries(maketables PRIVATE planner_core)
set_target_properties(maketables PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(DELIVERED_TABLE_SOURCES
  ${CMAKE_SOURCE_DIR}/resources/tables/checks.txt
  ${CMAKE_SOURCE_DIR}/resources/tables/budget.txt)
set(DELIVERED_TABLES ${PLANNER_OUTPUT_DIR}/Checks.DB ${PLANNER_OUTPUT_DIR}/Budget.DB)
# The generator writes into a work directory and renames the finished tables
# into place, so an interrupted build never leaves a half-written table.
add_custom_command(
  OUTPUT ${DELIVERED_TABLES}
  COMMAND maketables ${DELIVERED_TABLE_SOURCES} ${PLANNER_OUTPUT_DIR}
  DEPENDS maketables ${DELIVERED_TABLE_SOURCES}
  COMMENT "Generating the delivered tables Checks.DB and Budget.DB"
  VERBATIM)
add_custom_target(delivered_tables ALL DEPENDS ${DELIVERED_TABLES})
