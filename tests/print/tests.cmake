# SPDX-License-Identifier: GPL-3.0-or-later
# The end-to-end print through a real CUPS queue of cups-pdf
# (tests/print/cups-queue.sh makes one). It prints when ORVELLE_CUPS_QUEUE
# names the queue and ORVELLE_CUPS_PDF_DIR the directory cups-pdf writes
# into, and reports itself skipped otherwise.
add_executable(print_cups_endtoend ${CMAKE_CURRENT_LIST_DIR}/cups_endtoend.cpp)
set_target_properties(print_cups_endtoend PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(print_cups_endtoend PRIVATE testsupport planner)
add_test(NAME print.cups_endtoend COMMAND print_cups_endtoend)
set_tests_properties(print.cups_endtoend PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVELLE_INSTANCE_KEY=test-print_cups_endtoend;XDG_RUNTIME_DIR=${TEST_RUNTIME_DIR}"
  SKIP_REGULAR_EXPRESSION "SKIP   : "
  LABELS cups
  TIMEOUT 300)
