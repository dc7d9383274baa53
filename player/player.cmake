# The program ZelvoPlayer and its QML module `ZelvoPlayer` (qml/), with the resources under res/.
# Output: ${ZELVO_DATA_DIR}/player/ZelvoPlayer, which `app` starts from data/player beside the host.
qt_add_executable(ZelvoPlayer ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp)
set_target_properties(ZelvoPlayer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELVO_DATA_DIR}/player)

# Every QML file and resource below qml/ and res/ belongs to the module: adding one needs no edit here.
file(GLOB_RECURSE player_qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/qml/*.js)
file(GLOB_RECURSE player_resource_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/res/*)
list(FILTER player_resource_files EXCLUDE REGEX "(^|/)\\.")
qt_add_qml_module(ZelvoPlayer
  URI ZelvoPlayer
  VERSION 1.0
  RESOURCE_PREFIX /qt/qml
  QML_FILES ${player_qml_files}
  RESOURCES ${player_resource_files})

target_link_libraries(ZelvoPlayer PRIVATE
  zelvo_player_core zelvo_mpv zelvo_fluent
  Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::OpenGL Qt6::Network
  Qt6::WebEngineCore Qt6::WebEngineQuick Qt6::WebChannel)

# Translation catalogues ZelvoPlayer_<locale>.ts, read as ":/translations/ZelvoPlayer_<tag>.qm".
file(GLOB player_ts_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/ZelvoPlayer_*.ts)
if(player_ts_files)
  qt_add_translations(ZelvoPlayer TS_FILES ${player_ts_files} RESOURCE_PREFIX /translations)
endif()
