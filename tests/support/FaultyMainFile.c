/* An SQLite VFS over the default one that can make every write to a store's main file fail with an
 * I/O error, while its -wal and -shm are written as usual: commits still reach the journal, but no
 * checkpoint can copy them into the file. The platform's tests install it in their own process;
 * built as a module and loaded with LD_PRELOAD it installs itself into a game under test, failing
 * the writes to prefs.sqlite when QUINTARO_FAIL_MAIN_WRITES is set. */
#include "support/FaultyMainFile.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <string.h>

static sqlite3_vfs* real_vfs = NULL;
static sqlite3_vfs faulty_vfs;
static int failing = 0;

typedef struct {
  sqlite3_file base;
  int main_store; /* the store's main file */
  sqlite3_file* real; /* right after this struct, in the same allocation */
} FaultyFile;

static sqlite3_file* Real(sqlite3_file* f) { return ((FaultyFile*)f)->real; }

static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
static int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), buf, n, at); }
static int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  if (failing && ((FaultyFile*)f)->main_store) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (failing && ((FaultyFile*)f)->main_store) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
static int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
static int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
static int ShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  /* No memory-mapped pages: every write goes through Write. */
  (void)f, (void)at, (void)n;
  *out = NULL;
  return SQLITE_OK;
}
static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { (void)f, (void)at, (void)p; return SQLITE_OK; }

static const sqlite3_io_methods methods = {3,        Close,      Read,      Write,    Truncate,   Sync,
                                           FileSize, Lock,       Unlock,    CheckReservedLock, FileControl,
                                           SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
                                           ShmUnmap, Fetch,      Unfetch};

/* prefs.sqlite in any directory, named with either separator (Windows gives SQLite backslashes). */
static int IsStoreFile(const char* name) {
  const char* tail = "prefs.sqlite";
  const size_t n = name ? strlen(name) : 0, m = strlen(tail);
  return n > m && strcmp(name + n - m, tail) == 0 && (name[n - m - 1] == '/' || name[n - m - 1] == '\\');
}

static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  (void)vfs;
  FaultyFile* ff = (FaultyFile*)f;
  ff->real = (sqlite3_file*)(ff + 1);
  ff->main_store = (flags & SQLITE_OPEN_MAIN_DB) && IsStoreFile(name);
  const int rc = real_vfs->xOpen(real_vfs, name, ff->real, flags, outFlags);
  f->pMethods = rc == SQLITE_OK && ff->real->pMethods ? &methods : NULL;
  return rc;
}

int QuintaroInstallFaultyMainFile(void) {
  if (real_vfs) return 1;
  real_vfs = sqlite3_vfs_find(NULL);
  if (!real_vfs) return 0;
  faulty_vfs = *real_vfs;
  faulty_vfs.zName = "quintaro-faulty-main-file";
  faulty_vfs.szOsFile = (int)sizeof(FaultyFile) + real_vfs->szOsFile;
  faulty_vfs.xOpen = Open;
  return sqlite3_vfs_register(&faulty_vfs, 1) == SQLITE_OK;
}

void QuintaroFailMainFileWrites(int on) { failing = on; }

#ifdef QUINTARO_FAULTY_MAIN_FILE_PRELOAD
__attribute__((constructor)) static void InstallInTheGame(void) {
  if (!getenv("QUINTARO_FAIL_MAIN_WRITES")) return;
  if (QuintaroInstallFaultyMainFile()) failing = 1;
}
#endif
