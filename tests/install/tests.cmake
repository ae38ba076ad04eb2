# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package made with cpack, unpacked into a fresh root, validated
# and started (tests/install/staged-install.sh).
add_test(NAME install.staged COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/staged-install.sh
  ${CMAKE_BINARY_DIR} "${PLANNER_PACKAGE_MAINTAINER}")
set_tests_properties(install.staged PROPERTIES
  ENVIRONMENT "XDG_RUNTIME_DIR=${TEST_RUNTIME_DIR}"
  TIMEOUT 180)
