# Install rules: `cmake --install build --prefix PREFIX` puts the game where a desktop looks for it.
#
#   PREFIX/games/quintaro                         the program
#   PREFIX/share/games/quintaro/                  its runtime tree (pictures, fonts, sounds), found
#                                                 relative to the program (platform/system/AssetFiles.h)
#   PREFIX/share/applications/<id>.desktop        the menu entry
#   PREFIX/share/metainfo/<id>.metainfo.xml       AppStream metadata (software centres)
#   PREFIX/share/icons/hicolor/*/apps/quintaro.*  the icon, 48 to 512 px and scalable
#   PREFIX/share/man/man6/quintaro.6.gz           the manual page
#   PREFIX/share/doc/quintaro/                    copyright and changelog
#
# Everything here is made in build/desktop from packaging/ and the build settings (who, where, the
# licence, the desktop id). build/desktop/screenshot.png is the screenshot the metainfo points at: a
# scripted headless session, to be published at QUINTARO_SCREENSHOT_URL.
include(GNUInstallDirs)

set(QUINTARO_INSTALL_BINDIR games)
set(QUINTARO_INSTALL_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/games/quintaro)
set(QUINTARO_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quintaro)
set(_desktop ${CMAKE_BINARY_DIR}/desktop)
set(_packaging ${CMAKE_SOURCE_DIR}/packaging)

# The program finds the installed tree from its own place, whatever the prefix.
file(RELATIVE_PATH _tree_from_program /prefix/${QUINTARO_INSTALL_BINDIR} /prefix/${QUINTARO_INSTALL_DATADIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/scene/Sprite.cpp TARGET_DIRECTORY quintaro_platform APPEND PROPERTY
  COMPILE_DEFINITIONS QUINTARO_INSTALLED_ASSETS="${_tree_from_program}")

# The release the changelog's first entry names is this project's version, and its date is the
# release date of the metainfo and the manual page (and, as SOURCE_DATE_EPOCH, every file date in
# the package: cmake/Package.cmake).
file(STRINGS ${_packaging}/changelog.in _changelog)
list(GET _changelog 0 _first)
if(NOT _first MATCHES "^quintaro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog.in starts with '${_first}', not version ${PROJECT_VERSION}")
endif()
foreach(_line IN LISTS _changelog)
  if(_line MATCHES "^ -- .*  ([A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9:]+ [+-][0-9]+)$")
    set(QUINTARO_RELEASE_TIME "${CMAKE_MATCH_1}")
    set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND _months ${CMAKE_MATCH_3} _m)
    math(EXPR _m "${_m} + 1")
    if(_m LESS 10)
      set(_m "0${_m}")
    endif()
    set(QUINTARO_RELEASE_DATE "${CMAKE_MATCH_4}-${_m}-${CMAKE_MATCH_2}")
    break()
  endif()
endforeach()
if(NOT QUINTARO_RELEASE_DATE)
  message(FATAL_ERROR "packaging/changelog.in: no dated trailer line")
endif()
string(REGEX REPLACE " <.*$" "" QUINTARO_MAINTAINER_NAME "${QUINTARO_MAINTAINER}")
file(READ ${CMAKE_SOURCE_DIR}/LICENSE QUINTARO_LICENSE_TEXT)

configure_file(${_packaging}/quintaro.desktop.in ${_desktop}/${QUINTARO_DESKTOP_ID}.desktop @ONLY)
configure_file(${_packaging}/quintaro.metainfo.xml.in ${_desktop}/${QUINTARO_DESKTOP_ID}.metainfo.xml @ONLY)
configure_file(${_packaging}/quintaro.6.in ${_desktop}/quintaro.6 @ONLY)
configure_file(${_packaging}/changelog.in ${_desktop}/changelog @ONLY)
configure_file(${_packaging}/copyright.in ${_desktop}/copyright @ONLY)

foreach(_doc quintaro.6 changelog)
  add_custom_command(OUTPUT ${_desktop}/${_doc}.gz
    COMMAND ${CMAKE_COMMAND} -DIN=${_desktop}/${_doc} -DOUT=${_desktop}/${_doc}.gz -P ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${_desktop}/${_doc} ${CMAKE_SOURCE_DIR}/cmake/Gzip.cmake
    VERBATIM)
endforeach()

# The screenshot: a fresh player's first spin, on the virtual clock, in a data and cache directory of
# its own.
add_custom_command(OUTPUT ${_desktop}/screenshot.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_desktop}/screenshot-home
  COMMAND ${CMAKE_COMMAND} -E env XDG_CACHE_HOME=${_desktop}/screenshot-home/cache
          $<TARGET_FILE:quintaro> --headless --seed 1 --now 2026-12-23T10:00:00Z
          --data-dir ${_desktop}/screenshot-home/data --script ${_packaging}/screenshot-session.txt
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_desktop}/screenshot-home
  WORKING_DIRECTORY ${_desktop}
  DEPENDS quintaro quintaro_assets ${_packaging}/screenshot-session.txt
  COMMENT "Taking the screenshot of the metainfo"
  VERBATIM)
add_custom_target(quintaro_desktop ALL DEPENDS ${_desktop}/quintaro.6.gz ${_desktop}/changelog.gz ${_desktop}/screenshot.png)

install(TARGETS quintaro RUNTIME DESTINATION ${QUINTARO_INSTALL_BINDIR})
# The icon theme gets the icons; the tree keeps only the one the window shows.
install(DIRECTORY ${QUINTARO_RUNTIME_ASSETS}/ DESTINATION ${QUINTARO_INSTALL_DATADIR}
  PATTERN "Icons" EXCLUDE)
install(FILES ${QUINTARO_RUNTIME_ASSETS}/Icons/quintaro_64.png DESTINATION ${QUINTARO_INSTALL_DATADIR}/Icons)
foreach(_size 48 64 128 256 512)
  install(FILES ${QUINTARO_RUNTIME_ASSETS}/Icons/quintaro_${_size}.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${_size}x${_size}/apps RENAME quintaro.png)
endforeach()
install(FILES ${QUINTARO_RUNTIME_ASSETS}/Icons/quintaro.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${_desktop}/${QUINTARO_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${_desktop}/${QUINTARO_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${_desktop}/quintaro.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_desktop}/copyright ${_desktop}/changelog.gz DESTINATION ${QUINTARO_INSTALL_DOCDIR})
