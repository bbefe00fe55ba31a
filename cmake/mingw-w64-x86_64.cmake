# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQUINTARO_WIN_DEPS=<prefix>
# QUINTARO_WIN_DEPS is the prefix tools/deps/build.sh windows installs the libraries into (make
# windows and the windows preset do all of this).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT QUINTARO_WIN_DEPS AND DEFINED ENV{QUINTARO_WIN_DEPS})
  set(QUINTARO_WIN_DEPS "$ENV{QUINTARO_WIN_DEPS}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUINTARO_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${QUINTARO_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(QUINTARO_WIN_DEPS)
  list(APPEND CMAKE_PREFIX_PATH ${QUINTARO_WIN_DEPS})
endif()

# Programs built here run under wine (test discovery, generators that run what they build).
find_program(QUINTARO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUINTARO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUINTARO_WINE})
endif()
