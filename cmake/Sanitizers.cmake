# Sanitizer builds (the asan preset): AddressSanitizer with LeakSanitizer, and UndefinedBehaviorSanitizer,
# on every target. Each program carries its own defaults (tests/sanitizers/SanitizerDefaults.cpp): leak
# checking on, the first undefined behaviour fatal, and the suppressions of leaks inside Debian's own
# libraries, so a test that starts the game with an environment of its own is checked the same way.
option(QUINTARO_SANITIZE "Build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUINTARO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
  # The suppressions go into the programs as text, read here at configure time.
  set(_supp ${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_supp})
  file(READ ${_supp} QUINTARO_LSAN_SUPPRESSIONS)
  configure_file(${CMAKE_SOURCE_DIR}/tests/sanitizers/LsanSuppressions.h.in
    ${CMAKE_BINARY_DIR}/generated/sanitizers/LsanSuppressions.h @ONLY)
  add_library(quintaro_sanitizer_defaults OBJECT ${CMAKE_SOURCE_DIR}/tests/sanitizers/SanitizerDefaults.cpp)
  target_include_directories(quintaro_sanitizer_defaults PRIVATE ${CMAKE_BINARY_DIR}/generated/sanitizers)
  # Every program links the defaults in (a static library's copy would never be pulled in).
  link_libraries(quintaro_sanitizer_defaults)
endif()
