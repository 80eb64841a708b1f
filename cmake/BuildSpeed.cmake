# Build speed: optimisation of tests and benchmarks, unity builds and the
# linker.
#
# Tests and benchmarks build at TAVIMOR_TEST_OPTIMISATION (-O0 unless set):
# they spend their time waiting for the server and in the program's
# libraries, which keep the release level; optimising the test code itself
# cost more compile time than anything else in the build.
#
# TAVIMOR_PROGRAM_OPTIMISATION (empty unless set) replaces the build type's
# optimisation of the program and its libraries: tools/test.sh builds only to
# run the tests, whose time goes to the server (a test process spends about a
# tenth of the server's time on its own code), and sets -O0 like the tests,
# so the program and the tests share their precompiled headers. A plain
# build, and tools/run.sh, keep the build type's.
#
# TAVIMOR_UNITY_BUILD compiles the sources of each target in batches, so the
# Qt, GoogleTest and project headers are read once a batch instead of once a
# file. The batches are small enough that a change to one file recompiles a
# few of its neighbours, not its whole target. The files of a batch share one
# anonymous namespace: a file whose helper is named like another file's of
# the same target is listed below to compile on its own, or the name is one
# the target's files keep for themselves (a kFormName), renamed per file.
#
# A target none of whose files (or the headers of the same name beside them)
# declares a Qt meta-object gets no moc step; the first Q_OBJECT of such a
# target takes a new configure (cmake -S . -B build).
#
# TAVIMOR_PRECOMPILED_HEADERS: the Qt, standard and GoogleTest headers every
# file reads are compiled once per kind of target and reused by every target
# of that kind. A kind is the set of flags the compiler checks a precompiled
# header against: the optimisation level (program or tests), and whether the
# target sees Qt Widgets and GoogleTest (their module macros and include
# paths). The header lists name only headers whose contents do not depend on
# the other Qt modules' macros (QTest does, so it stays out).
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
set(TAVIMOR_PROGRAM_OPTIMISATION "" CACHE STRING
    "Optimisation of the program and its libraries instead of the build type's (tools/test.sh: -O1)")
option(TAVIMOR_UNITY_BUILD "Compile each target's sources in batches (faster clean builds)" ON)
set(TAVIMOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
option(TAVIMOR_PRECOMPILED_HEADERS "Compile the common headers once per kind of target" ON)
option(TAVIMOR_USE_LLD "Link with lld when it is installed" ON)
option(TAVIMOR_LEAN_MOC "Run moc without the compiler's own include folders" ON)

set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Every target made from here on compiles in batches.
if(TAVIMOR_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TAVIMOR_UNITY_BATCH_SIZE})
endif()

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

# The helpers that files of these targets keep for themselves under one name
# (a kFormName in every form): in a batch,
# each file's are renamed after the file by a macro around its inclusion.
# Only names that no header uses belong here.
set(tavimor_file_private_targets tavimor_registers tavimor_assets tavimor_workorders_setup tavimor_workorders_jobs
    assets_tests workorders_tests)
set(tavimor_file_private_names kFormName kReferenced optionLabel isEditing kPassword KeyOrNull kData)
# Files with a helper named like another file's of the same target: each
# compiles on its own, outside the batches.
set(tavimor_unbatched_sources
  core/db/ListCache.cpp core/forms/DMMain.cpp core/forms/ValidityRules.cpp
  core/app/TaskPaneTree.cpp
  documents/DlgSelectDocument.cpp
  purchasing/DlgAccountPages.cpp purchasing/DlgAccountSelect.cpp
  reporting/ReportParamControls.cpp
  agent/ScheduledReport.cpp
  registers/sites/SiteLeasePage.cpp
  tests/assets/AssetTypesFixture.cpp tests/assets/AssetTypeProcsTest.cpp tests/assets/StockProcsTest.cpp
  tests/workorders/JobWorkflowTest.cpp
  tests/workorders/JobTemplateDlgTest.cpp
  tests/assets/AssetTestTagFrmTest.cpp workorders/jobs/JobDatesPage.cpp tests/workorders/JobDatesProcsTest.cpp)

