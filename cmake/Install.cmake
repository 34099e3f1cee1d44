# Installed layout (GNUInstallDirs, with the launcher where Debian puts games), shared by
# `cmake --install`, the Debian package and the self-extracting file:
#   games/racing-car-game                        launcher: changes to the asset root, starts the game
#   libexec/racing-car-game/racing-car-game      the game itself
#   share/racing-car-game/assets/...             the asset root is share/racing-car-game
#   share/applications/racing-car-game.desktop   menu entry (Games) that runs the launcher
#   share/icons/hicolor/*/apps/racing-car-game.* its icon, 16 to 256 pixels and scalable
#   share/metainfo/invalid.racing_car_game.game.metainfo.xml   data for software centres
#   share/man/man6/racing-car-game.6.gz          manual page
include(GNUInstallDirs)

set(RCG_INSTALL_LAUNCHER_DIR games)
set(RCG_INSTALL_GAME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/racing-car-game")
set(RCG_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/racing-car-game")
set(RCG_ICON_SIZES 16 32 48 64 128 256)

# The Debian package's version: this version and the revision of packaging/debian/changelog.
file(STRINGS packaging/debian/changelog RCG_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT RCG_CHANGELOG_HEAD MATCHES "^racing-car-game \\(${PROJECT_VERSION}-([0-9]+)\\)")
  message(FATAL_ERROR "packaging/debian/changelog does not start with version ${PROJECT_VERSION}-N: "
    "${RCG_CHANGELOG_HEAD}")
endif()
set(RCG_DEB_VERSION "${PROJECT_VERSION}-${CMAKE_MATCH_1}")
# The release's date, as the manual page and the metainfo give it (YYYY-MM-DD): the date of
# the changelog's first entry.
file(STRINGS packaging/debian/changelog rcg_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT rcg_changelog_trailer MATCHES ", ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/debian/changelog: no date in its first entry's last line: "
    "${rcg_changelog_trailer}")
endif()
set(rcg_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND rcg_months "${CMAKE_MATCH_2}" rcg_month)
if(rcg_month EQUAL -1)
  message(FATAL_ERROR "packaging/debian/changelog: no month called ${CMAKE_MATCH_2}")
endif()
math(EXPR rcg_month "${rcg_month} + 1")
math(EXPR rcg_day "${CMAKE_MATCH_1}")
set(RCG_RELEASE_DATE "${CMAKE_MATCH_3}")
foreach(part rcg_month rcg_day)
  if(${part} LESS 10)
    string(APPEND RCG_RELEASE_DATE "-0${${part}}")
  else()
    string(APPEND RCG_RELEASE_DATE "-${${part}}")
  endif()
endforeach()

# The launcher finds both directories relative to its own location, so the same file works
# under /usr, /usr/local or any --prefix.
file(RELATIVE_PATH RCG_BIN_TO_DATA "/prefix/${RCG_INSTALL_LAUNCHER_DIR}" "/prefix/${RCG_INSTALL_DATA_DIR}")
file(RELATIVE_PATH RCG_BIN_TO_GAME "/prefix/${RCG_INSTALL_LAUNCHER_DIR}" "/prefix/${RCG_INSTALL_GAME_DIR}")
configure_file(packaging/racing-car-game.in packaging/racing-car-game @ONLY)
# Read by scripts/package.
configure_file(packaging/package-info.in packaging/package-info @ONLY)

# The files that name the version take it from project(), and the release's date from the
# changelog: the manual page and the metainfo.
configure_file(packaging/racing-car-game.6.in packaging/racing-car-game.6 @ONLY)
configure_file(packaging/invalid.racing_car_game.game.metainfo.xml.in
  packaging/invalid.racing_car_game.game.metainfo.xml @ONLY)

# The manual page, compressed as Debian installs them (-n: no name or time inside).
set(rcg_man_page "${CMAKE_CURRENT_BINARY_DIR}/packaging/racing-car-game.6.gz")
add_custom_command(OUTPUT "${rcg_man_page}"
  COMMAND gzip -9 -n -c "${CMAKE_CURRENT_BINARY_DIR}/packaging/racing-car-game.6" > "${rcg_man_page}"
  DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/packaging/racing-car-game.6" VERBATIM)
add_custom_target(rcg_man_page ALL DEPENDS "${rcg_man_page}")

install(TARGETS racing-car-game RUNTIME DESTINATION "${RCG_INSTALL_GAME_DIR}")
install(DIRECTORY assets DESTINATION "${RCG_INSTALL_DATA_DIR}")
install(PROGRAMS "${CMAKE_CURRENT_BINARY_DIR}/packaging/racing-car-game"
        DESTINATION "${RCG_INSTALL_LAUNCHER_DIR}")
install(FILES packaging/racing-car-game.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size IN LISTS RCG_ICON_SIZES)
  install(FILES packaging/icons/racing-car-game-${size}.png
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME racing-car-game.png)
endforeach()
install(FILES packaging/icons/racing-car-game.svg
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/invalid.racing_car_game.game.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${rcg_man_page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
