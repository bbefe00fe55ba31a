# `make package`: build/quintaro_<version>_<arch>.deb from the install rules (cmake/Install.cmake)
# with CPack. What CPack leaves out for a clean Debian package is done here or, on the staged tree,
# by cmake/PackageTree.cmake: a description, the program stripped as dh_strip does, shared library
# dependencies from dpkg-shlibdeps, and the fonts that are a Debian package's files byte for byte
# turned into relative links to those files, with a dependency on their package (a `cmake --install`
# tree keeps its own copies).

# The unchanged fonts and the packages that hold them, as the font generator reports them.
execute_process(COMMAND ${QUINTARO_ASSET_PYTHON} ${CMAKE_SOURCE_DIR}/tools/assets/make_fonts.py --unchanged
  OUTPUT_VARIABLE _unchanged OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" _unchanged "${_unchanged}")
set(_font_links)
set(_font_packages)
foreach(_pair IN LISTS _unchanged)
  separate_arguments(_pair UNIX_COMMAND "${_pair}")
  list(GET _pair 0 _in_tree)
  list(GET _pair 1 _system)
  execute_process(COMMAND dpkg-query -S ${_system} OUTPUT_VARIABLE _owner RESULT_VARIABLE _rc
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "no Debian package holds ${_system}: install tools/debian-packages.txt")
  endif()
  string(REGEX REPLACE ":.*$" "" _owner "${_owner}")
  list(APPEND _font_links "${_in_tree}=${_system}")
  list(APPEND _font_packages ${_owner})
endforeach()
list(REMOVE_DUPLICATES _font_packages)
list(JOIN _font_packages ", " _font_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quintaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUINTARO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUINTARO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUINTARO_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "classic three-reel slot machine game
One machine with three reels and one payline, themed on red, white and blue
sevens and bars. Bet one to three credits a spin and win from a fixed pay
table; marked bars nudge onto the payline when they stop just above or below
it. Credits are played for fun only: free credits come every four hours, every
day and for a watched house video, and a local leaderboard and eleven
achievements keep the score.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_font_depends}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libnotify-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES OFF)  # PackageTree.cmake strips as Debian does

# Every date in the package is the release's (the changelog's first entry), so two builds of the
# same source give the same bytes; a SOURCE_DATE_EPOCH in CPack's environment wins over it.
execute_process(COMMAND date -u -d "${QUINTARO_RELEASE_TIME}" +%s OUTPUT_VARIABLE _release_epoch
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_QUINTARO_SOURCE_DATE_EPOCH ${_release_epoch})

# Read back by PackageTree.cmake inside CPack.
set(CPACK_QUINTARO_PROGRAM ${QUINTARO_INSTALL_BINDIR}/quintaro)
set(CPACK_QUINTARO_DATADIR ${QUINTARO_INSTALL_DATADIR})
set(CPACK_QUINTARO_FONT_LINKS "${_font_links}")
set(CPACK_QUINTARO_STRIP ${CMAKE_STRIP})
set(CPACK_QUINTARO_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/quintaro.lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageTree.cmake)

include(CPack)
