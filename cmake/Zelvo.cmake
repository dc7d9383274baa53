# Helpers shared by every CMakeLists of the project.

# Precompiled headers (cmake/zelvo_pch.h) for the libraries of many units: opt-in (-DZELVO_PCH=ON).
# They cut a unit of zelvo_models by about a fifth of its processor time. Leave them off with a
# ccache launcher: ccache does not cache units built on a precompiled header unless told to.
option(ZELVO_PCH "Precompiled headers for the libraries of many units" OFF)

# Unity builds: the libraries of many units, and the C++ that qmlcachegen makes of every QML file of a
# module, compile as batches of ZELVO_UNITY_BATCH_SIZE units each, so the Qt and QML headers they
# share are parsed once per batch instead of once per unit. The batch stays moderate: a changed file
# recompiles its whole batch. File-local helpers (anonymous namespaces, static functions) must have
# names unique within their library. Off: every unit compiles on its own, as before.
option(ZELVO_UNITY_BUILD "Unity builds for the libraries of many units and their compiled QML" ON)
set(ZELVO_UNITY_BATCH_SIZE 8 CACHE STRING "Units per batch of a unity build")

# zelvo_unity_build(<target>...) turns the unity build on for the given targets (if ZELVO_UNITY_BUILD).
function(zelvo_unity_build)
  if(ZELVO_UNITY_BUILD)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZELVO_UNITY_BATCH_SIZE})
    # GCC takes every unit of a batch for a header and then warns about each coroutine frame or type
    # that holds a type of a file-local namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endforeach()
    endif()
  endif()
endfunction()

# What qmllint fails the build on: a name not found in scope (an id of the file read from inside a
# delegate needs `pragma ComponentBehavior: Bound`, a delegate's model data a required property), a
# binding to a property the type lacks or a member the type lacks (qmllint 6.4 counts both as type
# faults), a bad signal handler, an unset required property, a broken alias or import. Where 6.4's
# type check takes sound code for a fault (a list's `indexOf`, a url's `toString`, `Qt.callLater`,
# members of `var` and map values) the line says `// qmllint disable type`. Assigning an id under a
# deferred property is only reported.
set(ZELVO_QMLLINT_LEVELS
    --unqualified warning --property warning --signal warning --required warning --alias warning
    --import warning --with warning --inheritance-cycle warning --deprecated warning
    --type warning --deferred-property-id info --unused-imports disable --multiline-strings disable
    CACHE INTERNAL "qmllint's levels of the project's QML")

# qmllint 6.4 knows no type "qlonglong" nor "qulonglong", the types a qint64 or quint64 property
# reaches QML with: each use of one draws "Type "qlonglong" ... not found" and nothing about it is
# checked. The check reads a copy of Qt's built-in types that adds both as numbers (as "float"
# is), from a folder given before Qt's own. Sets <out_var> to that folder.
function(zelvo_qmllint_builtins out_var)
  set(dir ${CMAKE_BINARY_DIR}/qmllint-builtins)
  set(qt_builtins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}/builtins.qmltypes)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qt_builtins})
  file(READ ${qt_builtins} text)
  foreach(name IN ITEMS qlonglong qulonglong)
    if(NOT text MATCHES "name: \"${name}\"")
      string(FIND "${text}" "}" last REVERSE)
      string(SUBSTRING "${text}" 0 ${last} text)
      string(APPEND text "\n    Component {\n        name: \"${name}\"\n        extension: \"Number\"\n"
                         "        accessSemantics: \"value\"\n    }\n}\n")
    endif()
  endforeach()
  file(WRITE ${dir}/builtins.qmltypes.new "${text}")
  file(COPY_FILE ${dir}/builtins.qmltypes.new ${dir}/builtins.qmltypes ONLY_IF_DIFFERENT)
  set(${out_var} ${dir} PARENT_SCOPE)
endfunction()

