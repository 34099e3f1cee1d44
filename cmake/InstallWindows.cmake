# The layout of the Windows zip, one folder that is also the asset root (Explorer starts a
# program in its own folder):
#   racing-car-game.exe
#   assets/...
#   README.txt
# scripts/package-windows adds licenses/ (the game's, the font's and the libraries'), as
# scripts/package-web does to the browser's zip: copy_zip_licences in scripts/lib/package.bash.

install(TARGETS racing-car-game RUNTIME DESTINATION .)
install(DIRECTORY assets DESTINATION .)
# README.txt names the version: project()'s.
configure_file(packaging/windows/README.txt.in packaging/windows/README.txt @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/README.txt" DESTINATION .)

configure_file(packaging/package-info.in packaging/package-info @ONLY)
