# SPDX-License-Identifier: GPL-3.0-or-later
# The help generator. It links the library the program reads help files
# with (planner_helpformat, Qt Core only), so help files build even while
# other parts of the program do not.
add_executable(helpgen ${CMAKE_SOURCE_DIR}/tools/helpgen/main.cpp)
target_link_libraries(helpgen PRIVATE planner_helpformat)
set_target_properties(helpgen PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools
  AUTOMOC OFF)
