// quintaro_test_launcher PROGRAM ARGS...: runs one test program invocation through the program's
// fork server (support/ForkServer.h), starting the server when there is none; exits as the test
// did. Listing the tests, or QUINTARO_TEST_NO_FORK_SERVER=1, runs the program itself.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/ForkServer.h"

extern char** environ;

namespace quintaro::forkserver {
namespace {

[[noreturn]] void RunItself(char** argv) {
  ::execv(argv[0], argv);
  std::fprintf(stderr, "quintaro_test_launcher: cannot run %s: %s\n", argv[0], std::strerror(errno));
  std::_Exit(127);
}

int Connect(const sockaddr_un& addr, socklen_t len) {
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return -1;
  if (::connect(sock, reinterpret_cast<const sockaddr*>(&addr), len) == 0) return sock;
  ::close(sock);
  return -1;
}

// Starts the program as a server, detached from our streams, and waits until it listens (or
// has found another server listening under the same name).
void StartServer(const char* program) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, ready[1], 3);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, READY_FD_ENV, std::strlen(READY_FD_ENV)) != 0 && std::strncmp(*e, "LD_BIND_NOW=", 12) != 0)
      env.emplace_back(*e);
  env.push_back(std::string(READY_FD_ENV) + "=3");
  // Every symbol bound once in the server, so no forked copy binds any again.
  env.emplace_back("LD_BIND_NOW=1");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(SERVE_FLAG), nullptr};
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, program, &fa, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&fa);
  ::close(ready[1]);
  char byte = 0;
  if (started) {
    while (::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  ::close(ready[0]);
}

bool Send(int sock, char** argv) {
  Request r;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return false;
  r.cwd = cwd;
  for (char** a = argv; *a; ++a) r.args.emplace_back(*a);
  for (char** e = environ; *e; ++e) r.env.emplace_back(*e);
  const std::string wire = Encode(r);
  // The size goes with the standard streams; the rest follows.
  int fds[3] = {0, 1, 2};
  char control[CMSG_SPACE(sizeof fds)] = {};
  iovec iov{const_cast<char*>(wire.data()), sizeof(std::uint32_t)};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof fds);
  std::memcpy(CMSG_DATA(c), fds, sizeof fds);
  if (::sendmsg(sock, &msg, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(std::uint32_t))) return false;
  return WriteAll(sock, wire.data() + sizeof(std::uint32_t), wire.size() - sizeof(std::uint32_t));
}

}  // namespace
}  // namespace quintaro::forkserver

int main(int argc, char** argv) {
  using namespace quintaro::forkserver;
  if (argc < 2) {
    std::fprintf(stderr, "usage: quintaro_test_launcher PROGRAM [ARGS...]\n");
    return 2;
  }
  char** program = argv + 1;
  const char* off = std::getenv(DISABLE_ENV);
  bool listing = false;
  for (int i = 2; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
  sockaddr_un addr{};
  socklen_t len = 0;
  if ((off && *off && std::strcmp(off, "0") != 0) || listing || !AddressOf(program[0], addr, len)) RunItself(program);

  int sock = Connect(addr, len);
  if (sock < 0) {
    StartServer(program[0]);
    sock = Connect(addr, len);
  }
  // Nothing has run yet: without a server, run the program itself.
  if (sock < 0 || !Send(sock, program)) RunItself(program);

  int status = 0;
  if (!ReadAll(sock, &status, sizeof status)) {
    std::fprintf(stderr, "quintaro_test_launcher: the fork server of %s ended without the test's status\n", program[0]);
    return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  return 1;
}
