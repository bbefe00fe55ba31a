# The game as a web page (`make web`): the same sources as the desktop game compiled for WebAssembly,
# with the browser's own implementation of a platform file wherever `src/platform/<Name>Web.cpp` sits
# beside `<Name>.cpp`, and the libraries of tools/web/build-deps.sh (QUINTARO_WEB_DEPS, its prefix).
#
#   build-web/site/index.html   the loading page (web/index.html)
#   build-web/site/quintaro.js  the runtime, with web/page.js in front of it
#   build-web/site/quintaro.wasm, quintaro.data (the runtime resource tree, mounted at /assets)

set(QUINTARO_WEB_DEPS "" CACHE PATH "Prefix of the web libraries (tools/web/build-deps.sh prints it)")
if(NOT EXISTS "${QUINTARO_WEB_DEPS}/prefix/lib/libSDL2.a")
  message(FATAL_ERROR "QUINTARO_WEB_DEPS (${QUINTARO_WEB_DEPS}) holds no web libraries: "
    "run tools/web/build-deps.sh, or use `make web`, which does")
endif()
set(_web_prefix ${QUINTARO_WEB_DEPS}/prefix)
set(_web_dir ${CMAKE_SOURCE_DIR}/web)

# Every library is linked by path: emcc would replace some of them by its own downloadable ports.
function(_quintaro_web_lib name)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${_web_prefix}/lib/lib${name}.a)
endfunction()
foreach(_lib SDL2_image SDL2_ttf SDL2_mixer freetype SDL2 sqlite3 crypto fmt)
  _quintaro_web_lib(${_lib})
endforeach()

# Platform files with a browser counterpart give way to it; the desktop's command-line front door,
# the Windows halves and the files only the desktop can have stay out.
file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
set(_web_sources)
foreach(_src IN LISTS _all)
  get_filename_component(_name ${_src} NAME_WE)
  get_filename_component(_dir ${_src} DIRECTORY)
  if(_name STREQUAL "mainWeb")
    continue()
  elseif(_name MATCHES "Web$")
    list(APPEND _web_sources ${_src})
  elseif(_name MATCHES "Windows$")
    continue()  # the page stands on the POSIX halves of the split platform files
  elseif(NOT EXISTS ${_dir}/${_name}Web.cpp AND NOT _src MATCHES "/src/app/(main|Usage|[A-Za-z]+Command)\\.cpp$")
    list(APPEND _web_sources ${_src})
  endif()
endforeach()

set(_web_compile -fexceptions -isystem ${CMAKE_SOURCE_DIR}/cmake/web/include)
# clang 14 names the local-shadow warning differently, keeps coroutines in std::experimental (the
# shim in cmake/web/include) and reads the JavaScript of EM_JS as C++ tokens.
set(_web_warnings ${QUINTARO_WARNINGS})
list(TRANSFORM _web_warnings REPLACE "^-Wshadow=local$" "-Wshadow-uncaptured-local")
list(APPEND _web_warnings -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
add_library(quintaro_core STATIC ${_web_sources})
target_include_directories(quintaro_core PUBLIC ${CMAKE_SOURCE_DIR}/src PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_include_directories(quintaro_core SYSTEM PUBLIC ${_web_prefix}/include ${_web_prefix}/include/SDL2
  ${_web_prefix}/include/freetype2)
target_compile_options(quintaro_core PUBLIC ${_web_compile} PRIVATE ${_web_warnings})
target_compile_definitions(quintaro_core PUBLIC
  QUINTARO_ASSET_DIR="/assets"
  QUINTARO_VERSION="${PROJECT_VERSION}"
  QUINTARO_WEB=1
  $<$<BOOL:${ENABLE_LOG}>:ENABLE_LOG>)
target_link_libraries(quintaro_core PUBLIC SDL2_image SDL2_ttf SDL2_mixer freetype SDL2 sqlite3 crypto fmt)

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
add_executable(quintaro ${CMAKE_SOURCE_DIR}/src/app/mainWeb.cpp)
target_compile_options(quintaro PRIVATE ${_web_warnings})
target_link_libraries(quintaro PRIVATE quintaro_core)
target_link_options(quintaro PRIVATE ${_web_link})
# The resource data is packed at link time: a changed picture or sound links the page again.
set(_web_link_depends ${_web_dir}/page.js ${_quintaro_asset_outputs})
string(REPLACE ";" "\;" _web_link_depends "${_web_link_depends}")
set_target_properties(quintaro PROPERTIES SUFFIX ".js" LINK_DEPENDS "${_web_link_depends}"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
if(TARGET quintaro_assets)
  add_dependencies(quintaro quintaro_assets)
endif()

# The loading page is ours (emcc's page minifier is not used); the site is the four files beside it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${_web_dir}/index.html ${CMAKE_BINARY_DIR}/site/index.html
  DEPENDS ${_web_dir}/index.html)
add_custom_target(quintaro_site ALL DEPENDS quintaro ${CMAKE_BINARY_DIR}/site/index.html)

# The baseline page of the idle CPU benchmark (tools/web/bench.mjs): SDL presenting at 60 fps.
add_executable(quintaro_bare ${CMAKE_SOURCE_DIR}/bench/web/bare.c)
target_include_directories(quintaro_bare SYSTEM PRIVATE ${_web_prefix}/include/SDL2)
target_link_libraries(quintaro_bare PRIVATE SDL2)
target_link_options(quintaro_bare PRIVATE
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-funcs.json)
set_target_properties(quintaro_bare PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_custom_command(TARGET quintaro_bare POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/bench/web/bare.html ${CMAKE_BINARY_DIR}/bench/index.html)
