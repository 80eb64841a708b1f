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
# Sized for the program's 500 users of a default server, the test server
# would keep a shared cache of 2 GB. The tests' databases are
# small copies that PostgreSQL's default cache holds, and every new session
# costs the server more the larger the cache: on a two-core machine about a
# third more CPU a session with 2 GB than with 128 MB, over thousands of
# sessions a run. Every DROP of a table, a sequence or a database walks the
# whole cache too.
file(APPEND "${DIR}/data/postgresql.conf"
     "# The test server: its databases are small copies (tests/TestServer.cmake).\nshared_buffers = 128MB\n")
execute_process(COMMAND "${TOOL}" local start "${DIR}" COMMAND_ERROR_IS_FATAL ANY)
