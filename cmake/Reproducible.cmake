# Builds that do not depend on where the tree or the build directory is: the paths that the compiler
# writes into objects (debug information, __FILE__ in assertions and logs) are relative to them, and
# a Windows program's header carries no link time. Together with the release date that the
# packages take from the changelog, two builds of one commit in two places make the same packages
# (tools/reproducible.sh checks the .deb, the ZIP and the web bundle).
#
# The build directory is mapped last: when it lies inside the source tree, its own map is the one
# that names its files (of the maps that match, the compiler takes the last).
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
