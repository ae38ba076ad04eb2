# SPDX-License-Identifier: GPL-3.0-or-later
# The smoke test: the real program under Xvfb in a fresh data directory; it
# leaves a screenshot of the main window with its title screen in the build
# tree (smoke/main-window.png).
add_test(NAME app.smoke
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/smoke.sh
          $<TARGET_FILE:orvelle-wedding-planner> ${PLANNER_OUTPUT_DIR}
          ${CMAKE_BINARY_DIR}/smoke/main-window.png)
set_tests_properties(app.smoke PROPERTIES
  ENVIRONMENT "ORVELLE_INSTANCE_KEY=test-app-smoke;XDG_RUNTIME_DIR=${TEST_RUNTIME_DIR}"
  TIMEOUT 120)
