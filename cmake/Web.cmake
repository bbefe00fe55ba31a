# The game as a web page (`make web`): the same folder targets as the desktop game (src/), compiled
# for WebAssembly with the same include fence, over the libraries that `tools/deps/build.sh web`
# builds (QUINTARO_WEB_DEPS, its prefix). Each platform sub-folder names its web halves (<Piece>Web.cpp)
# itself (cmake/PlatformSources.cmake); app/mainWeb.cpp is the page's front door.
#
#   build-web/site/index.html   the loading page (web/index.html), stamped with the site's version
#   build-web/site/quintaro.js  the runtime, with web/page.js in front of it
#   build-web/site/quintaro.wasm, quintaro.data (the runtime resource tree, mounted at /assets)
#   build-web/site/sw.js        the service worker that keeps the site for offline starts
#   build-web/site/manifest.webmanifest, icons/   the page as an installable app
#
# Included before src/: the libraries get the desktop's target names, so that src/ links them the
# same way; quintaro_web_targets() then links the page.

set(QUINTARO_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (tools/deps/build.sh web prints it)")
if(NOT EXISTS "${QUINTARO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "QUINTARO_WEB_DEPS (${QUINTARO_WEB_DEPS}) holds no web libraries: "
    "run tools/deps/build.sh web, or use `make web`, which does")
endif()
set(_web_prefix ${QUINTARO_WEB_DEPS})
set(_web_dir ${CMAKE_SOURCE_DIR}/web)

# Every library is linked by path: emcc would replace some of them by its own downloadable ports.
# quintaro_web_lib(<target> <library> [<include dirs>] [USES <targets>])
function(_quintaro_web_lib target lib)
  cmake_parse_arguments(ARG "" "" "INCLUDE;USES" ${ARGN})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${_web_prefix}/lib/lib${lib}.a)
  if(ARG_INCLUDE)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}")
  endif()
  if(ARG_USES)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_USES}")
  endif()
endfunction()
set(_sdl_include ${_web_prefix}/include ${_web_prefix}/include/SDL2)
_quintaro_web_lib(SDL2::SDL2 SDL2 INCLUDE ${_sdl_include})
_quintaro_web_lib(quintaro_web_freetype freetype INCLUDE ${_web_prefix}/include/freetype2)
_quintaro_web_lib(SDL2_image::SDL2_image SDL2_image USES SDL2::SDL2)
_quintaro_web_lib(SDL2_ttf::SDL2_ttf SDL2_ttf USES quintaro_web_freetype SDL2::SDL2)
_quintaro_web_lib(SDL2_mixer::SDL2_mixer SDL2_mixer USES SDL2::SDL2)
_quintaro_web_lib(SQLite::SQLite3 sqlite3 INCLUDE ${_web_prefix}/include)
_quintaro_web_lib(OpenSSL::Crypto crypto INCLUDE ${_web_prefix}/include)
_quintaro_web_lib(fmt::fmt fmt INCLUDE ${_web_prefix}/include)
# The page runs on one thread.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# clang 14 keeps coroutines in std::experimental (the shim in cmake/web/include), names the
# local-shadow warning differently and reads the JavaScript of EM_JS as C++ tokens.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
list(TRANSFORM QUINTARO_WARNINGS REPLACE "^-Wshadow=local$" "-Wshadow-uncaptured-local")
list(APPEND QUINTARO_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)

function(quintaro_web_targets)
  set(_web_link
    -fexceptions
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    "-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\"]"
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    # SDL built outside emcc's ports needs these runtime functions (a file: make would eat the '$').
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-funcs.json
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\"]"
    -sEXIT_RUNTIME=0
    --pre-js ${_web_dir}/page.js
    --preload-file ${QUINTARO_RUNTIME_ASSETS}@/assets
    --exclude-file "*.txt~")
  target_link_options(quintaro PRIVATE ${_web_link})
  # The resource data is packed at link time: a changed picture or sound links the page again.
  set(_web_link_depends ${_web_dir}/page.js ${_quintaro_asset_outputs})
  string(REPLACE ";" "\;" _web_link_depends "${_web_link_depends}")
  set_target_properties(quintaro PROPERTIES SUFFIX ".js" LINK_DEPENDS "${_web_link_depends}"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
  # The same source makes the same page: after each link the resource package's id is made from its
  # bytes (the stamp is written after the program, so it runs once a link).
  set(_package_id ${CMAKE_BINARY_DIR}/package-id.stamp)
  add_custom_command(OUTPUT ${_package_id}
    COMMAND ${CMAKE_COMMAND} -DJS=$<TARGET_FILE:quintaro> -DDATA=${CMAKE_BINARY_DIR}/site/quintaro.data
            -P ${CMAKE_SOURCE_DIR}/cmake/web/PackageId.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_package_id}
    DEPENDS quintaro $<TARGET_FILE:quintaro> ${CMAKE_SOURCE_DIR}/cmake/web/PackageId.cmake
    VERBATIM)

  # The loading page is ours (emcc's page minifier is not used). Once the program is linked and its
  # package named, the site is finished by tools/web/finish_site.py: the manifest with the game's icons, and the
  # site's version stamped into the loading page and the service worker that keeps it offline.
  set(_site ${CMAKE_BINARY_DIR}/site)
  file(READ ${_web_dir}/manifest.webmanifest _manifest)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_web_dir}/manifest.webmanifest)
  string(JSON _icon_count LENGTH "${_manifest}" icons)
  set(_icons)
  math(EXPR _last "${_icon_count} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _src GET "${_manifest}" icons ${_i} src)
    list(APPEND _icons ${_site}/${_src})
  endforeach()
  list(TRANSFORM _icons REPLACE "^${_site}/icons/" "${QUINTARO_RUNTIME_ASSETS}/Icons/" OUTPUT_VARIABLE _icon_sources)
  add_custom_command(OUTPUT ${_site}/index.html ${_site}/sw.js ${_site}/manifest.webmanifest ${_icons}
    COMMAND ${QUINTARO_ASSET_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/finish_site.py --site ${_site} --web ${_web_dir}
            --icons ${QUINTARO_RUNTIME_ASSETS}/Icons
    DEPENDS quintaro $<TARGET_FILE:quintaro> ${_package_id} ${CMAKE_SOURCE_DIR}/tools/web/finish_site.py ${_web_dir}/index.html
            ${_web_dir}/sw.js ${_web_dir}/manifest.webmanifest ${_icon_sources}
    COMMENT "Finishing the site: manifest, icons, version"
    VERBATIM)
  add_custom_target(quintaro_site ALL DEPENDS ${_site}/index.html)

  # The baseline page of the idle CPU benchmark (tools/web/bench.mjs): SDL presenting at 60 fps.
  add_executable(quintaro_bare ${CMAKE_SOURCE_DIR}/bench/web/bare.c)
  target_link_libraries(quintaro_bare PRIVATE SDL2::SDL2)
  target_link_options(quintaro_bare PRIVATE
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-funcs.json)
  set_target_properties(quintaro_bare PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_custom_command(TARGET quintaro_bare POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/bare.html ${CMAKE_BINARY_DIR}/bench/index.html)
endfunction()
