# The runtime resource tree under ${QUINTARO_RUNTIME_ASSETS}: pictures (Images/*.png, icon_*.png),
# the 9-slice table (slices.txt), fonts with their licences (Fonts/) and sound clips (Sounds/*.wav),
# all made by the generators in tools/assets/ from sources kept in the repository and Debian packages.
#
#   cmake --build build --target quintaro_assets        (or `make assets`) makes or refreshes the tree
#   cmake --build build --target quintaro_contact_sheet (or `make contact-sheet`) writes
#                                                        build/contact-sheet.png for review
#
# Each generator is one custom command whose outputs it lists itself (--list, read at configure time),
# so a generator runs again only when its script, the shared SVG helpers or a system file it reads
# (--inputs) changes, or when one of its outputs is missing.

# Debian's python3-pil and python3-fonttools belong to the system interpreter; a python3 found earlier
# on PATH (a version manager's shim, a virtualenv) would not see them.
find_program(QUINTARO_ASSET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QUINTARO_ASSET_PYTHON)
  find_program(QUINTARO_ASSET_PYTHON NAMES python3 REQUIRED)
endif()
find_program(QUINTARO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(QUINTARO_SOX sox REQUIRED)

set(_asset_tools ${CMAKE_SOURCE_DIR}/tools/assets)
set(_asset_out ${QUINTARO_RUNTIME_ASSETS})

# _quintaro_generator(<name> <script> [EXTRA_DEPENDS files...]): adds the custom command of one
# generator and appends its outputs to _quintaro_asset_outputs.
function(_quintaro_generator name script)
  cmake_parse_arguments(ARG "" "" "EXTRA_DEPENDS" ${ARGN})
  set(_script ${_asset_tools}/${script})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_script})
  foreach(_what list inputs)
    execute_process(COMMAND ${QUINTARO_ASSET_PYTHON} ${_script} --${_what}
      OUTPUT_VARIABLE _text RESULT_VARIABLE _rc ERROR_VARIABLE _err)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "${script} --${_what} failed: ${_err}"
        "Install the packages of tools/debian-packages.txt (make deps).")
    endif()
    string(STRIP "${_text}" _text)
    string(REPLACE "\n" ";" _${_what} "${_text}")
  endforeach()
  foreach(_in IN LISTS _inputs)
    if(NOT EXISTS ${_in})
      message(FATAL_ERROR "${script} reads ${_in}, which is missing: "
        "install the packages of tools/debian-packages.txt (make deps).")
    endif()
  endforeach()
  list(TRANSFORM _list PREPEND ${_asset_out}/)
  add_custom_command(OUTPUT ${_list}
    COMMAND ${QUINTARO_ASSET_PYTHON} ${_script} --out ${_asset_out}
    DEPENDS ${_script} ${_inputs} ${ARG_EXTRA_DEPENDS}
    COMMENT "Generating ${name}"
    VERBATIM)
  set(_quintaro_asset_outputs ${_quintaro_asset_outputs} ${_list} PARENT_SCOPE)
endfunction()

set(_quintaro_asset_outputs)
_quintaro_generator("fonts" make_fonts.py)
_quintaro_generator("pictures" make_images.py EXTRA_DEPENDS ${_asset_tools}/svgkit.py)
_quintaro_generator("sounds" make_sounds.py)

add_custom_target(quintaro_assets ALL DEPENDS ${_quintaro_asset_outputs})

# A review aid, never part of the default build.
add_custom_target(quintaro_contact_sheet
  COMMAND ${QUINTARO_ASSET_PYTHON} ${_asset_tools}/contact_sheet.py ${_asset_out}
          ${CMAKE_BINARY_DIR}/contact-sheet.png
  COMMAND ${CMAKE_COMMAND} -E echo "Wrote ${CMAKE_BINARY_DIR}/contact-sheet.png"
  DEPENDS ${_asset_tools}/contact_sheet.py
  VERBATIM)
add_dependencies(quintaro_contact_sheet quintaro_assets)
