# The shared library `app` (output ${ZELVO_DATA_DIR}/libapp.so), loaded at run time by the host
# program through its one C entry `zelvo_app_main` (common/app_entry.cpp). It holds the entry and
# the screens: the C++ of common/components/ and pages/, and every QML file under qml/, pages/
# and common/components/ in the module ZelvoApp. New files are picked up without editing this.

set(ZELVO_APP_VERSION "1.0.1" CACHE STRING "Version of the program shown to users and sent to servers")
set(ZELVO_APP_BUILD_NUMBER "14" CACHE STRING "Build number of the program")
# The analytics sender is off unless both are set (here or in the environment at run time).
set(ZELVO_GA_MEASUREMENT_ID "" CACHE STRING "GA4 measurement id of the launch event (empty: no analytics)")
set(ZELVO_GA_API_SECRET "" CACHE STRING "GA4 Measurement Protocol API secret (empty: no analytics)")

# `app`'s side of the host contract, and the build's version for the application context.
target_include_directories(zelvo_core PUBLIC ${CMAKE_SOURCE_DIR}/host/include)
target_compile_definitions(zelvo_core PRIVATE
  ZELVO_APP_VERSION="${ZELVO_APP_VERSION}" ZELVO_APP_BUILD_NUMBER="${ZELVO_APP_BUILD_NUMBER}")
if(ZELVO_GA_MEASUREMENT_ID AND ZELVO_GA_API_SECRET)
  target_compile_definitions(zelvo_core PRIVATE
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

file(GLOB_RECURSE app_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/common/app_entry*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/common/app_entry*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/common/components/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/common/components/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.h)
file(GLOB_RECURSE app_qml RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml
  ${CMAKE_CURRENT_SOURCE_DIR}/pages/*.qml
  ${CMAKE_CURRENT_SOURCE_DIR}/common/components/*.qml)
list(SORT app_qml)

qt_add_library(app SHARED ${app_sources})
qt_add_qml_module(app
  URI ZelvoApp
  VERSION 1.0
  NO_PLUGIN                # the types register when libapp.so is loaded
  RESOURCE_PREFIX /qt/qml  # the entry adds qrc:/qt/qml to the import path (Qt 6.4 does not)
  QML_FILES ${app_qml})
set_target_properties(app PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${ZELVO_DATA_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${ZELVO_DATA_DIR})
# Symbols stay visible (no hidden preset): the stack trace of the start-up error screen names the
# functions of this library only through its dynamic symbol table.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# A symbol left unresolved would only show when the host loads the library: fail the link instead.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT APPLE)
  target_link_options(app PRIVATE -Wl,--no-undefined)
endif()
target_link_libraries(app PRIVATE zelvo_core zelvo_fluent
  Qt6::Gui Qt6::Widgets Qt6::Qml Qt6::Quick Qt6::QuickControls2 QCoro6::Core QCoro6::Network QCoro6::Qml)
