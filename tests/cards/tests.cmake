# SPDX-License-Identifier: GPL-3.0-or-later
# The picture reader's fuzz target runs for a bounded time with every test
# run, built with clang's libFuzzer when clang++ is installed.
find_program(PLANNER_CLANGXX NAMES clang++ clang++-14)
if(PLANNER_CLANGXX)
  add_test(NAME cards.fuzz_bmpfile
    COMMAND ${CMAKE_COMMAND}
      -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/cards/fuzz
      -DBINARY=${CMAKE_BINARY_DIR}/fuzz-bmpfile
      -DCLANGXX=${PLANNER_CLANGXX}
      -DQT6_DIR=${Qt6_DIR}
      -DSEEDS=${PLANNER_OUTPUT_DIR}
      -DREGRESSIONS=${CMAKE_CURRENT_SOURCE_DIR}/cards/bmp-regressions
      -DSECONDS=20
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cards/fuzz/RunFuzz.cmake)
  set_tests_properties(cards.fuzz_bmpfile PROPERTIES TIMEOUT 300
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
