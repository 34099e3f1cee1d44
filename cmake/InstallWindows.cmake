# The layout of the Windows zip, one folder that is also the asset root (Explorer starts a
# program in its own folder):
#   racing-car-game.exe
#   assets/...
#   README.txt
#   licenses/                 the game's, the font's and the libraries' licences
# The libraries' licences come from the share/licenses folder of the prefix that
# scripts/build-deps installs them in.
find_file(RCG_SDL2_LICENSE LICENSE.txt PATH_SUFFIXES share/licenses/SDL2 NO_DEFAULT_PATH
  PATHS ${CMAKE_PREFIX_PATH})
if(NOT RCG_SDL2_LICENSE)
  message(FATAL_ERROR "No share/licenses/SDL2/LICENSE.txt in CMAKE_PREFIX_PATH (${CMAKE_PREFIX_PATH}): "
    "give the prefix that scripts/build-deps printed")
endif()
get_filename_component(rcg_licenses_dir "${RCG_SDL2_LICENSE}" DIRECTORY)
get_filename_component(rcg_licenses_dir "${rcg_licenses_dir}" DIRECTORY)

install(TARGETS racing-car-game RUNTIME DESTINATION .)
install(DIRECTORY assets DESTINATION .)
# README.txt names the version: project()'s.
configure_file(packaging/windows/README.txt.in packaging/windows/README.txt @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/README.txt" DESTINATION .)
install(FILES LICENSE DESTINATION licenses RENAME racing-car-game-LICENSE.txt)
install(FILES assets/NanumGothicCoding-LICENSE.txt DESTINATION licenses)
foreach(library SDL2 SDL2_image SDL2_mixer SDL2_ttf FreeType)
  file(GLOB texts "${rcg_licenses_dir}/${library}/*")
  foreach(text IN LISTS texts)
    get_filename_component(name "${text}" NAME)
    install(FILES "${text}" DESTINATION licenses RENAME "${library}-${name}")
  endforeach()
endforeach()

configure_file(packaging/package-info.in packaging/package-info @ONLY)