# The targets a target links, directly or through others (Qt's own included).
function(tavimor_link_closure out target)
  set(seen ${target})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    set(links)
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported)
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(TARGET "${link}")
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          set(link ${aliased})
        endif()
      endif()
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        # Targets imported in a subfolder (GoogleTest) are not visible here:
        # their name is enough.
        if(TARGET "${link}")
          list(APPEND queue ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(tavimor_pch_core <QString> <QStringList> <QByteArray> <QVariant> <QObject>
    <QDateTime> <QList> <QHash> <QSet> <QFile> <QDir> <QTimer> <QPointer>
    <QRegularExpression> <vector> <memory> <functional> <algorithm> <optional>
    <map> <utility>)
set(tavimor_pch_widgets ${tavimor_pch_core} <QWidget> <QApplication> <QAction>
    <QPushButton> <QLineEdit> <QLabel> <QTableView> <QTreeWidget> <QHeaderView>
    <QTabWidget> <QComboBox> <QCheckBox> <QPlainTextEdit> <QMenu> <QBoxLayout>)
set(tavimor_pch_gtest ${tavimor_pch_widgets} <gtest/gtest.h>)

# The target whose precompiled header the targets of one kind reuse: built
# once, with that kind's flags and nothing of the project.
function(tavimor_pch_donor out kind test widgets gtest)
  set(donor tavimor_pch_${kind})
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header of ${kind} targets.\n")
    add_library(${donor} STATIC ${source})
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    set(headers ${tavimor_pch_core})
    target_link_libraries(${donor} PRIVATE Qt6::Core)
    if(widgets)
      set(headers ${tavimor_pch_widgets})
      target_link_libraries(${donor} PRIVATE Qt6::Widgets)
    endif()
    if(gtest)
      set(headers ${tavimor_pch_gtest})
      target_link_libraries(${donor} PRIVATE GTest::gtest)
    endif()
    if(test)
      target_compile_options(${donor} PRIVATE ${TAVIMOR_TEST_OPTIMISATION})
    else()
      target_compile_options(${donor} PRIVATE ${TAVIMOR_PROGRAM_OPTIMISATION})
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

function(tavimor_share_precompiled_header target test)
  tavimor_link_closure(closure ${target})
  if(NOT "Qt6::Core" IN_LIST closure)
    return()
  endif()
  # A target that hides its symbols compiles unlike the others; clang refuses
  # a precompiled header made with another visibility.
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  if(visibility)
    return()
  endif()
  set(widgets OFF)
  set(gtest OFF)
  set(kind core)
  if("Qt6::Widgets" IN_LIST closure)
    set(widgets ON)
    set(kind widgets)
  endif()
  if(widgets AND "GTest::gtest" IN_LIST closure)
    set(gtest ON)
    set(kind gtest)
  endif()
  # Tests and program compiled alike (tools/test.sh) share one header.
  if(test AND NOT "${TAVIMOR_TEST_OPTIMISATION}" STREQUAL "${TAVIMOR_PROGRAM_OPTIMISATION}")
    set(kind ${kind}_tests)
  else()
    set(test OFF)
  endif()
  tavimor_pch_donor(donor ${kind} ${test} ${widgets} ${gtest})
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
endfunction()

# Whether moc has anything to do for a target: a source, or the header of
# the same name beside it (the files AUTOMOC reads), declares a meta-object.
# A target without one builds no moc step and no file of moc output.
function(tavimor_needs_moc out target dir)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(stem ${path} NAME_WLE)
    get_filename_component(folder ${path} DIRECTORY)
    foreach(file IN ITEMS ${path} ${folder}/${stem}.h)
      if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} found REGEX "Q_(OBJECT|GADGET|NAMESPACE|PLUGIN_METADATA)" LIMIT_COUNT 1)
        if(found)
          set(${out} ON PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# moc follows every #include it finds, for every header it is run on: down
# through Qt into the standard library, about two seconds of CPU a header, of
# which the standard library's headers take two thirds. They tell it nothing
# (every header's output is the same without them), so moc runs through a
# wrapper that drops the compiler's own include folders from its command.
function(tavimor_lean_moc out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TAVIMOR_LEAN_MOC OR NOT TARGET Qt6::moc OR NOT CMAKE_HOST_UNIX)
    return()
  endif()
  get_target_property(moc Qt6::moc LOCATION)
  set(patterns)
  foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND patterns "\"-I${folder}\"")
  endforeach()
  if(NOT moc OR NOT patterns)
    return()
  endif()
  list(JOIN patterns "|" patterns)
  set(wrapper ${CMAKE_BINARY_DIR}/tavimor-moc)
  file(CONFIGURE OUTPUT ${wrapper}.in @ONLY CONTENT [[#!/bin/sh
# moc without the compiler's own include folders (cmake/BuildSpeed.cmake).
for argument in "$@"; do
  shift
  case "$argument" in
    @patterns@) ;;
    *) set -- "$@" "$argument" ;;
  esac
done
exec "@moc@" "$@"
]])
  file(COPY_FILE ${wrapper}.in ${wrapper} ONLY_IF_DIFFERENT)
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set(${out} ${wrapper} PARENT_SCOPE)
endfunction()

