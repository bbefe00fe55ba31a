/*
 * Writes each message as one prefixed line to stderr, to a file or nowhere, as one shared LogState
 * says. The setters close any open file and change the target; the file itself is opened by the
 * first message that needs it. The state's mutex covers both, so threads may log and switch
 * targets at once.
 */
#include "platform/scene/DebugLog.h"

#include <cstdio>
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
  // Bytes in the current file, counted here so that the rotation test needs no file query per
  // message.
  std::uintmax_t size = 0;

  void Close() {
    if (out) std::fclose(out);
    out = nullptr;
  }
  // Opens the file for appending, learning how much it already holds. False when it cannot be used.
  bool Open() {
    if (out) return true;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    out = std::fopen(PathText(file).c_str(), "ab");
    if (!out) return false;
    const auto existing = std::filesystem::file_size(file, ec);
    size = ec ? 0 : existing;
    return true;
  }
  // The current file becomes FILE.1 (the older one goes) and a new one starts.
  void Rotate() {
    // Closed first because an open file may refuse to be renamed on some systems, and because Open
    // returns early while out is set.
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

void DebugLog(std::string_view message) {
  char prefix[64];
  if (Scene* s = Scene::Current())
    std::snprintf(prefix, sizeof prefix, "[quintaro %.3f] ", s->GameTime());
  else
    std::snprintf(prefix, sizeof prefix, "[quintaro] ");
  std::string line = prefix;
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
      // With a limit of 1048576, a size of 1048500 and a 100-byte line make 1048600, so the file
      // is rotated first. An empty file takes its line whatever the length, as rotating would gain
      // nothing.
      if (st.size > 0 && st.size + line.size() > st.maxBytes) {
        st.Rotate();
        if (!st.Open()) return;
      }
      st.size += std::fwrite(line.data(), 1, line.size(), st.out);
      // Flushed per line, so that a crash of the program does not take buffered lines with it.
      std::fflush(st.out);
      return;
  }
}

void SetDebugLogFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  // Handed on before the lock is taken: the mutex is not recursive, and the other setter locks it
  // too.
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
