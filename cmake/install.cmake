# Installing the game (cmake --install, with --prefix and DESTDIR honoured) and
# packing it as a Debian package (cpack -G DEB, see scripts/package.sh).
#
# One application id names the desktop entry, the metainfo and the icons.
include(GNUInstallDirs)

set(OMBRAST_APP_ID io.github.ombrast.Ombrast)
set(OMBRAST_HOMEPAGE https://ombrast.github.io/)

configure_file(${CMAKE_SOURCE_DIR}/data/ombrast.desktop.in
  ${CMAKE_BINARY_DIR}/desktop/${OMBRAST_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/ombrast.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/desktop/${OMBRAST_APP_ID}.metainfo.xml @ONLY)

# The metainfo's screenshot, taken by the game itself; it is published at the
# homepage under the name the metainfo gives. Not made by sanitizer builds,
# which would only be slower at it.
if(NOT OMBRAST_SANITIZE)
  set(OMBRAST_SCREENSHOT ${CMAKE_BINARY_DIR}/screenshots/boss.png)
  add_custom_command(
    OUTPUT ${OMBRAST_SCREENSHOT}
    COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:ombrast> -DDATA=${OMBRAST_DATA_DIR}
            -DSCRIPT=${CMAKE_SOURCE_DIR}/data/screenshot_script.txt -DOUTPUT=${OMBRAST_SCREENSHOT}
            -P ${CMAKE_SOURCE_DIR}/cmake/game_screenshot.cmake
    DEPENDS ombrast game_data ${CMAKE_SOURCE_DIR}/data/screenshot_script.txt
            ${CMAKE_SOURCE_DIR}/cmake/game_screenshot.cmake
    COMMENT "Taking the metainfo's screenshot with the game"
    VERBATIM)
  add_custom_target(metainfo_screenshot ALL DEPENDS ${OMBRAST_SCREENSHOT})
endif()

install(TARGETS ombrast RUNTIME DESTINATION ${OMBRAST_INSTALL_BINDIR})
# A stripped install (cpack, cmake --install --strip) also drops the compiler's
# .comment and the .note section, as Debian's own dh_strip does; the build id
# notes stay.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${OMBRAST_INSTALL_BINDIR}/ombrast\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"objcopy could not strip the program's .comment\")
    endif()
  endif()")

# The data as the build made it; the player's files (the highscore table, the
# screenshots) and the build's stamps stay behind.
install(DIRECTORY ${OMBRAST_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ombrast/Data
  PATTERN Screens EXCLUDE
  PATTERN Highscore.txt* EXCLUDE
  PATTERN ".*" EXCLUDE
  PATTERN "*.tmp" EXCLUDE)

install(FILES ${CMAKE_BINARY_DIR}/desktop/${OMBRAST_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${OMBRAST_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${OMBRAST_ICON_SIZES})
  install(FILES ${OMBRAST_ICON_DIR}/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${OMBRAST_APP_ID}.png)
endforeach()
install(FILES ${OMBRAST_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The licence in Debian's machine-readable form, and the changelog.
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(OMBRAST_DEBIAN_PACKAGE)
  install(FILES ${CMAKE_SOURCE_DIR}/data/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ombrast)
endif()

# ombrast_<version>_<arch>.deb; the libraries it needs come from
# dpkg-shlibdeps, the fonts the game asks fontconfig for are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrast)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ombrast developers")
set(CPACK_PACKAGE_CONTACT "${OMBRAST_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D arena shooter with swinging energy balls")
# Written out and wrapped for dpkg (CPack puts the summary above it and marks
# the empty lines between paragraphs).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ombrast is a 2D arena shooter played with the mouse. Your figure sits at the
pointer; hold the left button to make an energy ball that swings around you,
and let it go to fling it through waves of neon enemies. Their shots take
your life; touching them does no harm.

Eleven kinds of enemies come in thirty waves that end with a boss in five
phases; any wave can be started from the menu. The endless game sends growing
random waves. The ten best scores are kept in a highscore table.

The game speaks German and English and plays with the mouse or a game
controller. It runs full screen or in a window, can pause, mute and take
screenshots, keeps every game as a replay anyone can check, and plays music
made by its own code.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${OMBRAST_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game asks fontconfig for Liberation Sans and Mono, which either
# generation of the fonts provides.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-liberation")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
