# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, POSIX-threads variant
# (the win32-threads one has no std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RCG_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RCG_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RCG_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${RCG_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's root (and whatever the caller appends, such
# as the prefix of the libraries built by deps/); programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${RCG_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
