// The test programs' fork server, and its wire form shared with tests/support/TestLauncher.cpp.
//
// ctest runs every test as a process of its own, and a test program starting up (loading SDL's,
// curl's and ICU's libraries, well over a hundred) costs more than most tests. So ctest starts
// each test through the launcher instead: the launcher asks a server made from the same test
// program, already loaded and not yet past main(), to fork a copy of itself that runs the one test
// with the launcher's arguments, environment, working directory and standard streams, and exits
// with that copy's status. Every test still runs in a fresh process that has run no other test.
//
// The server is started by the first launcher that finds none, is named after the program file
// (device, inode and modification time, so a rebuilt program gets a server of its own), and ends
// after FORK_SERVER_IDLE_SECONDS without a request. QUINTARO_TEST_NO_FORK_SERVER=1 in the
// environment makes the launcher run the program itself, as ctest would.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quintaro::forkserver {

inline constexpr const char* SERVE_FLAG = "--quintaro-fork-server";
inline constexpr const char* READY_FD_ENV = "QUINTARO_FORK_SERVER_READY_FD";
inline constexpr const char* DISABLE_ENV = "QUINTARO_TEST_NO_FORK_SERVER";
inline constexpr int FORK_SERVER_IDLE_SECONDS = 30;

// The server's address in the abstract socket namespace (no file anywhere).
inline bool AddressOf(const char* program, sockaddr_un& addr, socklen_t& len) {
  struct stat st {};
  if (::stat(program, &st) != 0) return false;
  const std::string name = "quintaro-fork-server-" + std::to_string(::getuid()) + "-" + std::to_string(st.st_dev) +
                           "-" + std::to_string(st.st_ino) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec);
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());  // sun_path[0] == 0: abstract
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

// Moves all `size` bytes with `io` (read or write), going on after interruptions and short counts.
template <class Io>
bool Transfer(int fd, char* p, std::size_t size, Io io) {
  while (size > 0) {
    const ssize_t n = io(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool WriteAll(int fd, const void* data, std::size_t size) {
  return Transfer(fd, static_cast<char*>(const_cast<void*>(data)), size,
                  [](int f, char* p, std::size_t n) { return ::write(f, p, n); });
}

inline bool ReadAll(int fd, void* data, std::size_t size) {
  return Transfer(fd, static_cast<char*>(data), size, [](int f, char* p, std::size_t n) { return ::read(f, p, n); });
}

// A request: the working directory, the arguments (argv[0] first) and the environment, each as a
// count and length-prefixed strings. The standard streams travel beside it (SCM_RIGHTS).
struct Request {
  std::string cwd;
  std::vector<std::string> args;
  std::vector<std::string> env;
};

inline void PutString(std::string& out, const std::string& s) {
  const auto n = static_cast<std::uint32_t>(s.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
  out += s;
}

inline std::string Encode(const Request& r) {
  std::string body;
  PutString(body, r.cwd);
  for (const auto* list : {&r.args, &r.env}) {
    const auto n = static_cast<std::uint32_t>(list->size());
    body.append(reinterpret_cast<const char*>(&n), sizeof n);
    for (const auto& s : *list) PutString(body, s);
  }
  const auto size = static_cast<std::uint32_t>(body.size());
  return std::string(reinterpret_cast<const char*>(&size), sizeof size) + body;
}

inline bool Decode(const std::string& body, Request& r) {
  std::size_t at = 0;
  auto u32 = [&](std::uint32_t& v) {
    if (body.size() - at < sizeof v) return false;
    std::memcpy(&v, body.data() + at, sizeof v);
    at += sizeof v;
    return true;
  };
  auto str = [&](std::string& s) {
    std::uint32_t n = 0;
    if (!u32(n) || body.size() - at < n) return false;
    s.assign(body, at, n);
    at += n;
    return true;
  };
  if (!str(r.cwd)) return false;
  for (auto* list : {&r.args, &r.env}) {
    std::uint32_t n = 0;
    if (!u32(n)) return false;
    list->resize(n);
    for (auto& s : *list)
      if (!str(s)) return false;
  }
  return at == body.size() && !r.args.empty();
}

}  // namespace quintaro::forkserver
