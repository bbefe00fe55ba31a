# Run by CPack on the staged package tree before it is packed (CPACK_PRE_BUILD_SCRIPTS).
#  - strips the program as dh_strip does (symbols, .comment and .note);
#  - replaces each font that is a Debian package's file byte for byte with a relative link to it;
#  - adds the package's lintian overrides (each with its reason in the file);
#  - dates every file of the package at the release (SOURCE_DATE_EPOCH, which CPack's archives obey).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_QUINTARO_SOURCE_DATE_EPOCH})
endif()
file(GLOB_RECURSE _programs LIST_DIRECTORIES false
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/${CPACK_QUINTARO_PROGRAM}")
if(NOT _programs)
  message(FATAL_ERROR "the staged tree in ${CPACK_TEMPORARY_INSTALL_DIRECTORY} has no ${CPACK_QUINTARO_PROGRAM}")
endif()
foreach(_program IN LISTS _programs)
  execute_process(COMMAND ${CPACK_QUINTARO_STRIP} --remove-section=.comment --remove-section=.note ${_program}
    COMMAND_ERROR_IS_FATAL ANY)
  # <stage>/usr/games/quintaro -> <stage>/usr
  get_filename_component(_usr ${_program} DIRECTORY)
  get_filename_component(_usr ${_usr} DIRECTORY)
  foreach(_link IN LISTS CPACK_QUINTARO_FONT_LINKS)
    string(REGEX REPLACE "=.*$" "" _in_tree "${_link}")
    string(REGEX REPLACE "^[^=]*=" "" _system "${_link}")
    set(_staged ${_usr}/${CPACK_QUINTARO_DATADIR}/${_in_tree})
    file(SHA256 ${_staged} _ours)
    file(SHA256 ${_system} _theirs)
    if(NOT _ours STREQUAL _theirs)
      message(FATAL_ERROR "${_in_tree} is no longer the same file as ${_system}")
    endif()
    # Both under /usr: a link relative to the font's own directory.
    get_filename_component(_from ${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_QUINTARO_DATADIR}/${_in_tree} DIRECTORY)
    file(RELATIVE_PATH _target ${_from} ${_system})
    file(REMOVE ${_staged})
    file(CREATE_LINK ${_target} ${_staged} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${_usr}/share/lintian/overrides)
  file(COPY_FILE ${CPACK_QUINTARO_LINTIAN_OVERRIDES} ${_usr}/share/lintian/overrides/quintaro)
endforeach()
