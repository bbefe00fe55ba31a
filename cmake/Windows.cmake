# The Windows side of the build (cross-built with mingw-w64, see cmake/mingw-w64-x86_64.cmake).
#
# Sources named <Piece>Posix.cpp and <Piece>Windows.cpp hold one system's half of a piece; the
# platform's sub-folders (src/platform/*/CMakeLists.txt) and the tests' process helpers
# (tests/CMakeLists.txt) name them under the systems that build them (cmake/PlatformSources.cmake).
# On Windows, quintaro_windows_targets() gives the game its icon, version and manifest, makes the GUI
# executable (quintaro.exe) and its console twin (quintaro-cli.exe), puts the libraries' DLLs beside
# them and says what `make windows-package` installs.

if(NOT WIN32)
  return()
endif()

if(NOT QUINTARO_WIN_DEPS)
  message(FATAL_ERROR "QUINTARO_WIN_DEPS must name the Windows library prefix (make windows builds it)")
endif()

set(QUINTARO_WINDOWS_DLL_DIR ${QUINTARO_WIN_DEPS}/bin)

# Of ICU only the headers: the UTF-8 checks use its inline macros, and amounts take their group
# separator from Windows (platform/system/NumberFormatWindows.cpp), so no locale data ships.
add_library(ICU::uc INTERFACE IMPORTED GLOBAL)
set_target_properties(ICU::uc PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUINTARO_WIN_DEPS}/include)

function(_quintaro_windows_resource target description)
  set(QUINTARO_FILE_DESCRIPTION "${description}")
  set(QUINTARO_INTERNAL_NAME "${target}")
  set(QUINTARO_ICO ${CMAKE_BINARY_DIR}/quintaro.ico)
  set(QUINTARO_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/windows/quintaro.manifest)
  set(_rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/quintaro.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
  set_source_files_properties(${_rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${CMAKE_BINARY_DIR}/quintaro.ico;${QUINTARO_MANIFEST}")
endfunction()

function(quintaro_windows_targets)
  # The notification area (shell32) and the Task Scheduler (taskschd, ole32, oleaut32) for reminders.
  target_link_libraries(quintaro_platform PRIVATE shell32 ole32 oleaut32 taskschd advapi32)
  # Files and the standard streams open in binary mode unless asked otherwise: a trace or a line of
  # output reads the same as on Linux, without a carriage return before each newline.
  find_file(QUINTARO_BINMODE binmode.o PATHS /usr/x86_64-w64-mingw32/lib NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(_binary_stdio ${CMAKE_SOURCE_DIR}/cmake/windows/binary_stdio.cpp)

  # The icon, made from the game's large icon picture.
  find_program(QUINTARO_ICON_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  # The picture is an output of quintaro_assets, so the icon is remade after it on every build; the
  # file is rewritten only when it changes, so nothing relinks for it.
  add_custom_target(quintaro_icon
    COMMAND ${QUINTARO_ICON_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/windows/make_icon.py
            ${QUINTARO_RUNTIME_ASSETS}/icon_0.png ${CMAKE_BINARY_DIR}/quintaro.ico
    BYPRODUCTS ${CMAKE_BINARY_DIR}/quintaro.ico
    VERBATIM)
  if(TARGET quintaro_assets)
    add_dependencies(quintaro_icon quintaro_assets)
  endif()

  # quintaro.exe is a GUI program (no console window); quintaro-cli.exe is the same program for a
  # console: the tools, headless sessions and anything whose output or exit code is wanted.
  set_target_properties(quintaro PROPERTIES WIN32_EXECUTABLE ON)
  _quintaro_windows_resource(quintaro "Quintaro")
  target_link_libraries(quintaro PRIVATE ${QUINTARO_BINMODE})
  target_sources(quintaro PRIVATE ${_binary_stdio})
  add_executable(quintaro-cli ${CMAKE_SOURCE_DIR}/src/app/main.cpp)
  target_compile_options(quintaro-cli PRIVATE ${QUINTARO_WARNINGS})
  target_link_libraries(quintaro-cli PRIVATE quintaro_app ${QUINTARO_BINMODE})
  target_sources(quintaro-cli PRIVATE ${_binary_stdio})
  _quintaro_windows_resource(quintaro-cli "Quintaro (console)")
  # The tests read and pass UTF-8 text through the same narrow APIs, so they carry the manifest too.
  file(WRITE ${CMAKE_BINARY_DIR}/generated/quintaro_tests.rc "1 24 \"${CMAKE_SOURCE_DIR}/cmake/windows/quintaro.manifest\"\n")
  add_dependencies(quintaro quintaro_icon)
  add_dependencies(quintaro-cli quintaro_icon)
  if(TARGET quintaro_assets)
    add_dependencies(quintaro-cli quintaro_assets)
  endif()

  # The DLLs go beside the executables, in the build tree as in the packages.
  file(GLOB _dlls ${QUINTARO_WINDOWS_DLL_DIR}/*.dll)
  add_custom_target(quintaro_dlls ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dlls} ${CMAKE_BINARY_DIR}
    COMMENT "Copying the DLLs beside the executables"
    VERBATIM)
  add_dependencies(quintaro quintaro_dlls)

  # The test programs sit beside the DLLs and start the console twin: the GUI program's output would
  # not reach them. Each runs as one process for all its tests: starting wine once per test would
  # take most of the run.
  get_property(_tests GLOBAL PROPERTY QUINTARO_TEST_PROGRAMS)
  foreach(_t IN LISTS _tests)
    set_target_properties(${_t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_compile_definitions(${_t} PRIVATE "QUINTARO_EXE=\"$<TARGET_FILE:quintaro-cli>\"")
    add_dependencies(${_t} quintaro-cli quintaro_dlls)
    target_link_libraries(${_t} PRIVATE ws2_32 ${QUINTARO_BINMODE})
    target_sources(${_t} PRIVATE ${CMAKE_BINARY_DIR}/generated/quintaro_tests.rc ${_binary_stdio})
    add_test(NAME ${_t} COMMAND ${_t})
    set_tests_properties(${_t} PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;WINEDEBUG=-all")
  endforeach()

  # An installed or unpacked game finds its resource tree beside the executable.
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/scene/Sprite.cpp TARGET_DIRECTORY quintaro_platform APPEND PROPERTY
    COMPILE_DEFINITIONS QUINTARO_INSTALLED_ASSETS="assets")

  # What the packages hold: the executables, their DLLs and the runtime resource tree.
  install(TARGETS quintaro quintaro-cli RUNTIME DESTINATION .)
  install(FILES ${_dlls} DESTINATION .)
  install(DIRECTORY ${QUINTARO_RUNTIME_ASSETS}/ DESTINATION assets)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
  install(DIRECTORY ${QUINTARO_WIN_DEPS}/licenses/ DESTINATION licenses)
endfunction()
