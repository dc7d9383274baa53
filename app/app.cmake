# The shared library `app` (output ${ZELVO_DATA_DIR}/libapp.so), loaded at run time by the host
# program through its one C entry `zelvo_app_main` (entry/app_entry.cpp), and the static library
# `zelvo_pages` it links: the screens (C++ and QML of pages/) in the QML module ZelvoApp, which page
# tests link too.

set(ZELVO_APP_VERSION "1.0.1" CACHE STRING "Version of the program shown to users and sent to servers")
set(ZELVO_APP_BUILD_NUMBER "14" CACHE STRING "Build number of the program")
# The analytics sender is off unless both are set (here or in the environment at run time).
set(ZELVO_GA_MEASUREMENT_ID "" CACHE STRING "GA4 measurement id of the launch event (empty: no analytics)")
set(ZELVO_GA_API_SECRET "" CACHE STRING "GA4 Measurement Protocol API secret (empty: no analytics)")

# `app`'s side of the host contract, and the build's version for the application context.
target_include_directories(zelvo_common PUBLIC ${CMAKE_SOURCE_DIR}/host/include)
target_compile_definitions(zelvo_common PRIVATE
  ZELVO_APP_VERSION="${ZELVO_APP_VERSION}" ZELVO_APP_BUILD_NUMBER="${ZELVO_APP_BUILD_NUMBER}")
if(ZELVO_GA_MEASUREMENT_ID AND ZELVO_GA_API_SECRET)
  target_compile_definitions(zelvo_common PRIVATE
    ZELVO_GA_MEASUREMENT_ID="${ZELVO_GA_MEASUREMENT_ID}" ZELVO_GA_API_SECRET="${ZELVO_GA_API_SECRET}")
endif()

# The Trakt login is off unless the registered application's id and secret are set (here or in the
# environment at run time); never commit them. The addresses are settable for tests.
set(ZELVO_TRAKT_CLIENT_ID "" CACHE STRING "Trakt client id (empty: no Trakt login)")
set(ZELVO_TRAKT_CLIENT_SECRET "" CACHE STRING "Trakt client secret (empty: no Trakt login)")
set(ZELVO_TRAKT_API_URL "https://api.trakt.tv" CACHE STRING "Base address of the Trakt API")
set(ZELVO_TRAKT_SITE_URL "https://trakt.tv" CACHE STRING "Address of the Trakt web site")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/common/trakt/trakt_options.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "ZELVO_TRAKT_CLIENT_ID=\"${ZELVO_TRAKT_CLIENT_ID}\"" "ZELVO_TRAKT_CLIENT_SECRET=\"${ZELVO_TRAKT_CLIENT_SECRET}\""
  "ZELVO_TRAKT_API_URL=\"${ZELVO_TRAKT_API_URL}\"" "ZELVO_TRAKT_SITE_URL=\"${ZELVO_TRAKT_SITE_URL}\"")

# ---- zelvo_pages: the screens as a static library with the QML module ZelvoApp
# Every C++ and QML file under pages/: the screens (pages/<feature>/), their shared controls
# (pages/components/), the root screen and page frame (pages/root/) and the shell's QML registration
# of the core's objects (pages/shell_qml.h). New files
# are picked up without editing this. C++ types join the module by their QML_ELEMENT /
# QML_NAMED_ELEMENT macros; QML files by their file name. The module is a static plugin: every target
# that links zelvo_pages compiles pages/pages_import.cpp (INTERFACE source), so `import ZelvoApp`
# works in `app` and in tests alike without further set-up. Engines need the import path
# "qrc:/qt/qml" (Qt 6.4 does not add it).
file(GLOB_RECURSE pages_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.h)
# The static plugin's import is the library's interface, compiled by its users (below).
list(REMOVE_ITEM pages_sources ${CMAKE_CURRENT_SOURCE_DIR}/pages/pages_import.cpp)

