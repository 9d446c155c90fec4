# The release this tree builds, read from the first entry of CHANGELOG.md,
# "## VERSION (YYYY-MM-DD)": its date dates the manual page, the metainfo's
# release and the Debian changelog, so a build never depends on the day it runs.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md OMBRAST_RELEASE_LINE REGEX "^## " LIMIT_COUNT 1)
if(NOT OMBRAST_RELEASE_LINE MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the first entry must start with '## VERSION (YYYY-MM-DD)'")
endif()
set(OMBRAST_RELEASE_VERSION ${CMAKE_MATCH_1})
set(OMBRAST_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT OMBRAST_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's first entry is ${OMBRAST_RELEASE_VERSION}, the project is ${PROJECT_VERSION}")
endif()

set(OMBRAST_MAINTAINER "The Ombrast developers <ombrast@users.noreply.github.com>")

# The Debian package's layout: the program in games/ (Debian's place for
# games), lintian's overrides beside it. A plain cmake --install keeps bin/.
option(OMBRAST_DEBIAN_PACKAGE "Install the way the Debian package lays the game out" OFF)
include(GNUInstallDirs)
if(OMBRAST_DEBIAN_PACKAGE)
  set(OMBRAST_INSTALL_BINDIR games)
else()
  set(OMBRAST_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()
