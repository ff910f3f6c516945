# Cross-compiling for Windows x86-64 with Debian's mingw-w64 (posix threads) on Linux.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DSTONESTOMP_SDL_PREFIX=<prefix> ...
# STONESTOMP_SDL_PREFIX is where tools/build-sdl-mingw.sh installed SDL2 and SDL2_mixer; pkg-config
# then looks only there, so the host's own SDL and X11 are never picked up.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Passed on to try_compile projects, which run with a fresh cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STONESTOMP_SDL_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
if(STONESTOMP_SDL_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${STONESTOMP_SDL_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${STONESTOMP_SDL_PREFIX}/lib/pkgconfig)
else()
  set(ENV{PKG_CONFIG_LIBDIR} /usr/${MINGW_TRIPLE}/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(STONESTOMP_WINE NAMES wine wine64)
if(STONESTOMP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STONESTOMP_WINE})
endif()
