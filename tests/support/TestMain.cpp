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
#include <filesystem>
#include <utility>
#include <vector>

#include "support/ForkServer.h"

namespace quintaro::forkserver {
namespace {

// Every test runs with XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME in a folder of its own, so
// nothing a test or a game it starts writes (an autostart entry, a data directory) reaches the home
// of whoever runs the tests. Removed when the test ends; a reminder agent a test left running sees
// its data directory go and leaves.
class XdgHomes {
 public:
  XdgHomes() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quintaro-xdg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern;
    for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                       std::pair{"XDG_STATE_HOME", "state"}}) {
      std::filesystem::create_directories(root_ / folder);
      ::setenv(name, (root_ / folder).c_str(), 1);
    }
  }
  ~XdgHomes() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  XdgHomes(const XdgHomes&) = delete;
  XdgHomes& operator=(const XdgHomes&) = delete;

 private:
  std::filesystem::path root_;
};

// What every test runs with unless its launcher says otherwise: no display or sound card, and the
// build's resource tree, which the test programs do not sit beside.
void SetTestEnvironment() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("QUINTARO_ASSETS", QUINTARO_ASSET_DIR, 0);
}

int RunTests(int argc, char** argv) {
  SetTestEnvironment();
  const XdgHomes homes;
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
[[noreturn]] void BecomeTest(Request& request, const int fds[3], const std::vector<int>& serverFds) {
  for (int fd : serverFds) ::close(fd);
  for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
  sigset_t all;
  sigemptyset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  for (int i = 0; i < 3; ++i) ::dup2(fds[i], i);  // dup2 clears close-on-exec on 0, 1, 2
  // The streams passed in are closed now that they are 0, 1 and 2.
  for (int i = 0; i < 3; ++i)
    if (fds[i] > 2) ::close(fds[i]);
  if (::chdir(request.cwd.c_str()) != 0) std::_Exit(126);
  ::clearenv();
  for (auto& e : request.env) ::putenv(e.data());  // the strings live until exit
  std::vector<char*> argv;
  for (auto& a : request.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::exit(RunTests(static_cast<int>(request.args.size()), argv.data()));
}

// A test under way: the launcher's connection and the forked copy running the test.
struct Running {
  int sock;
  pid_t pid;
  int pidfd;
};

// Forks the copy that runs the request; the server keeps only the connection and the child.
bool Start(int listener, int sock, std::vector<Running>& running) {
  Request request;
  int fds[3];
  if (!Receive(sock, request, fds)) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    // The server's own descriptors are none of the test's business.
    std::vector<int> serverFds{listener, sock};
    for (const Running& r : running) serverFds.insert(serverFds.end(), {r.sock, r.pidfd});
    BecomeTest(request, fds, serverFds);
  }
  for (int fd : fds) ::close(fd);
  if (child < 0) return false;
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  running.push_back({sock, child, pidfd});
  return true;
}

// The test has ended (or its launcher has gone, and then the test is killed: ctest's timeout kills
// the launcher): its wait status goes back to the launcher.
void Finish(const Running& r) {
  int status = 0;
  while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
  }
  WriteAll(r.sock, &status, sizeof status);
  ::close(r.sock);
  ::close(r.pidfd);
}

int Serve(const char* program) {
  sockaddr_un addr{};
  socklen_t len = 0;
  const char* ready = std::getenv(READY_FD_ENV);
  const int readyFd = ready ? std::atoi(ready) : -1;
  ::unsetenv(READY_FD_ENV);
  ::unsetenv("LD_BIND_NOW");  // the launcher's, for this process only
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
  std::vector<Running> running;
  for (;;) {
    std::vector<pollfd> watch{{listener, POLLIN, 0}};
    for (const Running& r : running) {
      watch.push_back({r.pidfd, POLLIN, 0});
      watch.push_back({r.sock, POLLRDHUP, 0});
    }
    const int n = ::poll(watch.data(), watch.size(), 1000);
    if (n < 0 && errno != EINTR) return 1;
    if (n <= 0) {
      if (running.empty() && Clock::now() - lastRequest > std::chrono::seconds(FORK_SERVER_IDLE_SECONDS)) return 0;
      continue;
    }
    std::vector<Running> still;
    for (std::size_t i = 0; i < running.size(); ++i) {
      const Running& r = running[i];
      const bool ended = watch[1 + 2 * i].revents & (POLLIN | POLLERR | POLLHUP);
      const bool launcherGone = watch[2 + 2 * i].revents & (POLLRDHUP | POLLHUP | POLLERR);
      if (!ended && launcherGone) ::kill(r.pid, SIGKILL);
      if (ended || launcherGone) {
        Finish(r);
      } else {
        still.push_back(r);
      }
    }
    running.swap(still);
    if (watch[0].revents & POLLIN) {
      const int sock = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (sock < 0) continue;
      lastRequest = Clock::now();
      if (!Start(listener, sock, running)) ::close(sock);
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
