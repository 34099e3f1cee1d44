# The browser build (emscripten). Everything a web server needs ends up in
# ${CMAKE_BINARY_DIR}/site:
#   index.html               the page (web/index.html)
#   touch.js, touch.css      its touch controls (web/touch.js, web/touch.css)
#   racing-car-game.js.gz    the game's JavaScript, gzip-compressed
#   racing-car-game.wasm.gz  the game's WebAssembly, gzip-compressed
#   racing-car-game.data.gz  the asset folder, gzip-compressed, unpacked at
#                            /assets before main starts; the working directory
#                            is /, so the asset root is the same rule as on the
#                            desktop
#   racing-car-game-data.js  the loader of that package
# The page fetches the three .gz files itself, shows how much has arrived and
# unpacks them as they come (web/index.html). The uncompressed
# racing-car-game.js, .wasm and .data stay beside them, for nothing to fetch.
set(RCG_SITE_DIR "${CMAKE_BINARY_DIR}/site")

# emscripten keeps a config file for its own SDL2 "port", which downloads SDL2 when
# linked: the game must find the libraries of scripts/build-deps instead.
get_target_property(rcg_sdl_link SDL2::SDL2 INTERFACE_LINK_LIBRARIES)
get_target_property(rcg_sdl_compile SDL2::SDL2 INTERFACE_COMPILE_OPTIONS)
if("${rcg_sdl_link};${rcg_sdl_compile}" MATCHES "USE_SDL")
  message(FATAL_ERROR "SDL2 was found as emscripten's own port (${SDL2_DIR}), which downloads "
    "SDL2: configure with -DCMAKE_FIND_ROOT_PATH=<the prefix of scripts/build-deps>, as "
    "scripts/build-web does")
endif()

# FatalError crosses the whole game to main's catch: exceptions stay on
# (emscripten turns catching off by default).
target_compile_options(racing_car_game_lib PUBLIC -fexceptions)
target_link_options(racing_car_game_lib PUBLIC -fexceptions)

set_target_properties(racing-car-game PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY "${RCG_SITE_DIR}"
  SUFFIX ".js")
target_link_options(racing-car-game PRIVATE
  # The 4 s and 1 s pauses and the pacer's wait block the game as on the
  # desktop; ASYNCIFY lets them unwind to the browser and resume afterwards.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=16384
  "-sASYNCIFY_ONLY=@${CMAKE_BINARY_DIR}/web-asyncify-only.txt"
  -sALLOW_MEMORY_GROWTH
  # main returning (after a fatal failure) ends the runtime: the page learns
  # of it through Module.onExit, and nothing of the game is left running.
  -sEXIT_RUNTIME
  # The assets come in a package of their own, which needs the file system.
  -sFORCE_FILESYSTEM
  -sENVIRONMENT=web
  "SHELL:--post-js ${PROJECT_SOURCE_DIR}/web/create-context.js"
  # Whether the page lets the game run (hidden, or paused by its host page).
  "SHELL:--post-js ${PROJECT_SOURCE_DIR}/web/page-state.js"
  # The display's refreshes, and the wait for the next one.
  "SHELL:--post-js ${PROJECT_SOURCE_DIR}/web/refreshes.js"
  "@${CMAKE_BINARY_DIR}/web-link-helpers.rsp")
set_property(TARGET racing-car-game APPEND PROPERTY LINK_DEPENDS
  "${PROJECT_SOURCE_DIR}/web/create-context.js" "${PROJECT_SOURCE_DIR}/web/page-state.js"
  "${PROJECT_SOURCE_DIR}/web/refreshes.js")
# ASYNCIFY instruments only the functions that can be on the stack when the game
# waits: every call in them may unwind to the browser and resume. Left to itself
# it instruments every function that may reach an indirect call or a call inside
# a try (exceptions go through JavaScript's invoke_ helpers), which is most of
# the program and makes the WebAssembly about half as large again
# (docs/performance.md). The waits: the pacer's (through its TimeSource's std::function, then
# RefreshWait's own to the page's refreshes, and TimerWait's to its timers), the
# pauses (pause_the_game), and SDL's present, which hands the page back to the
# browser with emscripten_sleep(0) after drawing the canvas (through its video
# driver's function pointer): the game's own present to the canvas
# (display_web.cpp) takes it only where the screen is not shown straight. A
# function missing here makes the game fail at its first wait through it,
# which the browser tests see; a name here that the
# optimiser inlined away is only warned about, so the callers of each are listed
# too. "*" matches anything; no entry may hold a comma.
set(rcg_asyncify_only
  main
  __main_argc_argv
  "*::play()"
  "run_main_loop(*)"
  "Game::process_events()"
  "Game::handle_menu_key(*)"
  "Game::start_race()"
  "Game::run_logic(*)"
  "Game::crash_into(*)"
  "Game::collide(*)"
  "Car::draw_crash(*) const"
  "*::pause_the_game(int)"
  "sleep_seconds(*)"
  "wait_about(*)"
  "Screen::present()"
  "Screen::present_scaled()"
  "Screen::present_unscaled()"
  "present_window_surface(*)"
  SDL_UpdateWindowSurface
  SDL_UpdateWindowSurfaceRects
  Emscripten_UpdateWindowFramebuffer
  "FramePacer::wait()"
  "std::__2::__function::__func<void (*)(std::__2::chrono::time_point<*>)*>::operator()(*)"
  "wait_until(*)"
  "RefreshWait::wait_until(*)"
  "RefreshWait::wait_in_step(*)"
  "std::__2::__function::__func<std::__2::optional<*> (*)(std::__2::chrono::time_point<*>)*>::operator()(*)"
  "std::__2::function<*>::operator()(*) const"
  "std::__2::__function::__value_func<*>::operator()(*) const"
  "(anonymous namespace)::next_refresh(*)"
  "(anonymous namespace)::precise_wait_until(*)"
  "TimerWait::wait_until(*)"
  "std::__2::__function::__func<void (*)(std::__2::chrono::duration<*>)*>::operator()(*)"
  "std::__2::__function::__func<void (*)()*>::operator()(*)"
  "(anonymous namespace)::sleep_for(*)"
  "wait_while_stopped()")
