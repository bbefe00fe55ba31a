/*
 * Builds a command line and an environment block in UTF-16, starts the program with its output on
 * two pipes, and collects both streams before asking for the exit code. Strings are UTF-8 on the
 * caller's side and converted at the system calls. A program that cannot be started leaves
 * exit_code at -1 and puts the system error in err.
 */
#include <windows.h>

#include <thread>

#include "support/RunProgram.h"

namespace quintaro::test {

namespace {

std::wstring Wide(const std::string& s) {
  // The conversion call fails on a length of zero, so empty text is answered here. Otherwise the
  // first call measures and the second fills.
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// One argument quoted the way the C runtime splits a command line.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // An empty argument still needs its quotes, or it would vanish from the line.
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

}  // namespace

std::vector<std::string> InheritedEnvironment() {
  std::vector<std::string> inherited;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // The block is a row of terminated strings ended by an empty one, so each step skips the text
    // and its terminator.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      const std::wstring w(p);
      const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
      std::string e(static_cast<size_t>(n), '\0');
      WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), e.data(), n, nullptr, nullptr);
      inherited.push_back(e);
    }
    FreeEnvironmentStringsW(block);
  }
  return inherited;
}

// Names are not case-sensitive there.
bool SameVariableName(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramSetting& setting) {
  ProgramResult r;
  std::wstring line;
  AppendQuoted(line, Wide(program));
  for (const auto& a : args) AppendQuoted(line, Wide(a));

  std::wstring env_block;
  for (const auto& e : ChildEnvironment(setting)) env_block += Wide(e) + L'\0';
  // A second terminator marks the end of the block.
  env_block += L'\0';
  const std::wstring cwd = setting.cwd.empty() ? std::wstring() : setting.cwd.native();

  // Output comes back through pipes, read while the child runs: files it had open could still be
  // held for a moment after it exits, and its temporary folder would not go.
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  CreatePipe(&out_read, &out_write, &sa, 0);
  CreatePipe(&err_read, &err_write, &sa, 0);
  // The pipes were created inheritable for the child's sake; our reading ends are taken out of
  // that.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  // The child's stdin is the null device, so a read meets the end at once instead of waiting.
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out_write;
  si.hStdError = err_write;
  PROCESS_INFORMATION pi{};
  const std::wstring exe = std::filesystem::path(Wide(program)).make_preferred().native();
  // The command line is passed from a writable string because CreateProcessW may modify it.
  const bool started = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, env_block.data(),
                                      cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
  // Read at once, before the calls below can replace the last error.
  const DWORD not_started = started ? 0 : GetLastError();
  // Our copies of the writing ends must close before the reading starts, or the pipes would never
  // report their end. When nothing was started, this also ends both reads immediately.
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(in);
  auto drain = [](HANDLE h, std::string* to) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) to->append(buf, n);
  };
  // Both pipes are read at the same time: a child that filled stderr while we waited on stdout
  // alone would block forever.
  std::thread err_reader(drain, err_read, &r.err);
  drain(out_read, &r.out);
  err_reader.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  if (started) {
    // The pipes can end before the process does, so wait for it before reading the code.
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) r.exit_code = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    r.err = "cannot start " + program + " (system error " + std::to_string(not_started) + ")\n";
  }
  return r;
}

}  // namespace quintaro::test
