#include "platform/store/KeepAside.h"

#include <system_error>

namespace quintaro {

namespace fs = std::filesystem;

std::string DatedSuffix(const Clock& clock) {
  // Sortable, and no characters a shell or another file system would trip over.
  std::string out;
  for (char c : FormatDateTime(clock.UtcNow())) {
    if (c >= '0' && c <= '9') out += c;
    else if (c == ' ') out += '-';
  }
  return out;
}

std::variant<fs::path, std::string> KeepAside(const fs::path& file, const Clock& clock) {
  const std::string base = file.string() + ".broken-" + DatedSuffix(clock);
  std::error_code ec;
  fs::path aside = base;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n)
    aside = base + "." + std::to_string(n);
  // The main file first: if that cannot move, nothing has changed. The WAL must go with it, or
  // the fresh file would replay the old one's frames.
  for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
    const fs::path from = file.string() + companion;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, aside.string() + companion, ec);
    if (ec) return "cannot move " + from.string() + " aside: " + ec.message();
  }
  return aside;
}

}  // namespace quintaro
