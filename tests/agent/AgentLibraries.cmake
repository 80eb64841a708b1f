# The server agent draws reports with Qt Gui but loads no widgets: it runs
# headless beside the database server.
# Usage: cmake -DAGENT=<tavimor-agent> -P AgentLibraries.cmake
execute_process(COMMAND ldd ${AGENT} OUTPUT_VARIABLE libraries ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${AGENT} failed: ${errors}")
endif()
if(NOT libraries MATCHES "libQt6Gui" OR NOT libraries MATCHES "libcurl")
  message(FATAL_ERROR "ldd ${AGENT} lists no Qt Gui or libcurl, so it proves nothing:\n${libraries}")
endif()
string(REGEX MATCHALL "libQt6(Widgets|OpenGLWidgets|PrintSupport|PdfWidgets|Charts)[^ ]*" widgets "${libraries}")
if(widgets)
  message(FATAL_ERROR "${AGENT} loads widget libraries: ${widgets}")
endif()
