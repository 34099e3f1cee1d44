# The game of the single-file Linux download, built in a Debian 11 root by scripts/build-run-game
# with that release's own compilers: its C library is glibc 2.31, so the game needs nothing
# newer. The game's libraries are the static ones built by deps/, the C++ runtime and libgcc
# are linked in too: the game needs only the C library from the player's system.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
