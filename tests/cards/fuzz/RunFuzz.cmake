# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the picture reader's fuzz target with clang and runs it for a
# bounded time on the delivered pictures and the regression inputs; fails
# when it finds an input that crashes the reader (kept under BINARY/crashes).
#
# cmake -DSOURCE=<this folder> -DBINARY=<build folder> -DCLANGXX=<clang++>
#       -DQT6_DIR=<Qt6 config dir> -DSEEDS=<folder of .BMP files>
#       -DREGRESSIONS=<folder> -DSECONDS=<n> -P RunFuzz.cmake
foreach(var SOURCE BINARY CLANGXX SEEDS REGRESSIONS SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunFuzz.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_CXX_COMPILER=${CLANGXX}
          -DCMAKE_BUILD_TYPE= -DQt6_DIR=${QT6_DIR}
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz target failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the fuzz target failed")
endif()

# The corpus grows from run to run inside the build folder.
set(corpus ${BINARY}/corpus)
file(MAKE_DIRECTORY ${corpus} ${BINARY}/crashes)
file(GLOB seeds ${SEEDS}/*.BMP ${REGRESSIONS}/*)
list(FILTER seeds EXCLUDE REGEX "README")
file(COPY ${seeds} DESTINATION ${corpus})

execute_process(
  COMMAND ${BINARY}/fuzz_bmpfile -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${BINARY}/crashes/ ${corpus}
  RESULT_VARIABLE fuzzed)
if(NOT fuzzed EQUAL 0)
  message(FATAL_ERROR "the picture reader crashed on an input kept in ${BINARY}/crashes: "
                      "copy it into ${REGRESSIONS} and mend the reader")
endif()
