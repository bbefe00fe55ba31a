/* The faulty-main-file VFS of FaultyMainFile.c, for the tests' own process. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Makes it SQLite's default VFS (once); files opened before keep theirs. 0 when it cannot. */
int QuintaroInstallFaultyMainFile(void);
/* While on, writes to a store's main file (prefs.sqlite) fail with an I/O error. */
void QuintaroFailMainFileWrites(int on);

#ifdef __cplusplus
}
#endif
