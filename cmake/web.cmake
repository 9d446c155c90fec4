# The browser build: the game and the portable platform, unchanged, over the
# browser backend (src/platform/web/), compiled by Emscripten. Configured by
# scripts/web.sh with emcmake; the data come from the desktop build's tools.
#
# Only header-only libraries reach this build: nlohmann/json, CLI11 and stb,
# taken from Debian's headers through a folder that holds just them (the
# rest of /usr/include is glibc's and must stay out of reach).

set(OMBRAST_DATA_SOURCE "" CACHE PATH "The game data made by the desktop build (its Data/)")
set(OMBRAST_ICON "" CACHE FILEPATH "The page's icon (a PNG of the desktop build's icons)")
set(OMBRAST_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page goes: every file a static host serves")
if(NOT IS_DIRECTORY "${OMBRAST_DATA_SOURCE}")
  message(FATAL_ERROR "OMBRAST_DATA_SOURCE must name the desktop build's Data/ folder")
endif()

set(OMBRAST_WEB_HEADERS ${CMAKE_BINARY_DIR}/headers)
file(MAKE_DIRECTORY ${OMBRAST_WEB_HEADERS})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS ${OMBRAST_WEB_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${OMBRAST_WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

file(GLOB_RECURSE OMBRAST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
file(GLOB_RECURSE OMBRAST_DESKTOP_ONLY CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/sdl/*.cpp)
list(APPEND OMBRAST_DESKTOP_ONLY ${CMAKE_SOURCE_DIR}/src/platform/files/png_libpng.cpp
  ${CMAKE_SOURCE_DIR}/src/main.cpp)
list(REMOVE_ITEM OMBRAST_SOURCES ${OMBRAST_DESKTOP_ONLY})

# SIMD for the drawing loops: wasm SIMD, and the compositor's SSE2 paths
# through Emscripten's mapping of SSE2 onto it (a quarter faster in all than
# without). The simulation's float arithmetic is IEEE either way (no
# fast-math, no contraction): the recorded games replay to the same digests.
set(OMBRAST_WEB_FLAGS -O3 -msimd128 -msse2 -Wall -Wextra -ffp-contract=off -fno-fast-math
  -include ${CMAKE_SOURCE_DIR}/web/compat/bit_cast.hpp)
add_library(ombrast_web_core STATIC ${OMBRAST_SOURCES})
target_include_directories(ombrast_web_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(ombrast_web_core SYSTEM PUBLIC ${OMBRAST_WEB_HEADERS})
target_compile_definitions(ombrast_web_core PUBLIC OMBRAST_VERSION="${PROJECT_VERSION}")
target_compile_options(ombrast_web_core PUBLIC ${OMBRAST_WEB_FLAGS})

set(OMBRAST_WEB_LINK -O3 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
  -sEXIT_RUNTIME=0)

# The page's game. The blocking main loop of the desktop stays as it is:
# ASYNCIFY lets it yield to the browser where the display waits for the next
# frame.
set(OMBRAST_PAGE ${OMBRAST_PAGE_DIR})
add_executable(ombrast ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(ombrast PRIVATE ombrast_web_core)
set(OMBRAST_WEB_FILES ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
  ${CMAKE_SOURCE_DIR}/web/page.css ${CMAKE_SOURCE_DIR}/web/sound_worklet.js)
target_link_options(ombrast PRIVATE ${OMBRAST_WEB_LINK}
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sENVIRONMENT=web -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/module_glue.js"
  "SHELL:--preload-file ${OMBRAST_DATA_SOURCE}@/Data"
  "SHELL:--exclude-file ${OMBRAST_DATA_SOURCE}/Highscore.txt"
  "SHELL:--exclude-file ${OMBRAST_DATA_SOURCE}/Screens")
# The faces the game names, metric-compatible with Arial, Courier New and Times.
foreach(face Sans Mono Serif)
  set(font Liberation${face}-Regular.ttf)
  target_link_options(ombrast PRIVATE "SHELL:--preload-file /usr/share/fonts/truetype/liberation/${font}@/Fonts/${font}")
endforeach()
set_target_properties(ombrast PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${OMBRAST_PAGE}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/module_glue.js")
# The page's own files beside the game's.
set(OMBRAST_PAGE_COPIES)
foreach(file ${OMBRAST_WEB_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND OMBRAST_PAGE_COPIES ${OMBRAST_PAGE}/${name})
endforeach()
add_custom_command(OUTPUT ${OMBRAST_PAGE_COPIES} ${OMBRAST_PAGE}/icon.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OMBRAST_PAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${OMBRAST_WEB_FILES} ${OMBRAST_PAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${OMBRAST_ICON} ${OMBRAST_PAGE}/icon.png
  DEPENDS ${OMBRAST_WEB_FILES} ${OMBRAST_ICON})
add_custom_target(page_files ALL DEPENDS ${OMBRAST_PAGE_COPIES} ${OMBRAST_PAGE}/icon.png)

# The same game under Node, on the real file system: replays the recorded
# games and prints their digests beside the recorded ones (web/replay_check.cpp).
add_executable(ombrast_replay_check ${CMAKE_SOURCE_DIR}/web/replay_check.cpp)
target_link_libraries(ombrast_replay_check PRIVATE ombrast_web_core)
# One file: Node then needs no fetch of the .wasm (which Node 20 would try as a URL).
target_link_options(ombrast_replay_check PRIVATE ${OMBRAST_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1)

# The scene benchmark's scenes in the same build, under Node: our drawing of
# recorded frames and the whole frames timed (bench/draw_timing/, beside its
# native build in scripts/web_bench.sh).
add_executable(ombrast_draw_timing EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/draw_timing/draw_timing.cpp
  ${CMAKE_SOURCE_DIR}/bench/scenes.cpp)
target_include_directories(ombrast_draw_timing PRIVATE ${CMAKE_SOURCE_DIR}/bench)
target_link_libraries(ombrast_draw_timing PRIVATE ombrast_web_core)
target_compile_definitions(ombrast_draw_timing PRIVATE OMBRAST_BENCH_DATA_DIR="${OMBRAST_DATA_SOURCE}")
target_link_options(ombrast_draw_timing PRIVATE ${OMBRAST_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1)

# The same timing in the browser itself (V8 as Chromium ships it, which is
# not Node's): a page of its own whose console gets the lines
# (scripts/web_bench.sh runs it in headless Chromium).
set(OMBRAST_DRAW_TIMING_PAGE ${CMAKE_BINARY_DIR}/draw_timing_page)
add_executable(ombrast_draw_timing_page EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/draw_timing/draw_timing.cpp
  ${CMAKE_SOURCE_DIR}/bench/scenes.cpp)
target_include_directories(ombrast_draw_timing_page PRIVATE ${CMAKE_SOURCE_DIR}/bench)
target_link_libraries(ombrast_draw_timing_page PRIVATE ombrast_web_core)
target_compile_definitions(ombrast_draw_timing_page PRIVATE OMBRAST_BENCH_DATA_DIR="${OMBRAST_DATA_SOURCE}")
target_link_options(ombrast_draw_timing_page PRIVATE ${OMBRAST_WEB_LINK} -sENVIRONMENT=web
  "SHELL:--preload-file ${OMBRAST_DATA_SOURCE}@${OMBRAST_DATA_SOURCE}"
  "SHELL:--exclude-file ${OMBRAST_DATA_SOURCE}/Highscore.txt"
  "SHELL:--exclude-file ${OMBRAST_DATA_SOURCE}/Screens")
foreach(face Sans Mono Serif)
  set(font Liberation${face}-Regular.ttf)
  target_link_options(ombrast_draw_timing_page PRIVATE "SHELL:--preload-file /usr/share/fonts/truetype/liberation/${font}@/Fonts/${font}")
endforeach()
set_target_properties(ombrast_draw_timing_page PROPERTIES OUTPUT_NAME draw_timing SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${OMBRAST_DRAW_TIMING_PAGE})
add_custom_command(TARGET ombrast_draw_timing_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/draw_timing/page.html
    ${OMBRAST_DRAW_TIMING_PAGE}/draw_timing.html)

# The drawing loops' tests in the same build, under Node: the wasm loops
# against the plain ones (tests that need neither SDL nor the game data),
# with GoogleTest compiled from Debian's sources (libgtest-dev).
set(OMBRAST_GTEST_SOURCE /usr/src/googletest/googletest)
if(EXISTS ${OMBRAST_GTEST_SOURCE}/src/gtest-all.cc)
  set(OMBRAST_WEB_TESTS pixel_loops weighted_sprites turned_draws turned_cache)
  list(TRANSFORM OMBRAST_WEB_TESTS REPLACE "(.+)" "${CMAKE_SOURCE_DIR}/tests/platform/drawing/\\1_test.cpp")
  add_executable(ombrast_web_drawing_tests EXCLUDE_FROM_ALL ${OMBRAST_WEB_TESTS}
    ${OMBRAST_GTEST_SOURCE}/src/gtest-all.cc ${OMBRAST_GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(ombrast_web_drawing_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${OMBRAST_GTEST_SOURCE})
  target_include_directories(ombrast_web_drawing_tests SYSTEM PRIVATE ${OMBRAST_GTEST_SOURCE}/include)
  target_link_libraries(ombrast_web_drawing_tests PRIVATE ombrast_web_core)
  target_link_options(ombrast_web_drawing_tests PRIVATE ${OMBRAST_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1)
endif()
