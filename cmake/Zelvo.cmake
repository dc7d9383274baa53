# Helpers shared by every CMakeLists of the project.

# zelvo_glob_library(<name> DIRS <dir>... [EXCLUDE <regex>...] [EXTRA <file>...] [LIBS <lib>...])
# A static library made of every .cpp below the given folders. New source files are picked up on
# the next build without editing any list; a library whose folders hold no source yet still exists
# (built from a generated empty unit), so targets can link it before its code lands.
function(zelvo_glob_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;EXTRA;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${rx}")
  endforeach()
  list(APPEND sources ${ARG_EXTRA})
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# zelvo_add_test(<name> SOURCES <file>... [LIBS <lib>...] [ENV <VAR=value>...] [GL] [TIMEOUT <s>]
#                [LABELS <label>...] [QUICK_TEST_DIR <dir>])
# A QtTest executable run by CTest. Tests run headless on the offscreen platform; GL tests use the
# X display that .ci/run provides through xvfb-run. Each test gets its own HOME and XDG folders so
# that tests running in parallel never share stored state.
function(zelvo_add_test name)
  cmake_parse_arguments(ARG "GL" "TIMEOUT;QUICK_TEST_DIR" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  qt_add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    ZELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZELVO_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(ARG_QUICK_TEST_DIR)
    target_link_libraries(${name} PRIVATE Qt6::QuickTest)
    target_compile_definitions(${name} PRIVATE QUICK_TEST_SOURCE_DIR="${ARG_QUICK_TEST_DIR}")
  endif()
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-test.sh ${home} $<TARGET_FILE:${name}>)
  set(env
    "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config" "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CACHE_HOME=${home}/.cache" "XDG_RUNTIME_DIR=${home}/run"
    "LC_ALL=C.UTF-8" "QTWEBENGINE_DISABLE_SANDBOX=1" "QT_LOGGING_RULES=qt.qpa.*=false")
  if(ARG_GL)
    list(APPEND env "QT_QPA_PLATFORM=xcb")
    list(APPEND ARG_LABELS gl)
  else()
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND env ${ARG_ENV})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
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

# zelvo_add_page_test(<name> SOURCES <file>... [LIBS <lib>...] [TIMEOUT <s>])
# A page test: a QtTest executable with the page harness (tests/pagetest/page_harness.h), which
# brings the screens library zelvo_pages, the core library and the fake server. It runs on the X
# display (real window, OpenGL for the screens' effects) with a small llvmpipe thread pool, and
# its screenshots go to <build>/screenshots/<name>/.
function(zelvo_add_page_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  zelvo_add_test(${name} SOURCES ${ARG_SOURCES} LIBS zelvo_pagetest ${ARG_LIBS} GL TIMEOUT ${ARG_TIMEOUT}
    LABELS pages
    ENV "ZELVO_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots/${name}" "LP_NUM_THREADS=2")
endfunction()
