# The help generator. It is built from the same sources the program uses to
# read help files, but needs only QtCore, so help files build even while
# other parts of the program do not.
add_executable(helpgen
  ${CMAKE_SOURCE_DIR}/tools/helpgen/main.cpp
  ${CMAKE_SOURCE_DIR}/src/help/HelpFile.cpp
  ${CMAKE_SOURCE_DIR}/src/help/HelpSource.cpp)
target_include_directories(helpgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(helpgen PRIVATE Qt6::Core)
set_target_properties(helpgen PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools
  AUTOMOC OFF)