list(JOIN rcg_asyncify_only "\n" rcg_asyncify_lines)
file(WRITE "${CMAKE_BINARY_DIR}/web-asyncify-only.txt" "${rcg_asyncify_lines}\n")
set_property(TARGET racing-car-game APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_BINARY_DIR}/web-asyncify-only.txt")
# JavaScript helpers that SDL's browser audio calls from its inline scripts. Their
# names begin with "$", which CMake cannot pass on a link line intact; emcc reads
# them from this response file instead.
file(WRITE "${CMAKE_BINARY_DIR}/web-link-helpers.rsp"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(RCG_FILE_PACKAGER "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py" CACHE FILEPATH
  "emscripten's file_packager.py, which packs the asset folder")
file(GLOB_RECURSE rcg_asset_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
# zopfli writes FILE.gz beside FILE: gzip that any gzip reader unpacks, a little smaller
# than gzip -9 makes it in one pass; more passes gain little more (docs/performance.md).
# Its header holds no name or time, so the same file gives the same bytes.
find_program(RCG_ZOPFLI zopfli REQUIRED)
set(rcg_gzip "${RCG_ZOPFLI}" --i1)
add_custom_command(
  OUTPUT "${RCG_SITE_DIR}/racing-car-game.data.gz" "${RCG_SITE_DIR}/racing-car-game-data.js"
  COMMAND "${Python3_EXECUTABLE}" "${RCG_FILE_PACKAGER}" racing-car-game.data
          --preload "${PROJECT_SOURCE_DIR}/assets@/assets"
          --js-output=racing-car-game-data.js --no-node
  COMMAND ${rcg_gzip} racing-car-game.data
  WORKING_DIRECTORY "${RCG_SITE_DIR}"
  DEPENDS ${rcg_asset_files}
  COMMENT "Packing assets/ for the browser"
  VERBATIM)
# DEPENDS on the target: run again whenever the game is linked again.
add_custom_command(
  OUTPUT "${RCG_SITE_DIR}/racing-car-game.wasm.gz" "${RCG_SITE_DIR}/racing-car-game.js.gz"
  COMMAND ${rcg_gzip} racing-car-game.wasm
  COMMAND ${rcg_gzip} racing-car-game.js
  WORKING_DIRECTORY "${RCG_SITE_DIR}"
  DEPENDS racing-car-game
  COMMENT "Compressing the game's JavaScript and WebAssembly for the browser"
  VERBATIM)
add_custom_target(rcg_web_game ALL
  DEPENDS "${RCG_SITE_DIR}/racing-car-game.wasm.gz" "${RCG_SITE_DIR}/racing-car-game.js.gz")
foreach(rcg_page_file IN ITEMS index.html touch.js touch.css)
  configure_file("${PROJECT_SOURCE_DIR}/web/${rcg_page_file}" "${RCG_SITE_DIR}/${rcg_page_file}"
    COPYONLY)
endforeach()
add_custom_target(rcg_web_assets ALL
  DEPENDS "${RCG_SITE_DIR}/racing-car-game.data.gz" "${RCG_SITE_DIR}/racing-car-game-data.js")
add_dependencies(racing-car-game rcg_web_assets)

# Read by scripts/package (the version in the zip's name).
file(WRITE "${CMAKE_BINARY_DIR}/packaging/package-info" "RCG_VERSION='${PROJECT_VERSION}'\n")

# The smooth scaler's table of sizes (tests/scaler_paths/scale_table.cpp) on the path this
# build takes, the plain one (WebAssembly has no SSE2 unless asked for it), for node: the
# browser tests check it against the desktop's (tests/web). Not part of the site.
add_executable(rcg_web_scale_table "${PROJECT_SOURCE_DIR}/tests/scaler_paths/scale_table.cpp")
target_link_libraries(rcg_web_scale_table PRIVATE racing_car_game_lib rcg_warnings)
set_target_properties(rcg_web_scale_table PROPERTIES
  OUTPUT_NAME scale_table SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web-tests")
# One file (the WebAssembly inside), which node loads without fetching.
target_link_options(rcg_web_scale_table PRIVATE -sENVIRONMENT=node -sSINGLE_FILE -sALLOW_MEMORY_GROWTH
  -sEXIT_RUNTIME)
