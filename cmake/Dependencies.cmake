# SDL2 and its companions through their CMake config files; pkg-config only
# where a distribution ships none.
find_package(SDL2 CONFIG QUIET)
# SDL2_image's config file rejects any version request, so none is given.
find_package(SDL2_image CONFIG QUIET)
find_package(SDL2_mixer CONFIG QUIET)
find_package(SDL2_ttf CONFIG QUIET)

# A static-only build of a companion (as for Windows) names its target NAME::NAME-static;
# SDL2's own config file makes the SDL2::SDL2 alias itself.
foreach(companion SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${companion}::${companion} AND TARGET ${companion}::${companion}-static)
    add_library(${companion}::${companion} ALIAS ${companion}::${companion}-static)
  endif()
endforeach()

function(rcg_pkg_config_fallback target module)
  if(TARGET ${target})
    return()
  endif()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(${module} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(${target} ALIAS PkgConfig::${module})
endfunction()

rcg_pkg_config_fallback(SDL2::SDL2 sdl2)
rcg_pkg_config_fallback(SDL2_image::SDL2_image SDL2_image)
rcg_pkg_config_fallback(SDL2_mixer::SDL2_mixer SDL2_mixer)
rcg_pkg_config_fallback(SDL2_ttf::SDL2_ttf SDL2_ttf)
