# SPDX-License-Identifier: GPL-3.0-or-later
# The delivered-tables test runs the generator on faulty sources, so it needs
# the generator's path, and it reads the generated tables.
if(TARGET tools_tst_delivered)
  target_compile_definitions(tools_tst_delivered PRIVATE
    MAKETABLES_PATH="$<TARGET_FILE:maketables>")
  add_dependencies(tools_tst_delivered delivered_tables)
endif()
