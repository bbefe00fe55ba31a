# The include fence. Only src/platform/ may include the vendor headers (SDL, SQLite, libcurl, OpenSSL,
# ICU). Those headers sit on the compiler's default search path, so not linking a library does not stop
# an include; every other target therefore searches a directory first that holds a header of the same
# name for each vendor header, and that header is an #error. A platform header that includes a vendor
# header fails the same way when a file above the platform includes it.
#
#   quintaro_fenced(<target>)    fences the vendor headers (and the platform's private headers) for the
#                                target's own files: every target but the platform calls it
#   quintaro_layer_fence(<target> <folder>...)
#                                fences <target> off the headers of src/<folder>/ as well (the layers
#                                it must not reach, such as game/ and app/ for the layers below the
#                                controller)

set(_fence_root ${CMAKE_BINARY_DIR}/fence)

function(_quintaro_fence_header dir name why)
  set(_file ${dir}/${name})
  set(_text "#error \"${name}: ${why}\"\n")
  if(EXISTS ${_file})
    file(READ ${_file} _old)
    if(_old STREQUAL _text)
      return()
    endif()
  endif()
  file(WRITE ${_file} "${_text}")
endfunction()

# Where the vendor headers are: the vendor targets' own include directories and the compiler's.
set(_vendor_dirs ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
foreach(_t SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer OpenSSL::Crypto
           SQLite::SQLite3 CURL::libcurl ICU::uc ICU::i18n)
  if(TARGET ${_t})
    get_target_property(_inc ${_t} INTERFACE_INCLUDE_DIRECTORIES)
    if(_inc)
      list(APPEND _vendor_dirs ${_inc})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES _vendor_dirs)

set(_why "a vendor header; only src/platform/ may include it")
set(_fenced 0)
foreach(_dir IN LISTS _vendor_dirs)
  # Subfolders as they are included (<openssl/evp.h>, <curl/curl.h>, <unicode/ucol.h>, <SDL2/SDL.h>).
  file(GLOB_RECURSE _found RELATIVE ${_dir} LIST_DIRECTORIES false
    ${_dir}/SDL2/*.h ${_dir}/openssl/*.h ${_dir}/curl/*.h ${_dir}/unicode/*.h)
  file(GLOB _sqlite RELATIVE ${_dir} ${_dir}/sqlite3*.h)
  list(APPEND _found ${_sqlite})
  # SDL's own folder is on the path of its users, so <SDL.h> is a name too.
  if(_dir MATCHES "/SDL2$")
    file(GLOB _sdl RELATIVE ${_dir} ${_dir}/*.h)
    list(APPEND _found ${_sdl})
  endif()
  foreach(_h IN LISTS _found)
    _quintaro_fence_header(${_fence_root}/vendor ${_h} "${_why}")
    math(EXPR _fenced "${_fenced} + 1")
  endforeach()
endforeach()
# Whatever is installed, these names are always fenced.
foreach(_h SDL.h SDL_image.h SDL_ttf.h SDL_mixer.h SDL2/SDL.h sqlite3.h curl/curl.h openssl/evp.h
           openssl/ssl.h openssl/crypto.h unicode/utypes.h unicode/unum.h unicode/ucol.h)
  _quintaro_fence_header(${_fence_root}/vendor ${_h} "${_why}")
endforeach()

# The platform's private headers (those that name vendor types) are fenced the same way.
foreach(_h platform/scene/SdlInternal.h platform/loop/SceneRenderer.h platform/store/WalCheckpointer.h)
  _quintaro_fence_header(${_fence_root}/vendor ${_h} "private to src/platform (it names vendor types); only src/platform/ may include it")
endforeach()

# Searched before the target's own include directories, so that "platform/scene/SdlInternal.h" meets the
# fence before src/platform/.
set(QUINTARO_VENDOR_FENCE ${_fence_root}/vendor)
function(quintaro_fenced target)
  target_include_directories(${target} BEFORE PRIVATE ${QUINTARO_VENDOR_FENCE})
endfunction()

function(quintaro_layer_fence target)
  set(_dir ${_fence_root}/${target})
  foreach(_folder IN LISTS ARGN)
    # A folder's sub-folders are parts of it (platform/scene/, game/spin/).
    file(GLOB_RECURSE _headers RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${_folder}/*.h)
    foreach(_h IN LISTS _headers)
      _quintaro_fence_header(${_dir} ${_h} "${target} sits below ${_folder}/ and may not include it")
    endforeach()
  endforeach()
  target_include_directories(${target} BEFORE PRIVATE ${_dir})
endfunction()

# quintaro_vendor_access(<target> <vendor targets>...): for the few programs beside the platform that
# truly call a vendor library (the platform's own tests, a benchmark's bare-SDL baseline); they are
# the only targets besides the platform that go without the fence.
function(quintaro_vendor_access target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
