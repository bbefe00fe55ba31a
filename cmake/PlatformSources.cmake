# The one rule that picks a system's half of a piece. A folder that holds halves lists its files in
# its own CMakeLists.txt, each under the systems that build it, and the system being built for takes
# its share:
#
#   quintaro_platform_sources(<target> [ALL <files>] [DESKTOP <files>] [POSIX <files>]
#                             [LINUX <files>] [WINDOWS <files>] [WEB <files>])
#
#   ALL      every system: Linux, Windows and the web page
#   DESKTOP  Linux and Windows (the web page has a file of its own for the piece)
#   POSIX    Linux and the web page (the POSIX half; Windows has its own)
#   LINUX    Linux only (a Linux desktop's own services; Windows and the web page each have their own)
#   WINDOWS  Windows only
#   WEB      the web page only
#
# Files are relative to the CMakeLists.txt that calls it. No file is found by its name: a file
# that no list names is built nowhere.
if(EMSCRIPTEN)
  set(QUINTARO_SYSTEM WEB)
elseif(WIN32)
  set(QUINTARO_SYSTEM WINDOWS)
else()
  set(QUINTARO_SYSTEM LINUX)
endif()

function(quintaro_platform_sources target)
  cmake_parse_arguments(ARG "" "" "ALL;DESKTOP;POSIX;LINUX;WINDOWS;WEB" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quintaro_platform_sources(${target}): files outside a system list: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(_files ${ARG_ALL})
  if(QUINTARO_SYSTEM STREQUAL "LINUX")
    list(APPEND _files ${ARG_DESKTOP} ${ARG_POSIX} ${ARG_LINUX})
  elseif(QUINTARO_SYSTEM STREQUAL "WINDOWS")
    list(APPEND _files ${ARG_DESKTOP} ${ARG_WINDOWS})
  else()
    list(APPEND _files ${ARG_POSIX} ${ARG_WEB})
  endif()
  list(TRANSFORM _files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(${target} PRIVATE ${_files})
endfunction()
