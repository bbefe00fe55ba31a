// main() of every test program: GoogleTest as usual, or, started by the launcher with
// SERVE_FLAG, the fork server of ForkServer.h.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/ForkServer.h"

namespace quintaro::forkserver {
namespace {

int RunTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Receives the request and the three standard streams of the launcher.
bool Receive(int sock, Request& request, int fds[3]) {
  std::uint32_t size = 0;
  char control[CMSG_SPACE(3 * sizeof(int))] = {};
  iovec iov{&size, sizeof size};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (::recvmsg(sock, &msg, MSG_WAITALL | MSG_CMSG_CLOEXEC) != static_cast<ssize_t>(sizeof size)) return false;
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  if (!c || c->cmsg_type != SCM_RIGHTS || c->cmsg_len != CMSG_LEN(3 * sizeof(int))) return false;
  std::memcpy(fds, CMSG_DATA(c), 3 * sizeof(int));
  std::string body(size, '\0');
  return ReadAll(sock, body.data(), body.size()) && Decode(body, request);
}

// In the forked copy: become the process the launcher would have started, and run its test.
[[noreturn]] void BecomeTest(Request& request, const int fds[3]) {
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  sigset_t all;
  sigemptyset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);  // dup2 clears close-on-exec on 0, 1, 2
  if (::chdir(request.cwd.c_str()) != 0) std::_Exit(126);
  ::clearenv();
  for (auto& e : request.env) ::putenv(e.data());  // the strings live until exit
  std::vector<char*> argv;
  for (auto& a : request.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::exit(RunTests(static_cast<int>(request.args.size()), argv.data()));
}

// One connection: fork the test, report its wait status, and kill it if the launcher goes first
// (ctest's timeout kills the launcher).
[[noreturn]] void Handle(int sock) {
  ::signal(SIGCHLD, SIG_DFL);
  Request request;
  int fds[3];
  if (!Receive(sock, request, fds)) std::_Exit(1);
  const pid_t child = ::fork();
  if (child < 0) std::_Exit(1);
  if (child == 0) {
    ::close(sock);
    BecomeTest(request, fds);
  }
  for (int fd : fds) ::close(fd);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) {
    pollfd watch[2] = {{pidfd, POLLIN, 0}, {sock, POLLRDHUP, 0}};
    while (::poll(watch, 2, -1) < 0 && errno == EINTR) {
    }
    if (!(watch[0].revents & POLLIN)) ::kill(child, SIGKILL);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  WriteAll(sock, &status, sizeof status);
  std::_Exit(0);
}

int Serve(const char* program) {
  sockaddr_un addr{};
  socklen_t len = 0;
  const char* ready = std::getenv(READY_FD_ENV);
  const int readyFd = ready ? std::atoi(ready) : -1;
  ::unsetenv(READY_FD_ENV);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || !AddressOf(program, addr, len) || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(listener, 64) != 0)
    return 0;  // another launcher's server got there first: the launcher asks that one
  ::setsid();
  ::signal(SIGPIPE, SIG_IGN);
  if (readyFd >= 0) {
    WriteAll(readyFd, "r", 1);
    ::close(readyFd);
  }
  using Clock = std::chrono::steady_clock;
  auto lastRequest = Clock::now();
  int handlers = 0;
  for (;;) {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) --handlers;
    pollfd p{listener, POLLIN, 0};
    const int n = ::poll(&p, 1, 1000);
    if (n > 0) {
      const int sock = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (sock < 0) continue;
      lastRequest = Clock::now();
      const pid_t handler = ::fork();
      if (handler == 0) {
        ::close(listener);
        Handle(sock);
      }
      if (handler > 0) ++handlers;
      ::close(sock);
    } else if (handlers <= 0 && Clock::now() - lastRequest > std::chrono::seconds(FORK_SERVER_IDLE_SECONDS)) {
      return 0;
    }
  }
}

}  // namespace
}  // namespace quintaro::forkserver

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], quintaro::forkserver::SERVE_FLAG) == 0)
    return quintaro::forkserver::Serve("/proc/self/exe");
  return quintaro::forkserver::RunTests(argc, argv);
}
