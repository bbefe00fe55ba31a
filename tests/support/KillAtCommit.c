/* Loaded with LD_PRELOAD into a game under test: counts the commits of the preference store
 * (the SQLite file named prefs.sqlite) and, when QUINTARO_KILL_AT_COMMIT=N is set, kills the
 * process with SIGKILL just before the N-th one reaches the disk. With
 * QUINTARO_COUNT_COMMITS=FILE the number of commits made is written there at a normal exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static long commits = 0;
static long killAt = 0;

static int BeforeCommit(void* unused) {
  (void)unused;
  if (++commits == killAt) raise(SIGKILL);
  return 0; /* go on with the commit */
}

static int IsPrefsStore(const char* filename) {
  const char* name = "/prefs.sqlite";
  const size_t n = strlen(filename), m = strlen(name);
  return n >= m && strcmp(filename + n - m, name) == 0;
}

int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  typedef int (*OpenFn)(const char*, sqlite3**, int, const char*);
  static OpenFn real = NULL;
  if (!real) real = (OpenFn)dlsym(RTLD_NEXT, "sqlite3_open_v2");
  const int rc = real(filename, db, flags, vfs);
  if (rc == SQLITE_OK && filename && IsPrefsStore(filename)) {
    const char* at = getenv("QUINTARO_KILL_AT_COMMIT");
    if (at) killAt = atol(at);
    sqlite3_commit_hook(*db, BeforeCommit, NULL);
  }
  return rc;
}

__attribute__((destructor)) static void WriteCount(void) {
  const char* path = getenv("QUINTARO_COUNT_COMMITS");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "%ld\n", commits);
  fclose(f);
}
