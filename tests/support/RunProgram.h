// Runs a program with an argument list (no shell) and collects its exit code, stdout and stderr,
// on POSIX (posix_spawn) and on Windows (CreateProcessW).
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace quintaro::test {

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

struct RunOptions {
  // "NAME=value" entries. With `only_env` they are the whole environment (on Windows the system's
  // own variables are kept: a program cannot start without them); else they are added.
  std::vector<std::string> env;
  bool only_env = false;
};

namespace detail {

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
inline std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// One argument quoted the way the C runtime splits a command line.
inline void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  for (size_t i = 0;; ++i) {
    size_t slashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++slashes;
    if (i == arg.size()) {
      line.append(slashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(slashes * 2 + 1, L'\\');
    } else {
      line.append(slashes, L'\\');
    }
    line += arg[i];
  }
  line += L'"';
}

inline bool KeptOnWindows(const std::wstring& entry) {
  static const wchar_t* kKept[] = {L"SYSTEMROOT=", L"SYSTEMDRIVE=", L"WINDIR=", L"TEMP=", L"TMP=",
                                   L"PATH=", L"COMSPEC=", L"WINE"};
  std::wstring upper(entry);
  for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
  for (const wchar_t* k : kKept)
    if (upper.rfind(k, 0) == 0) return true;
  return false;
}
#endif

}  // namespace detail

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const RunOptions& options = {}) {
  ProgramResult r;
#ifdef _WIN32
  std::wstring line;
  detail::AppendQuoted(line, detail::Wide(program));
  for (const auto& a : args) detail::AppendQuoted(line, detail::Wide(a));

  // The environment block: the inherited (or kept) entries, then ours, which win.
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      std::wstring e(p);
      if (!options.only_env || detail::KeptOnWindows(e)) entries.push_back(e);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& e : options.env) {
    const std::wstring w = detail::Wide(e);
    const std::wstring name = w.substr(0, w.find(L'=') + 1);
    std::erase_if(entries, [&](const std::wstring& x) { return _wcsnicmp(x.c_str(), name.c_str(), name.size()) == 0; });
    entries.push_back(w);
  }
  std::wstring env_block;
  for (const auto& e : entries) env_block += e + L'\0';
  env_block += L'\0';

  // Output comes back through pipes, read while the child runs: files it had open could still be
  // held for a moment after it exits, and its temporary folder would not go.
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  CreatePipe(&out_read, &out_write, &sa, 0);
  CreatePipe(&err_read, &err_write, &sa, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out_write;
  si.hStdError = err_write;
  PROCESS_INFORMATION pi{};
  const std::wstring exe = std::filesystem::path(detail::Wide(program)).make_preferred().native();
  const bool started = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env_block.data(), nullptr, &si, &pi);
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(in);
  auto drain = [](HANDLE h, std::string* to) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) to->append(buf, n);
  };
  std::thread err_reader(drain, err_read, &r.err);
  drain(out_read, &r.out);
  err_reader.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) r.exit_code = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
#else
  TempDir dir("quintaro-run");
  const auto out_file = dir / "out", err_file = dir / "err";
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  if (!options.only_env)
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  for (const auto& e : options.env) {
    const std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string& x) { return x.rfind(name, 0) == 0; });
    env_strings.push_back(e);
  }
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = detail::Slurp(out_file);
  r.err = detail::Slurp(err_file);
#endif
  return r;
}

}  // namespace quintaro::test
