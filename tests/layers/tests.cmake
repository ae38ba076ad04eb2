# SPDX-License-Identifier: GPL-3.0-or-later
# The folders of src/ include each other only downwards (see check_layers.cmake).
add_test(NAME layers.includes
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/src -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
