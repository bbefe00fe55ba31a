#include "platform/scene/DebugLog.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/scene/Scene.h"
#include "platform/system/Paths.h"

namespace quintaro {

namespace {

enum class Target { Stderr, File, Off };

struct LogState {
  std::mutex mutex;
  Target target = Target::Stderr;
  std::filesystem::path file;
  std::uintmax_t maxBytes = MAX_DEBUG_LOG_BYTES;
  std::FILE* out = nullptr;
  std::uintmax_t size = 0;

  void Close() {
    if (out) std::fclose(out);
    out = nullptr;
  }
  // Opens the file for appending, learning how much it already holds. False when it cannot be used.
  // The game and the reminder agent write the same file: when the other one has moved it aside, the
  // file this one holds open is not the file at the path any more, and the new one is opened.
  bool Open() {
    if (out && !MovedAway()) {
      Resize();
      return true;
    }
    Close();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    out = std::fopen(PathText(file).c_str(), "ab");
    if (!out) return false;
    const auto existing = std::filesystem::file_size(file, ec);
    size = ec ? 0 : existing;
    return true;
  }
  bool MovedAway() const {
#ifdef _WIN32
    return false;  // a file another process has open cannot be renamed there anyway
#else
    struct stat held {}, named {};
    if (::fstat(::fileno(out), &held) != 0 || ::stat(PathText(file).c_str(), &named) != 0) return true;
    return held.st_ino != named.st_ino || held.st_dev != named.st_dev;
#endif
  }
  // What the file holds now, with what other processes appended.
  void Resize() {
#ifndef _WIN32
    struct stat now {};
    if (::fstat(::fileno(out), &now) == 0) size = static_cast<std::uintmax_t>(now.st_size);
#endif
  }
  // The current file becomes FILE.1 (the older one goes) and a new one starts.
  void Rotate() {
    Close();
    std::error_code ec;
    std::filesystem::path older = file;
    older += ".1";
    std::filesystem::rename(file, older, ec);
    if (ec) std::filesystem::remove(file, ec);  // a log that cannot be moved is dropped rather than grown
  }
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

namespace {

// "2026-05-01 14:03:22.517 +0200 ": the local date and time with the zone's offset, so that a line
// says when it was written wherever the player lives.
std::string LocalStamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{}, utc{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
  gmtime_s(&utc, &seconds);
#else
  localtime_r(&seconds, &local);
  gmtime_r(&seconds, &utc);
#endif
  // The zone's offset from the two readings (strftime's %z is empty on some systems).
  int days = local.tm_yday - utc.tm_yday;
  if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
  const int offset = days * 1440 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
  char date[40] = "";
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  char out[80];
  std::snprintf(out, sizeof out, "%s.%03d %c%02d%02d ", date, static_cast<int>(millis), offset < 0 ? '-' : '+',
                std::abs(offset) / 60, std::abs(offset) % 60);
  return out;
}

std::string& SourceName() {
  static std::string name = "quintaro";
  return name;
}

}  // namespace

void SetDebugLogSource(std::string_view name) { SourceName() = name; }

void DebugLog(std::string_view message) {
  char prefix[96];
  if (Scene* s = Scene::Current())
    std::snprintf(prefix, sizeof prefix, "[%s %.3f] ", SourceName().c_str(), s->GameTime());
  else
    std::snprintf(prefix, sizeof prefix, "[%s] ", SourceName().c_str());
  std::string line = LocalStamp() + prefix;
  line.append(message);
  line += '\n';

  LogState& st = State();
  std::lock_guard lock(st.mutex);
  switch (st.target) {
    case Target::Off:
      return;
    case Target::Stderr:
      std::fwrite(line.data(), 1, line.size(), stderr);
      return;
    case Target::File:
      if (!st.Open()) return;
      if (st.size > 0 && st.size + line.size() > st.maxBytes) {
        st.Rotate();
        if (!st.Open()) return;
      }
      st.size += std::fwrite(line.data(), 1, line.size(), st.out);
      std::fflush(st.out);
      return;
  }
}

void SetDebugLogFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  if (file.empty()) return SetDebugLogToStderr();
  LogState& st = State();
  std::lock_guard lock(st.mutex);
  st.Close();
  st.target = Target::File;
  st.file = file;
  st.maxBytes = maxBytes;
}

void SetDebugLogToStderr() {
  LogState& st = State();
  std::lock_guard lock(st.mutex);
  st.Close();
  st.target = Target::Stderr;
}

bool DebugLogIsStderr() {
  LogState& st = State();
  std::lock_guard lock(st.mutex);
  return st.target == Target::Stderr;
}

void SetDebugLogOff() {
  LogState& st = State();
  std::lock_guard lock(st.mutex);
  st.Close();
  st.target = Target::Off;
}

void ConfigureDebugLog(const std::filesystem::path& dataDir) {
  const char* env = std::getenv("QUINTARO_DEBUG_LOG");
  const std::string choice = env ? env : "";
  if (choice == "off") return SetDebugLogOff();
  if (choice == "stderr") return SetDebugLogToStderr();
  if (!choice.empty()) return SetDebugLogFile(choice);
  if (dataDir.empty()) return SetDebugLogToStderr();
  SetDebugLogFile(dataDir / "debug.log");
}

std::string Logger::NodeName(const Node* node) { return node ? node->Name() : std::string("null"); }

bool Logger::isDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

}  // namespace quintaro
