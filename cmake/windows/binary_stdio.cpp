// Linked into each Windows executable: standard output and error are written in binary mode, so
// a line printed by the tools ends in "\n" as on Linux, not in "\r\n".
#include <fcntl.h>
#include <io.h>
#include <cstdio>

__attribute__((constructor)) static void quintaro_binary_stdio() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
