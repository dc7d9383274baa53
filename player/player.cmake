# The program ZelvoPlayer and its QML module `ZelvoPlayer` (qml/), with the resources under res/.
# Output: ${ZELVO_DATA_DIR}/player/ZelvoPlayer, which `app` starts from data/player beside the host.
qt_add_executable(ZelvoPlayer ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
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
zelvo_unity_build(ZelvoPlayer)   # the compiled QML, in batches

# The C++ types the QML imports are registered by hand, each as a module of its own name
# (src/qmlregistration.cpp), which gives qmllint nothing to read. The module ZelvoPlayerFaces
# describes them (qmlfaces/player_qml_faces.h) and a folder per imported name points at it; both
# exist only for the check below and are never loaded by the program.
set(player_faces_dir ${CMAKE_CURRENT_BINARY_DIR}/qmlfaces)
qt_extract_metatypes(zelvo_player_core)
qt_add_library(zelvo_player_qmlfaces STATIC ${CMAKE_CURRENT_SOURCE_DIR}/qmlfaces/player_qml_faces.h)
set_target_properties(zelvo_player_qmlfaces PROPERTIES EXCLUDE_FROM_ALL ON)
target_link_libraries(zelvo_player_qmlfaces PRIVATE zelvo_player_core zelvo_mpv zelvo_videostage Qt6::Qml Qt6::Quick)
qt_add_qml_module(zelvo_player_qmlfaces
  URI ZelvoPlayerFaces
  VERSION 1.0
  NO_PLUGIN
  NO_CACHEGEN
  DEPENDENCIES QtQuick Zelvo.VideoStage
  OUTPUT_DIRECTORY ${player_faces_dir}/ZelvoPlayerFaces)
foreach(uri IN ITEMS MpvPlayer MouseEventFilter WindowController DanmuManager
                     InfoBarHelper SkipIntroOutroManager SkipIntroOutroStateEnum VideoAspectEnum Anime4KEnum)
  file(CONFIGURE OUTPUT ${player_faces_dir}/${uri}/qmldir CONTENT "module ${uri}\nimport ZelvoPlayerFaces\n")
endforeach()
zelvo_lint_qml_module(ZelvoPlayer IMPORTS zelvo_fluent zelvo_videostage zelvo_player_qmlfaces IMPORT_DIRS ${player_faces_dir}
                      QT_IMPORT_FAULTS DanmuView.qml)

target_link_libraries(ZelvoPlayer PRIVATE
  zelvo_player_core zelvo_mpv zelvo_fluent zelvo_videostage
  Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::OpenGL Qt6::Network)

# Qt WebEngine is not linked: its libraries (Chromium's among them) would be loaded, relocated and
# initialised before main(), on the way to the first picture. The danmaku page's QML imports it
# after that picture, and its "local" scheme handler is in ZelvoPlayerWeb beside the program,
# which the program opens then (src/playerweb.h).
# On Windows, a library cannot take symbols from the program that opens it: the handler is linked.
if(WIN32)
  target_sources(ZelvoPlayer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web/zelvoplayerweb.cpp)
  target_link_libraries(ZelvoPlayer PRIVATE zelvo_player_localscheme)
  target_compile_definitions(zelvo_player_core PRIVATE ZELVO_PLAYER_WEB_LINKED)
else()
  add_library(ZelvoPlayerWeb MODULE ${CMAKE_CURRENT_SOURCE_DIR}/web/zelvoplayerweb.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/web/localschemehandler.cpp ${CMAKE_CURRENT_SOURCE_DIR}/web/localschemehandler.h)
  set_target_properties(ZelvoPlayerWeb PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZELVO_DATA_DIR}/player)
  target_include_directories(ZelvoPlayerWeb PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(ZelvoPlayerWeb PRIVATE Qt6::Core Qt6::Network Qt6::WebEngineCore)
  add_dependencies(ZelvoPlayer ZelvoPlayerWeb)
endif()
# A program that opens ZelvoPlayerWeb exports to it what it uses of the program (the registry of the
# comment files it may serve).
function(zelvo_export_to_player_web target)
  if(NOT WIN32)
    target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/player/web/exports.list")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/player/web/exports.list)
  endif()
endfunction()
zelvo_export_to_player_web(ZelvoPlayer)

# Translation catalogues ZelvoPlayer_<locale>.ts, read as ":/translations/ZelvoPlayer_<tag>.qm".
file(GLOB player_ts_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/translations/ZelvoPlayer_*.ts)
if(player_ts_files)
  qt_add_translations(ZelvoPlayer TS_FILES ${player_ts_files} RESOURCE_PREFIX /translations)
endif()

# The danmaku page at qrc:/res/danmaku/: our page and script, with CommentCoreLibrary from npm
# (node_modules/comment-core-library). Its Bilibili parser ships only inside the main file, but the
# page loads it on its own, so the parser's source goes to dist/parsers/; the style sheet gets one
# rule of ours that draws bold comments.
set(ZELVO_CCL_DIR ${CMAKE_SOURCE_DIR}/node_modules/comment-core-library)
if(NOT EXISTS ${ZELVO_CCL_DIR}/dist/CommentCoreLibrary.js AND EXISTS ${CMAKE_SOURCE_DIR}/package-lock.json)
  find_program(ZELVO_NPM npm)
  if(ZELVO_NPM)
    execute_process(COMMAND ${ZELVO_NPM} ci --no-audit --no-fund --loglevel=error
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  endif()
endif()
if(NOT EXISTS ${ZELVO_CCL_DIR}/dist/CommentCoreLibrary.js)
  message(WARNING "CommentCoreLibrary missing: run `npm ci` in ${CMAKE_SOURCE_DIR}")
endif()
set(ZELVO_DANMAKU_PAGE_DIR ${CMAKE_BINARY_DIR}/player-danmaku-page)
set(ZELVO_DANMAKU_PAGE_FILES danmaku.html danmaku.js dist/CommentCoreLibrary.js dist/parsers/BilibiliFormat.js
    dist/css/style.css)
file(WRITE ${ZELVO_DANMAKU_PAGE_DIR}-style.cmake
  "file(READ \${IN} css)\nfile(WRITE \${OUT} \"\${css}\\n.container .cmt.bold { font-weight: bold; }\\n\")\n")
add_custom_command(
  OUTPUT ${ZELVO_DANMAKU_PAGE_DIR}/danmaku.html ${ZELVO_DANMAKU_PAGE_DIR}/danmaku.js
         ${ZELVO_DANMAKU_PAGE_DIR}/dist/CommentCoreLibrary.js ${ZELVO_DANMAKU_PAGE_DIR}/dist/parsers/BilibiliFormat.js
         ${ZELVO_DANMAKU_PAGE_DIR}/dist/css/style.css
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/res/danmaku/danmaku.html
          ${CMAKE_CURRENT_SOURCE_DIR}/res/danmaku/danmaku.js ${ZELVO_DANMAKU_PAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${ZELVO_CCL_DIR}/dist/CommentCoreLibrary.js ${ZELVO_DANMAKU_PAGE_DIR}/dist/CommentCoreLibrary.js
  COMMAND ${CMAKE_COMMAND} -E copy ${ZELVO_CCL_DIR}/src/parsers/BilibiliFormat.js
          ${ZELVO_DANMAKU_PAGE_DIR}/dist/parsers/BilibiliFormat.js
  COMMAND ${CMAKE_COMMAND} -DIN=${ZELVO_CCL_DIR}/dist/css/style.css -DOUT=${ZELVO_DANMAKU_PAGE_DIR}/dist/css/style.css
          -P ${ZELVO_DANMAKU_PAGE_DIR}-style.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/res/danmaku/danmaku.html ${CMAKE_CURRENT_SOURCE_DIR}/res/danmaku/danmaku.js
          ${ZELVO_CCL_DIR}/dist/CommentCoreLibrary.js ${ZELVO_CCL_DIR}/src/parsers/BilibiliFormat.js
          ${ZELVO_CCL_DIR}/dist/css/style.css
  COMMENT "Putting together the danmaku page"
  VERBATIM)
add_custom_target(zelvo_danmaku_page DEPENDS ${ZELVO_DANMAKU_PAGE_DIR}/danmaku.html)
list(TRANSFORM ZELVO_DANMAKU_PAGE_FILES PREPEND ${ZELVO_DANMAKU_PAGE_DIR}/ OUTPUT_VARIABLE zelvo_danmaku_page_paths)
set_property(GLOBAL PROPERTY ZELVO_DANMAKU_PAGE_PATHS ${zelvo_danmaku_page_paths})
set_property(GLOBAL PROPERTY ZELVO_DANMAKU_PAGE_DIR ${ZELVO_DANMAKU_PAGE_DIR})
# Adds the danmaku page to a target's resources (the player, the page's tests, the danmaku bench),
# from any folder.
function(zelvo_add_danmaku_page target)
  get_property(files GLOBAL PROPERTY ZELVO_DANMAKU_PAGE_PATHS)
  get_property(base GLOBAL PROPERTY ZELVO_DANMAKU_PAGE_DIR)
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES GENERATED TRUE)
  qt_add_resources(${target} ${target}_danmaku_page PREFIX /res/danmaku BASE ${base} FILES ${files})
  add_dependencies(${target} zelvo_danmaku_page)
endfunction()
zelvo_add_danmaku_page(ZelvoPlayer)

# The dialogs, the danmaku view and what they use are also loaded by address from qrc:/qml/: one
# copy of the module's files, made at configure time.
set(player_qml_by_url_dir ${CMAKE_CURRENT_BINARY_DIR}/qml-by-url)
set(player_qml_by_url)
foreach(qml_file IN LISTS player_qml_files)
  get_filename_component(qml_name ${qml_file} NAME)
  if(qml_file MATCHES "^qml/[^/]+\\.qml$" AND NOT qml_name STREQUAL "Main.qml")
    configure_file(${qml_file} ${player_qml_by_url_dir}/${qml_name} COPYONLY)
    list(APPEND player_qml_by_url ${player_qml_by_url_dir}/${qml_name})
  endif()
endforeach()
qt_add_resources(ZelvoPlayer player_qml_by_url PREFIX /qml BASE ${player_qml_by_url_dir} FILES ${player_qml_by_url})
