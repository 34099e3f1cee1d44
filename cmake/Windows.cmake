# Windows (cross-built with mingw-w64): every program, the game and its tests, links the C
# and C++ runtimes of the compiler (libgcc, libstdc++, winpthread) statically, so that an
# .exe needs nothing beside Windows' own DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
