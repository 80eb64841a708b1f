# Build speed: optimisation of tests and benchmarks, unity builds and the
# linker.
#
# Tests and benchmarks build at TAVIMOR_TEST_OPTIMISATION (-O0 unless set):
# they spend their time waiting for the server and in the program's
# libraries, which keep the release level; optimising the test code itself
# cost more compile time than anything else in the build.
#
# TAVIMOR_UNITY_BUILD compiles the sources of each target in batches, so the
# Qt, GoogleTest and project headers are read once a batch instead of once a
# file. It pays for a clean build; it stays off by default because a change
# to one file then recompiles its whole batch, and because some targets still
# have helpers of the same name in two files.
#
# lld links when it is installed; the GNU linker otherwise.
#
# A target's moc step does not wait for the libraries it links to be built
# (nothing here generates headers another target reads), so the libraries
# compile side by side instead of one after the other.
#
# Targets are found by walking the source tree after every folder was added,
# so a new subsystem's library or test program needs no line here.

set(TAVIMOR_TEST_OPTIMISATION -O0 CACHE STRING
    "Optimisation of the test programs and benchmarks (the program keeps its build type's)")
option(TAVIMOR_UNITY_BUILD "Compile each target's sources in batches (faster clean builds)" OFF)
set(TAVIMOR_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
option(TAVIMOR_USE_LLD "Link with lld when it is installed" ON)

set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

if(TAVIMOR_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TAVIMOR_HAVE_LLD)
  if(TAVIMOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

function(tavimor_targets_below out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tavimor_targets_below(below ${sub})
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# tavimor_build_speed(): call once, after every folder has been added.
function(tavimor_build_speed)
  tavimor_targets_below(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(folder MATCHES "^(tests|bench)(/|$)")
      target_compile_options(${target} PRIVATE ${TAVIMOR_TEST_OPTIMISATION})
    endif()
    if(TAVIMOR_UNITY_BUILD)
      set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVIMOR_UNITY_BATCH_SIZE})
    endif()
  endforeach()
endfunction()
