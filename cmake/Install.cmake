# Installed layout (GNUInstallDirs), shared by `cmake --install`, the Debian package and the
# self-extracting file:
#   bin/racing-car-game                          launcher: changes to the asset root, starts the game
#   libexec/racing-car-game/racing-car-game      the game itself
#   share/racing-car-game/assets/...             the asset root is share/racing-car-game
#   share/applications/racing-car-game.desktop   menu entry (Games) that runs the launcher
#   share/pixmaps/racing-car-game.png            its icon
include(GNUInstallDirs)

set(RCG_INSTALL_GAME_DIR "${CMAKE_INSTALL_LIBEXECDIR}/racing-car-game")
set(RCG_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/racing-car-game")

# The launcher finds both directories relative to its own location, so the same file works
# under /usr, /usr/local or any --prefix.
file(RELATIVE_PATH RCG_BIN_TO_DATA "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${RCG_INSTALL_DATA_DIR}")
file(RELATIVE_PATH RCG_BIN_TO_GAME "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${RCG_INSTALL_GAME_DIR}")
configure_file(packaging/racing-car-game.in packaging/racing-car-game @ONLY)
# Read by scripts/package.
configure_file(packaging/package-info.in packaging/package-info @ONLY)

install(TARGETS racing-car-game RUNTIME DESTINATION "${RCG_INSTALL_GAME_DIR}")
install(DIRECTORY assets DESTINATION "${RCG_INSTALL_DATA_DIR}")
install(PROGRAMS "${CMAKE_CURRENT_BINARY_DIR}/packaging/racing-car-game"
        DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES packaging/racing-car-game.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES assets/car/car_01.png DESTINATION "${CMAKE_INSTALL_DATADIR}/pixmaps"
        RENAME racing-car-game.png)

include(packaging/CPackDeb.cmake)
