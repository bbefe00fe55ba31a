// The defaults of the sanitizer runtimes, built into every program of a sanitizer build. The
// runtime asks for them itself; an ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS in the environment
// still adds to and overrides them.
#include "LsanSuppressions.h"

extern "C" {

// The crash tests preload a shim into the game (tests/support/KillAtCommit.c), which puts it before
// the runtime in the library list: that is allowed here.
const char* __asan_default_options() {
  return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0";
}

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// tests/sanitizers/lsan.supp: each entry says why it is there.
const char* __lsan_default_suppressions() { return QUINTARO_LSAN_SUPPRESSIONS; }
}
