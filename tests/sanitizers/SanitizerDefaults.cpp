// The defaults of the sanitizer runtimes, built into every program of a sanitizer build. The
// runtime asks for them itself; an ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS in the environment
// still adds to and overrides them.
#include "LsanSuppressions.h"

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// tests/sanitizers/lsan.supp: each entry says why it is there.
const char* __lsan_default_suppressions() { return QUINTARO_LSAN_SUPPRESSIONS; }
}