# tavimor_build_speed(): call once, after every folder has been added.
function(tavimor_build_speed)
  tavimor_lean_moc(tavimor_moc)
  tavimor_targets_below(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    set(test OFF)
    # A benchmark that times code of its own against the libraries' (a bare
    # baseline) compiles like the libraries, so that both sides are equal.
    get_target_property(like_program ${target} TAVIMOR_COMPILE_LIKE_PROGRAM)
    if(folder MATCHES "^(tests|bench)(/|$)" AND NOT like_program)
      set(test ON)
      target_compile_options(${target} PRIVATE ${TAVIMOR_TEST_OPTIMISATION})
    else()
      target_compile_options(${target} PRIVATE ${TAVIMOR_PROGRAM_OPTIMISATION})
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      tavimor_needs_moc(moc ${target} ${dir})
      if(NOT moc)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF)
      elseif(tavimor_moc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${tavimor_moc})
      endif()
    endif()
    if(target IN_LIST tavimor_file_private_targets)
      string(CONCAT before "#define TAVIMOR_FILE_NAME_(name, file) name##_##file\n"
                    "#define TAVIMOR_FILE_NAME(name, file) TAVIMOR_FILE_NAME_(name, file)\n")
      set(after "#undef TAVIMOR_FILE_NAME\n#undef TAVIMOR_FILE_NAME_\n")
      foreach(name IN LISTS tavimor_file_private_names)
        string(APPEND before "#define ${name} TAVIMOR_FILE_NAME(${name}, TAVIMOR_UNITY_FILE)\n")
        string(APPEND after "#undef ${name}\n")
      endforeach()
      set_target_properties(${target} PROPERTIES UNITY_BUILD_UNIQUE_ID TAVIMOR_UNITY_FILE
        UNITY_BUILD_CODE_BEFORE_INCLUDE "${before}" UNITY_BUILD_CODE_AFTER_INCLUDE "${after}")
    endif()
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${dir})
      file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${absolute})
      if(path IN_LIST tavimor_unbatched_sources)
        set_source_files_properties(${absolute} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
    # A target with headers of its own to precompile keeps them.
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(TAVIMOR_PRECOMPILED_HEADERS AND NOT own)
      tavimor_share_precompiled_header(${target} ${test})
    endif()
  endforeach()
endfunction()