# The settings screen's typed face of the settings records (settings_values.h: SettingsValues and
# one face per sub-record shown as a section), generated from the records' field lists and the list
# of the fields the screen may write. The generator stops the build on a field it cannot show that
# is not hidden on purpose; its output goes to the build tree only.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(settings_values_gen ${CMAKE_CURRENT_BINARY_DIR}/settings_gen)
set(settings_values_outputs ${settings_values_gen}/settings_values.h ${settings_values_gen}/settings_values.cpp)
set(settings_values_lists
  ${CMAKE_CURRENT_SOURCE_DIR}/models/local/app_config.h
  ${CMAKE_CURRENT_SOURCE_DIR}/models/local/danmu_config.h
  ${CMAKE_CURRENT_SOURCE_DIR}/models/local/subtitle_style.h
  ${CMAKE_CURRENT_SOURCE_DIR}/common/global/app_config_cubit.h)
add_custom_command(
  OUTPUT ${settings_values_outputs}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/pages/settings/gen_settings_values.py
          --record AppConfig=${CMAKE_CURRENT_SOURCE_DIR}/models/local/app_config.h:ZELVO_APP_CONFIG_FIELDS
          --record DanmuConfig=${CMAKE_CURRENT_SOURCE_DIR}/models/local/danmu_config.h:ZELVO_DANMU_CONFIG_FIELDS
          --record SubtitleStyle=${CMAKE_CURRENT_SOURCE_DIR}/models/local/subtitle_style.h:ZELVO_SUBTITLE_STYLE_FIELDS
          --ranges AppConfig=${CMAKE_CURRENT_SOURCE_DIR}/models/local/app_config.h:ZELVO_APP_CONFIG_RANGES
          --ranges DanmuConfig=${CMAKE_CURRENT_SOURCE_DIR}/models/local/danmu_config.h:ZELVO_DANMU_CONFIG_RANGES
          --ranges SubtitleStyle=${CMAKE_CURRENT_SOURCE_DIR}/models/local/subtitle_style.h:ZELVO_SUBTITLE_STYLE_RANGES
          --writable ${CMAKE_CURRENT_SOURCE_DIR}/common/global/app_config_cubit.h:ZELVO_APP_CONFIG_UPDATE_FIELDS
          --out ${settings_values_gen}
  # The generator leaves unchanged files alone; touch them so the rule does not run every build.
  COMMAND ${CMAKE_COMMAND} -E touch_nocreate ${settings_values_outputs}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages/settings/gen_settings_values.py ${PROJECT_SOURCE_DIR}/cmake/gen_output.py ${settings_values_lists}
  COMMENT "Generating the settings screen's face of the settings records"
  VERBATIM)
