# Sets up the throwaway test server in DIR with the database tool TOOL: stops
# a server an interrupted run left behind, removes the folder, makes a new
# server and starts it.
foreach(required TOOL DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "TestServer.cmake needs -D${required}=...")
  endif()
endforeach()

if(EXISTS "${DIR}")
  execute_process(COMMAND "${TOOL}" local stop "${DIR}")
  file(REMOVE_RECURSE "${DIR}")
endif()
execute_process(COMMAND "${TOOL}" local init --throwaway "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${TOOL}" local start "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
