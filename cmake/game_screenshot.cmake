# cmake -DGAME=... -DDATA=... -DSCRIPT=... -DOUTPUT=... -P game_screenshot.cmake
# Plays the script headless on the build's data; the game prints the path of
# the screenshot it saved with F12, which is then moved to OUTPUT, so the
# data's Screens/ is left as it was.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
          ${GAME} --headless --data ${DATA} --input ${SCRIPT} --frames 410
  OUTPUT_VARIABLE printed
  RESULT_VARIABLE status)
string(STRIP "${printed}" shot)
if(NOT status EQUAL 0 OR shot STREQUAL "" OR NOT EXISTS "${shot}")
  message(FATAL_ERROR "the game saved no screenshot (exit ${status}, printed '${printed}')")
endif()
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(RENAME ${shot} ${OUTPUT})