list(APPEND pages_sources ${settings_values_outputs})
file(GLOB_RECURSE pages_qml RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.qml)
list(SORT pages_qml)
file(GLOB_RECURSE pages_pictures RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/components/assets/*.png ${CMAKE_CURRENT_SOURCE_DIR}/pages/components/assets/*.svg)

qt_add_library(zelvo_pages STATIC ${pages_sources})
qt_add_qml_module(zelvo_pages
  URI ZelvoApp
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  PLUGIN_TARGET zelvo_pagesplugin
  CLASS_NAME ZelvoAppPlugin
  QML_FILES ${pages_qml}
  RESOURCES ${pages_pictures}
  DEPENDENCIES QtQuick)
zelvo_lint_qml_module(zelvo_pages IMPORTS zelvo_fluent zelvo_videostage)
zelvo_unity_build(zelvo_pages)   # the screens' C++ and the compiled QML, in batches
target_include_directories(zelvo_pages PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The pictures of the external link buttons, drawn at build time beside the blocks' QML
# (pages/components/assets/imdb.png, tmdb.png, tvdbDark.png, tvdbLight.png, trakt.png) and the
# detail pages' mpv button (mpv.png).
set(link_picture_dir ${CMAKE_CURRENT_BINARY_DIR}/link_pictures)
qt_add_executable(zelvo_make_link_pictures ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_link_pictures.cpp)
target_link_libraries(zelvo_make_link_pictures PRIVATE Qt6::Gui)
set_target_properties(zelvo_make_link_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tools)
set(link_pictures)
foreach(name imdb tmdb tvdbDark tvdbLight trakt traktSync mpv)
  list(APPEND link_pictures ${link_picture_dir}/${name}.png)
endforeach()
add_custom_command(
  OUTPUT ${link_pictures}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:zelvo_make_link_pictures> ${link_picture_dir}
  DEPENDS zelvo_make_link_pictures
  COMMENT "Drawing the pictures of the external link buttons"
  VERBATIM)
set_source_files_properties(${link_pictures} PROPERTIES GENERATED TRUE)
qt_add_resources(zelvo_pages zelvo_link_pictures
  PREFIX /qt/qml/ZelvoApp/pages/components/assets
  BASE ${link_picture_dir}
  FILES ${link_pictures})
# The generated type registration includes each header by its bare file name: every folder holding a
# registered header is on the include path (so header names must be unique across the screens).
set(pages_header_dirs)
foreach(file IN LISTS pages_sources)
  if(file MATCHES "\\.h$")
    get_filename_component(dir ${file} DIRECTORY)
    list(APPEND pages_header_dirs ${dir})
  endif()
endforeach()
list(REMOVE_DUPLICATES pages_header_dirs)
target_include_directories(zelvo_pages PRIVATE ${pages_header_dirs})
target_include_directories(zelvo_pages PUBLIC ${settings_values_gen})
target_link_libraries(zelvo_pages PUBLIC zelvo_common zelvo_fluent zelvo_videostage zelvo_mpv zelvo_playback zelvo_sleepblock
  Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 QCoro6::Core QCoro6::Qml)
target_sources(zelvo_pages INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/pages/pages_import.cpp)
target_link_libraries(zelvo_pages INTERFACE zelvo_pagesplugin)

# The maker's contact rows of the settings screen's "About" section; a row whose value is empty is
# left out.
set(ZELVO_CONTACT_EMAIL "" CACHE STRING "Contact e-mail address shown in the settings' about section")
set(ZELVO_TELEGRAM_CHANNEL "" CACHE STRING "Telegram channel handle shown in the settings' about section")
set(ZELVO_TELEGRAM_URL "" CACHE STRING "Web address of the Telegram channel opened from the about section")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/pages/settings/settings_page_state.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "ZELVO_CONTACT_EMAIL=\"${ZELVO_CONTACT_EMAIL}\"" "ZELVO_TELEGRAM_CHANNEL=\"${ZELVO_TELEGRAM_CHANNEL}\""
  "ZELVO_TELEGRAM_URL=\"${ZELVO_TELEGRAM_URL}\"")

# ---- app: the shared library the host loads
file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/entry/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/entry/*.h)
qt_add_library(app SHARED ${app_sources})
set_target_properties(app PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${ZELVO_DATA_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${ZELVO_DATA_DIR})
# Symbols stay visible (no hidden preset): the stack trace of the start-up error screen names the
# functions of this library only through its dynamic symbol table.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# A symbol left unresolved would only show when the host loads the library: fail the link instead.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE)
  target_link_options(app PRIVATE -Wl,--no-undefined)
  # Calls and function addresses of the library's own code bind to it when it is linked, so that
  # loading it applies about half as many symbol relocations (its symbols stay exported; only the
  # host's entry is looked up from outside).
  target_link_options(app PRIVATE -Wl,-Bsymbolic-functions)
  # Data only the library refers to is local to it (see the map), which binds about 4,600 more
  # relocations when it is linked. Data the tests' executables share with the library (the
  # singletons' instances) stays exported: -Bsymbolic would bind it too and split it in two.
  # A version script is for ELF objects only: a Windows DLL exports what it declares anyway.
  if(NOT WIN32)
    target_link_options(app PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/app_local_data.map)
    set_property(TARGET app APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app_local_data.map)
  endif()
endif()
# Items a frame before the root screen's draws outside the window (entry/app_entry_ui.cpp): a plain
# resource, not a file of the module, so that compiling it waits for nothing of the module.
qt_add_resources(app zelvo_renderer_warm_up PREFIX /zelvo/startup BASE ${CMAKE_CURRENT_SOURCE_DIR}/entry
  FILES ${CMAKE_CURRENT_SOURCE_DIR}/entry/app_entry_warmup.qml)
target_link_libraries(app PRIVATE zelvo_pages zelvo_common zelvo_fluent
  Qt6::Gui Qt6::Widgets Qt6::Qml Qt6::Quick Qt6::QuickControls2 QCoro6::Core QCoro6::Network QCoro6::Qml)