# zelvo_lint_qml_module(<target> [IMPORTS <module target>...] [IMPORT_DIRS <folder>...]
#                       [QT_IMPORT_FAULTS <file name>...])
# qmllint over every QML file of the QML module <target>, as a step of the default build, at the
# levels above: one warning fails the build. It runs again only when a QML file of the module or of
# the modules it imports (IMPORTS), or the type description of one of them, changes, and it waits
# for nothing but those type descriptions, so it runs beside the compiling. IMPORT_DIRS are further
# folders of modules, searched first (modules that exist only for the check). QT_IMPORT_FAULTS names
# files importing a Qt module whose own type description draws a warning (QtWebChannel of Qt 6.4:
# "Meta object revision and export version differ"), which no line of ours can silence: they are
# checked apart, with faults of an import only reported.
function(zelvo_lint_qml_module target)
  cmake_parse_arguments(ARG "" "" "IMPORTS;IMPORT_DIRS;QT_IMPORT_FAULTS" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_qmllint.stamp)
  set(inputs)
  foreach(module IN ITEMS ${target} ${ARG_IMPORTS})
    list(APPEND inputs "$<TARGET_PROPERTY:${module},QT_QML_LINT_FILES>"
                       "$<TARGET_PROPERTY:${module},QT_QML_MODULE_PLUGIN_TYPES_FILE>")
  endforeach()
  set(files "$<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>")
  set(apart_check)
  if(ARG_QT_IMPORT_FAULTS)
    list(JOIN ARG_QT_IMPORT_FAULTS "|" names)
    set(apart "$<FILTER:${files},INCLUDE,/(${names})$>")
    set(files "$<FILTER:${files},EXCLUDE,/(${names})$>")
    set(apart_levels ${ZELVO_QMLLINT_LEVELS})
    list(FIND apart_levels --import at)
    math(EXPR at "${at} + 1")
    list(REMOVE_AT apart_levels ${at})
    list(INSERT apart_levels ${at} info)
  endif()
  set(qrcs "$<TARGET_PROPERTY:${target},_qt_generated_qrc_files>")
  get_target_property(type ${target} TYPE)
  set(own_imports)
  foreach(dir IN LISTS ARG_IMPORT_DIRS)
    list(APPEND own_imports -I ${dir})
  endforeach()
  if(type STREQUAL "EXECUTABLE")
    # A program's own module lies below its build folder, not below the shared QML output folder.
    list(APPEND own_imports -I ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  zelvo_qmllint_builtins(builtins)
  set(lint $<TARGET_FILE:Qt6::qmllint> --bare -I ${builtins} ${own_imports} -I ${QT_QML_OUTPUT_DIRECTORY}
           -I ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}
           "$<$<BOOL:${qrcs}>:--resource$<SEMICOLON>$<JOIN:${qrcs},$<SEMICOLON>--resource$<SEMICOLON>>>")
  if(ARG_QT_IMPORT_FAULTS)
    set(apart_check COMMAND ${lint} ${apart_levels} ${apart})
  endif()
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${lint} ${ZELVO_QMLLINT_LEVELS} ${files}
    ${apart_check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${inputs} ${builtins}/builtins.qmltypes Qt6::qmllint
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    COMMENT "Checking the QML of ${target} with qmllint"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  add_custom_target(${target}_lint ALL DEPENDS ${stamp})
  foreach(module IN ITEMS ${target} ${ARG_IMPORTS})
    add_dependencies(${target}_lint ${module}_qmltyperegistration)
  endforeach()
endfunction()

# Linking with gold (part of binutils, so always beside g++): a test program that links the
# player's or `app`'s static libraries takes a fifth of the processor time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" ZELVO_HAS_GOLD)
option(ZELVO_GOLD_LINKER "Link with gold where the toolchain has it" ON)
if(ZELVO_GOLD_LINKER AND ZELVO_HAS_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# zelvo_glob_library(<name> DIRS <dir>... [EXTRA <generated file>...] [LIBS <lib>...])
# A static library made of every .cpp below the given folders: a file belongs to the library whose
# folder holds it, and no list moves files between libraries (EXTRA adds files generated in the
# build tree). New source files are picked up on
# the next build without editing any list; a library whose folders hold no source yet still exists
# (built from a generated empty unit), so targets can link it before its code lands. A library of
# four units or more is a unity build (ZELVO_UNITY_BUILD).
function(zelvo_glob_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;EXTRA;LIBS" ${ARGN})
  if(ARG_EXCLUDE OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zelvo_glob_library(${name}): a file of another library belongs in that "
                        "library's folder (no EXCLUDE)")
  endif()
  foreach(file IN LISTS ARG_EXTRA)
    string(FIND "${file}" "${CMAKE_BINARY_DIR}/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "zelvo_glob_library(${name}): EXTRA is for files generated in the build "
                          "tree; ${file} belongs in the folder of the library that builds it")
    endif()
  endforeach()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  list(APPEND sources ${ARG_EXTRA})
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set(units ${sources})
  list(FILTER units INCLUDE REGEX "\\.cpp$")
  list(LENGTH units unit_count)
  if(ZELVO_PCH AND unit_count GREATER_EQUAL 8)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/zelvo_pch.h)
  endif()
  if(unit_count GREATER_EQUAL 4)
    zelvo_unity_build(${name})
  endif()
endfunction()

# Software OpenGL (Mesa llvmpipe) starts a thread per core in every GL test; GL tests draw with this
# many instead, and count as that many processors below.
set(ZELVO_TEST_GL_THREADS 2 CACHE STRING "llvmpipe threads of each OpenGL test (LP_NUM_THREADS)")

# zelvo_add_test(<name> SOURCES <file>... [LIBS <lib>...] [ENV <VAR=value>...] [GL] [TIMEOUT <s>]
#                [LABELS <label>...] [QUICK_TEST_DIR <dir>] [PROCESSORS <n>] [RESOURCE_LOCK <name>...]
#                [STANDALONE] [OWN_DISPLAY] [DESKTOP plain|composited|both]
#                [DESKTOPS <window manager>:<compositor>...] [NO_TRAY])
# A QtTest test run by CTest. Tests run headless on the offscreen platform; GL tests use the
# X display that .ci/run provides through xvfb-run. A test that reads back what the X server shows
# (a screen grab, not a scene's own rendering) gives OWN_DISPLAY: it is a GL test on an X server of
# its own, where no other test's window can lie over its own. A test of windows, player forms, the
# tray or the accessibility bus gives DESKTOP: its X server of its own is a desktop as users have one
# (window manager, tray host, session and accessibility bus; tests/desktop/), `plain` without a
# compositing manager, `composited` with one, `both` runs it twice: <name> plain and
# <name>_composited; NO_TRAY leaves the tray host out of that desktop. DESKTOPS runs it once on each
# desktop named, one test <name>_<window manager>_<compositor> each: openbox, kwin, mutter,
# metacity, xfwm4, icewm or fluxbox, with picom, xcompmgr, own (the window manager's own compositor)
# or none (see cmake/run-test.sh). Each test gets its own HOME and XDG folders so that tests running
# in parallel never share stored state.
# Heavy tests (libmpv playing, software OpenGL, Qt WebEngine) give PROCESSORS, the cores they keep
# busy (GL tests: ZELVO_TEST_GL_THREADS unless given), so that `ctest --parallel N` runs no more of
# them at once than N cores carry; tests that must not overlap share a RESOURCE_LOCK. TIMEOUT (default
# 120 s) must hold on a cold first run of a loaded 2-core machine.
#
# Test bundles (ZELVO_TEST_BUNDLES, on): the tests of one folder that build alike (the same LIBS and
# the same definitions, include folders and link options added to <name> afterwards) are one
# program, its sources compiled as unity batches, so the Qt headers every test parses are parsed
# once per batch; each test stays a test of its own, run in a process of its own as
# `tests-bin/<name>`, a link to the bundle (test_bundle.h turns QTEST_MAIN into a registration).
# <name> stays a target for what the folder adds after this call (target_compile_definitions,
# target_include_directories, target_link_options, add_dependencies, ENABLE_EXPORTS) and for
# `cmake --build --target <name>`. A test whose source has no QTEST_MAIN or QTEST_GUILESS_MAIN, a
# Qt Quick test, and one given STANDALONE (needed when the folder adds sources or resources to it
# later) is a program of its own. File-local helpers of the tests of one folder need distinct names
# or a UNITY_GROUP each (set_source_files_properties: the bundle then batches its sources by group).
option(ZELVO_TEST_BUNDLES "One program per folder for the tests that build alike" ON)

# The moc of a test's own class. A test source that ends with `#include "<its name>.moc"` declares
# its QObject classes in itself; moc needs nothing of its includes to read them, yet automoc hands
# moc every include folder of the target, and moc then reads the whole include tree (the Qt
# modules, the standard library, app's headers): about 3 s of processor time per test, for the
# same output. Such sources are run through moc here on their own, with the target's definitions
# and the list of QObject classes in cmake/moc_known_classes.h; a test made only of them has no
# automoc step at all. Other sources (and headers with a class for moc) keep automoc.
# Which sources end so is read when CMake configures: after adding or removing that line in an
# existing test, configure again.
function(_zelvo_test_own_moc name)
  set(all_own TRUE)
  set(any_own FALSE)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs ${src} ABSOLUTE)
    get_filename_component(base ${abs} NAME_WE)
    set(own "")
    if(abs MATCHES "\\.cpp$" AND EXISTS ${abs})
      file(STRINGS ${abs} own REGEX "^#include \"${base}\\.moc\"")
    elseif(abs MATCHES "\\.h$" AND EXISTS ${abs})
      # A header without a class for moc needs no automoc either.
      file(STRINGS ${abs} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      if(NOT meta)
        set_source_files_properties(${abs} PROPERTIES SKIP_AUTOMOC ON)
        continue()
      endif()
    endif()
    if(NOT own)
      set(all_own FALSE)
      continue()
    endif()
    set(any_own TRUE)
    set(out ${outdir}/${base}.moc)
    add_custom_command(OUTPUT ${out}
      COMMAND Qt6::moc --include ${PROJECT_SOURCE_DIR}/cmake/moc_known_classes.h
              "-D$<JOIN:$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>,;-D>" ${abs} -o ${out}
      DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/cmake/moc_known_classes.h Qt6::moc
      COMMENT "Generating ${base}.moc"
      COMMAND_EXPAND_LISTS VERBATIM)
    set_source_files_properties(${abs} PROPERTIES SKIP_AUTOMOC ON OBJECT_DEPENDS ${out})
    target_sources(${name} PRIVATE ${out})
  endforeach()
  if(any_own)
    target_include_directories(${name} BEFORE PRIVATE ${outdir})
  endif()
  if(all_own)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  endif()
endfunction()

function(zelvo_add_test name)
  cmake_parse_arguments(ARG "GL;STANDALONE;OWN_DISPLAY;NO_TRAY" "TIMEOUT;QUICK_TEST_DIR;PROCESSORS;DESKTOP"
    "SOURCES;LIBS;ENV;LABELS;RESOURCE_LOCK;DESKTOPS" ${ARGN})
  if(ARG_DESKTOPS AND ARG_DESKTOP)
    message(FATAL_ERROR "${name}: DESKTOP and DESKTOPS exclude each other")
  endif()
  if(NOT ARG_PROCESSORS)
    get_property(ARG_PROCESSORS GLOBAL PROPERTY ZELVO_TEST_PROCESSORS_${name})
  endif()
  if(NOT ARG_RESOURCE_LOCK)
    get_property(ARG_RESOURCE_LOCK GLOBAL PROPERTY ZELVO_TEST_RESOURCE_LOCK_${name})
  endif()

  # The source holding the test's QTEST_*MAIN names its entry in a bundle.
  set(entry)
  if(ZELVO_TEST_BUNDLES AND NOT ARG_STANDALONE AND NOT ARG_QUICK_TEST_DIR)
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(path ${source} ABSOLUTE)
      if(path MATCHES "\\.cpp$")
        file(STRINGS ${path} mains REGEX "^[ \t]*QTEST_(GUILESS_)?MAIN\\(")
        if(mains)
          get_filename_component(entry ${path} NAME_WE)
          break()
        endif()
      endif()
    endforeach()
  endif()

  set(bin ${CMAKE_BINARY_DIR}/tests-bin)
  if(entry)
    # A stand-in target under the test's name; the bundle is made at the end of the folder.
    set(stub ${CMAKE_BINARY_DIR}/zelvo_test_stub.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// Stand-in unit of the targets named after bundled tests.\n")
    endif()
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${stub})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set_property(TARGET ${name} PROPERTY ZELVO_TEST_SOURCES ${ARG_SOURCES})
    set_property(TARGET ${name} PROPERTY ZELVO_TEST_LIBS ${ARG_LIBS})
    set_property(TARGET ${name} PROPERTY ZELVO_TEST_ENTRY ${entry})
    get_property(pending DIRECTORY PROPERTY ZELVO_BUNDLED_TESTS)
    if(NOT pending)
      cmake_language(DEFER CALL _zelvo_make_test_bundles)
    endif()
    set_property(DIRECTORY APPEND PROPERTY ZELVO_BUNDLED_TESTS ${name})
    set(program ${bin}/${name})
  else()
    qt_add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${bin})
    _zelvo_test_own_moc(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    _zelvo_test_compile_flags(${name})
    if(ARG_QUICK_TEST_DIR)
      target_link_libraries(${name} PRIVATE Qt6::QuickTest)
      target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${ARG_QUICK_TEST_DIR}")
    endif()
    set(program $<TARGET_FILE:${name}>)
  endif()

  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  if(NOT ARG_DESKTOPS)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${home} ${program})
  endif()
  set(env
    "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CACHE_HOME=${home}/.cache" "XDG_RUNTIME_DIR=${home}/run"
    "LC_ALL=C.UTF-8" "QTWEBENGINE_DISABLE_SANDBOX=1" "QT_LOGGING_RULES=qt.qpa.*=false")
  if(entry AND NOT entry STREQUAL name)
    list(APPEND env "ZELVO_TEST_ENTRY=${entry}")
  endif()
  if(ARG_DESKTOP OR ARG_DESKTOPS)
    set(ARG_OWN_DISPLAY ON)
    list(APPEND env "ZELVO_DESKTOP_READY=$<TARGET_FILE:zelvo_desktop_ready>")
    list(APPEND ARG_LABELS desktop)
    if(ARG_NO_TRAY)
      list(APPEND env "ZELVO_DESKTOP_TRAY=none")
    endif()
  endif()
  if(ARG_OWN_DISPLAY)
    set(ARG_GL ON)
    list(APPEND env "ZELVO_OWN_DISPLAY=1")
  endif()
  if(ARG_GL)
    list(APPEND env "QT_QPA_PLATFORM=xcb" "LP_NUM_THREADS=${ZELVO_TEST_GL_THREADS}")
    list(APPEND ARG_LABELS gl)
    if(NOT ARG_PROCESSORS)
      set(ARG_PROCESSORS ${ZELVO_TEST_GL_THREADS})
    endif()
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${ARG_ENV})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The desktop kinds this test runs in: one ctest test each.
  set(runs ${name})
  if(ARG_DESKTOP STREQUAL "both")
    add_test(NAME ${name}_composited COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${home}_composited ${program})
    list(APPEND runs ${name}_composited)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "ZELVO_DESKTOP=plain")
    set(run_env_${name}_composited "HOME=${home}_composited" "XDG_CONFIG_HOME=${home}_composited/.config"
      "XDG_DATA_HOME=${home}_composited/.local/share" "XDG_CACHE_HOME=${home}_composited/.cache"
      "XDG_RUNTIME_DIR=${home}_composited/run" "ZELVO_DESKTOP=composited")
    set(run_env_${name} "ZELVO_DESKTOP=plain")
  elseif(ARG_DESKTOPS)
    set(runs)
    foreach(desktop IN LISTS ARG_DESKTOPS)
      if(NOT desktop MATCHES "^(openbox|kwin|mutter|metacity|xfwm4|icewm|fluxbox):(picom|xcompmgr|own|none)$")
        message(FATAL_ERROR "${name}: no test desktop ${desktop}")
      endif()
      set(wm ${CMAKE_MATCH_1})
      set(compositor ${CMAKE_MATCH_2})
      set(run ${name}_${wm}_${compositor})
      add_test(NAME ${run} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${home}_${wm}_${compositor} ${program})
      list(APPEND runs ${run})
      set(kind composited)
      if(compositor STREQUAL "none")
        set(kind plain)
      endif()
      set(run_env_${run} "HOME=${home}_${wm}_${compositor}" "XDG_CONFIG_HOME=${home}_${wm}_${compositor}/.config"
        "XDG_DATA_HOME=${home}_${wm}_${compositor}/.local/share" "XDG_CACHE_HOME=${home}_${wm}_${compositor}/.cache"
        "XDG_RUNTIME_DIR=${home}_${wm}_${compositor}/run" "ZELVO_DESKTOP=${kind}" "ZELVO_DESKTOP_WM=${wm}"
        "ZELVO_DESKTOP_COMPOSITOR=${compositor}")
    endforeach()
  elseif(ARG_DESKTOP)
    set(run_env_${name} "ZELVO_DESKTOP=${ARG_DESKTOP}")
  endif()
  foreach(run IN LISTS runs)
    # Later entries win: a second run's own home and desktop kind replace the first's.
    set_tests_properties(${run} PROPERTIES ENVIRONMENT "${env};${run_env_${run}}" TIMEOUT ${ARG_TIMEOUT})
    if(ARG_PROCESSORS AND ARG_PROCESSORS GREATER 1)
      set_tests_properties(${run} PROPERTIES PROCESSORS ${ARG_PROCESSORS})
    endif()
    if(ARG_RESOURCE_LOCK)
      set_tests_properties(${run} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
  endforeach()
  if(ARG_PROCESSORS AND ARG_PROCESSORS GREATER 1)
    list(APPEND ARG_LABELS heavy)
  endif()
  if(ARG_LABELS)
    set_tests_properties(${runs} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# What every test program's own sources are built with.
function(_zelvo_test_compile_flags target)
  # A test program's own sources are built without optimisation: the libraries under test keep the
  # build type's flags, and optimising a test's code costs about a fifth of its compile time.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
  target_compile_definitions(${target} PRIVATE
    ZELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZELVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# _zelvo_link_closure(<out> <lib>...): the libraries the given ones bring, themselves included.
function(_zelvo_link_closure out)
  set(seen)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib STREQUAL "" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(TARGET ${lib})
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# At the end of a folder: one program per group of its bundled tests that build alike.
function(_zelvo_make_test_bundles)
  get_property(tests DIRECTORY PROPERTY ZELVO_BUNDLED_TESTS)
  # Macros the tests of this folder define to different values.
  set(macros)
  set(conflicting)
  foreach(test IN LISTS tests)
    get_target_property(definitions ${test} COMPILE_DEFINITIONS)
    if(definitions)
      foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "=.*" "" macro "${definition}")
        string(MAKE_C_IDENTIFIER "${macro}" id)
        if(DEFINED value_${id} AND NOT value_${id} STREQUAL definition)
          list(APPEND conflicting ${macro})
        endif()
        set(value_${id} "${definition}")
      endforeach()
    endif()
  endforeach()
  set(keys)
  foreach(test IN LISTS tests)
    get_target_property(sources ${test} SOURCES)
    if(NOT sources STREQUAL "${CMAKE_BINARY_DIR}/zelvo_test_stub.cpp")
      message(FATAL_ERROR "${test}: sources or resources were added to it after zelvo_add_test; give it STANDALONE")
    endif()
    # Tests that build alike share a program: the same additions after zelvo_add_test, the same
    # kind of application object QtTest makes (core, GUI or widgets, from what the libraries bring),
    # and the same libraries of those that change a process by being linked (web engine, `app`, the
    # host's). Other libraries are joined.
    get_target_property(libs ${test} ZELVO_TEST_LIBS)
    if(NOT libs)
      set(libs)
    endif()
    _zelvo_link_closure(reached ${libs})
    set(kind core)
    if("Qt6::Widgets" IN_LIST reached)
      set(kind widgets)
    elseif("Qt6::Gui" IN_LIST reached)
      set(kind gui)
    endif()
    set(key "${kind}")
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^(Qt6::WebEngine.*|Qt6::WebChannel|app|zelvo_host_core|PkgConfig::.*)$")
        string(APPEND key ";${lib}")
      endif()
    endforeach()
    foreach(property COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES ENABLE_EXPORTS)
      get_target_property(value ${test} ${property})
      if(NOT value)
        set(value)
      endif()
      string(APPEND key "|${value}")
    endforeach()
    # Include folders and definitions are joined, but for a name two tests define apart.
    get_target_property(definitions ${test} COMPILE_DEFINITIONS)
    if(definitions)
      foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "=.*" "" macro "${definition}")
        if(macro IN_LIST conflicting)
          string(APPEND key "|${definition}")
        endif()
      endforeach()
    endif()
    string(MD5 key "${key}")
    if(NOT key IN_LIST keys)
      list(APPEND keys ${key})
    endif()
    list(APPEND members_${key} ${test})
  endforeach()

  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}" folder)
  set(index 0)
  foreach(key IN LISTS keys)
    math(EXPR index "${index} + 1")
    set(bundle tests_${folder}_${index})
    set(members ${members_${key}})
    list(GET members 0 first)
    set(sources)
    set(depends)
    foreach(test IN LISTS members)
      get_target_property(own ${test} ZELVO_TEST_SOURCES)
      foreach(source IN LISTS own)
        get_filename_component(path ${source} ABSOLUTE)
        list(APPEND sources ${path})
      endforeach()
      get_target_property(added ${test} MANUALLY_ADDED_DEPENDENCIES)
      if(added)
        list(APPEND depends ${added})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES sources)
    qt_add_executable(${bundle} ${sources})
    set_target_properties(${bundle} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
    _zelvo_test_own_moc(${bundle} ${sources})
    set(libs)
    foreach(test IN LISTS members)
      get_target_property(own ${test} ZELVO_TEST_LIBS)
      if(own)
        list(APPEND libs ${own})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES libs)
    target_link_libraries(${bundle} PRIVATE Qt6::Test zelvo_test_bundle ${libs})
    _zelvo_test_compile_flags(${bundle})
    target_compile_options(${bundle} PRIVATE
      "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/bundle/test_bundle.h")
    foreach(property COMPILE_OPTIONS LINK_OPTIONS LINK_LIBRARIES ENABLE_EXPORTS)
      get_target_property(value ${first} ${property})
      if(value)
        set_property(TARGET ${bundle} APPEND PROPERTY ${property} ${value})
      endif()
    endforeach()
    foreach(test IN LISTS members)
      foreach(property COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
        get_target_property(value ${test} ${property})
        if(value)
          set_property(TARGET ${bundle} APPEND PROPERTY ${property} ${value})
        endif()
      endforeach()
    endforeach()
    if(depends)
      list(REMOVE_DUPLICATES depends)
      add_dependencies(${bundle} ${depends})
    endif()
    zelvo_unity_build(${bundle})
    # Sources given a UNITY_GROUP (a folder whose tests' file-local helpers share names) are batched
    # by it, never with another group's.
    foreach(source IN LISTS sources)
      get_source_file_property(group ${source} UNITY_GROUP)
      if(group)
        set_target_properties(${bundle} PROPERTIES UNITY_BUILD_MODE GROUP)
        break()
      endif()
    endforeach()
    foreach(test IN LISTS members)
      add_dependencies(${test} ${bundle})
      add_custom_command(TARGET ${bundle} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/tests-bin/${test}
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${bundle} ${CMAKE_BINARY_DIR}/tests-bin/${test}
        VERBATIM)
    endforeach()
  endforeach()
endfunction()

function(zelvo_test_load)
  cmake_parse_arguments(ARG "" "PROCESSORS" "RESOURCE_LOCK" ${ARGN})
  foreach(test IN LISTS ARG_UNPARSED_ARGUMENTS)
    set_property(GLOBAL PROPERTY ZELVO_TEST_PROCESSORS_${test} "${ARG_PROCESSORS}")
    set_property(GLOBAL PROPERTY ZELVO_TEST_RESOURCE_LOCK_${test} "${ARG_RESOURCE_LOCK}")
  endforeach()
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(zelvo_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zelvo_add_page_test(<name> SOURCES <file>... [LIBS <lib>...] [TIMEOUT <s>] [OWN_DISPLAY]
#                     [DESKTOP plain|composited|both])
# A page test: a QtTest executable with the page harness (tests/pagetest/page_harness.h), which
# brings the screens library zelvo_pages, the core library and the fake server. It runs on the X
# display (real window, OpenGL for the screens' effects) with a small llvmpipe thread pool, and
# its screenshots go to <build>/screenshots/<name>/. OWN_DISPLAY as for zelvo_add_test (a page that
# follows whether its window is covered needs a display where no other test's window lies over it);
# DESKTOP as well (a page read from the accessibility bus).
function(zelvo_add_page_test name)
  cmake_parse_arguments(ARG "OWN_DISPLAY" "TIMEOUT;DESKTOP" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(own_display)
  if(ARG_OWN_DISPLAY)
    set(own_display OWN_DISPLAY)
  endif()
  if(ARG_DESKTOP)
    list(APPEND own_display DESKTOP ${ARG_DESKTOP})
  endif()
  zelvo_add_test(${name} SOURCES ${ARG_SOURCES} LIBS zelvo_pagetest ${ARG_LIBS} GL TIMEOUT ${ARG_TIMEOUT} ${own_display}
    LABELS pages
    ENV "ZELVO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots/${name}" "LP_NUM_THREADS=2")
endfunction()
