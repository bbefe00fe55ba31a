#include "platform/store/WalFiles.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace quintaro {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t WAL_MAGIC_LE = 0x377f0682;  // checksums over little-endian words
constexpr std::uint32_t WAL_MAGIC_BE = 0x377f0683;  // ... over big-endian words
constexpr std::uint32_t WAL_VERSION = 3007000;
constexpr std::size_t WAL_HEADER = 32;
constexpr std::size_t FRAME_HEADER = 24;

std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t Le32(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// The journal's running checksum: pairs of 32-bit words in the byte order its magic names.
struct Checksum {
  std::uint32_t s0 = 0, s1 = 0;
  void Add(const unsigned char* p, std::size_t n, bool bigEndian) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      s0 += (bigEndian ? Be32(p + i) : Le32(p + i)) + s1;
      s1 += (bigEndian ? Be32(p + i + 4) : Le32(p + i + 4)) + s0;
    }
  }
  bool Matches(const unsigned char* stored) const { return Be32(stored) == s0 && Be32(stored + 4) == s1; }
};

std::vector<unsigned char> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> ReadHeader(const fs::path& p) {
  std::vector<unsigned char> bytes(100);
  std::ifstream in(p, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::optional<std::string> CheckWal(const std::vector<unsigned char>& wal, const std::vector<unsigned char>& main) {
  if (wal.empty()) return std::nullopt;  // nothing in it to lose
  if (wal.size() < WAL_HEADER) return "its journal (-wal) is cut short inside its header";
  const std::uint32_t magic = Be32(wal.data());
  if ((magic != WAL_MAGIC_LE && magic != WAL_MAGIC_BE) || Be32(wal.data() + 4) != WAL_VERSION)
    return "its journal (-wal) is damaged: not a journal header";
  const bool bigEndian = magic == WAL_MAGIC_BE;
  Checksum sum;
  sum.Add(wal.data(), 24, bigEndian);
  if (!sum.Matches(wal.data() + 24)) return "its journal (-wal) is damaged: its header fails its checksum";

  // The main file's page size and journal mode, from its 100-byte header.
  if (main.size() < 100) return std::nullopt;  // not a database: opening it will say so
  std::uint32_t mainPage = (std::uint32_t{main[16]} << 8) | main[17];
  if (mainPage == 1) mainPage = 65536;
  const std::uint32_t pageSize = Be32(wal.data() + 8);
  if (main[18] != 2 || main[19] != 2) return "its journal (-wal) belongs to another database: the file is not in WAL mode";
  if (pageSize != mainPage) return "its journal (-wal) belongs to another database: its page size differs";

  // Frames of this generation carry the header's salts and chain their checksums. Past a frame
  // that breaks the chain, SQLite drops everything: fine for the torn end of a transaction that
  // never committed, or for the frames of an older generation the journal started over on, but
  // frames of this generation further on mean the break is damage in the middle (the very first
  // frame's header included), and the commits after it would be lost.
  const unsigned char* salts = wal.data() + 16;
  const std::size_t frame = FRAME_HEADER + pageSize;
  std::size_t at = WAL_HEADER;
  for (; at + frame <= wal.size(); at += frame) {
    const unsigned char* h = wal.data() + at;
    if (Be32(h + 8) != Be32(salts) || Be32(h + 12) != Be32(salts + 4)) break;  // an older generation, or damage
    Checksum next = sum;
    next.Add(h, 8, bigEndian);
    next.Add(h + FRAME_HEADER, pageSize, bigEndian);
    if (Be32(h) == 0 || !next.Matches(h + 16)) break;
    sum = next;
  }
  for (at += frame; at + FRAME_HEADER <= wal.size(); at += frame) {
    const unsigned char* h = wal.data() + at;
    if (Be32(h + 8) == Be32(salts) && Be32(h + 12) == Be32(salts + 4))
      return "its journal (-wal) is damaged: a frame in the middle fails its checksum";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WhyJournalIsNotOwned(const fs::path& mainFile) {
  std::error_code ec;
  const fs::path wal = mainFile.string() + "-wal", shm = mainFile.string() + "-shm";
  const bool hasWal = fs::exists(wal, ec), hasShm = fs::exists(shm, ec);
  if (!hasWal && !hasShm) return std::nullopt;
  if (!fs::exists(mainFile, ec)) return "its journal is there but the database file is missing";
  const auto mainSize = fs::file_size(mainFile, ec);
  if (!ec && mainSize == 0) return "the database file is empty beside its journal";
  if (!hasWal) return std::nullopt;  // a -shm alone is only an index, rebuilt from the journal
  return CheckWal(ReadAll(wal), ReadHeader(mainFile));
}

}  // namespace quintaro
