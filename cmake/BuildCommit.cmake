# Run at every build (cmake -P): writes OUT, a source that names the commit the program is built
# from, and rewrites it only when that changed, so an unchanged tree relinks nothing.
#   -DSOURCE_DIR=<the source tree> -DOUT=<generated .cpp>
set(_commit "unknown")
set(_dirty false)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse HEAD
    OUTPUT_VARIABLE _head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc ERROR_QUIET)
  if(_rc EQUAL 0 AND _head MATCHES "^[0-9a-f]+$")
    set(_commit ${_head})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE _changes RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0 AND NOT _changes STREQUAL "")
      set(_dirty true)
    endif()
  endif()
endif()
set(_text "// Written by cmake/BuildCommit.cmake at build time.\n#include \"app/BuildCommit.h\"\n\n"
  "namespace quintaro::cli {\n\nconst char* BuildCommit() { return \"${_commit}\"; }\n"
  "bool BuildCommitHadChanges() { return ${_dirty}; }\n\n}  // namespace quintaro::cli\n")
if(EXISTS ${OUT})
  file(READ ${OUT} _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${_text}")
