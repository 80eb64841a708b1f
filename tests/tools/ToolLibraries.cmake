# The database tool links the data layer alone: the libraries it loads
# include Qt Core but neither Qt Gui nor Qt Widgets.
# Usage: cmake -DTOOL=<tavimor-db> -P ToolLibraries.cmake
execute_process(COMMAND ldd ${TOOL} OUTPUT_VARIABLE libraries ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${TOOL} failed: ${errors}")
endif()
if(NOT libraries MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd ${TOOL} lists no Qt Core, so it proves nothing:\n${libraries}")
endif()
string(REGEX MATCHALL "libQt6(Gui|Widgets|OpenGL|PrintSupport)[^ ]*" user_interface "${libraries}")
if(user_interface)
  message(FATAL_ERROR "${TOOL} loads user-interface libraries: ${user_interface}")
endif()
