# SPDX-License-Identifier: GPL-3.0-or-later
# The help files beside the program: each resources/help/<NAME>.txt becomes
# <NAME>.HLP in the program's directory. NUPTOVA.HLP is the program's own
# help, TIPS.HLP and ETIQUETT.HLP its wedding tips and etiquette, and
# WINHELP.HLP explains the help viewer itself.
set(PLANNER_HELP_NAMES NUPTOVA TIPS ETIQUETT WINHELP)
set(PLANNER_HELP_FILES)
foreach(name ${PLANNER_HELP_NAMES})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/help/${name}.txt)
  set(output ${PLANNER_OUTPUT_DIR}/${name}.HLP)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PLANNER_OUTPUT_DIR}
    COMMAND helpgen ${source} ${output}
    DEPENDS helpgen ${source}
    COMMENT "Building help file ${name}.HLP"
    VERBATIM)
  list(APPEND PLANNER_HELP_FILES ${output})
endforeach()
add_custom_target(help_files ALL DEPENDS ${PLANNER_HELP_FILES})
