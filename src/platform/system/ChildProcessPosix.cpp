/*
 * Spawns a program with its three standard streams on pipes and serves them all from one poll loop
 * in the calling thread. Input is written only when the pipe has room while output and errors are
 * drained, so neither side waits on a full pipe. The loop ends once both output pipes are closed,
 * and only then is the child reaped for its exit code.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/system/ChildProcess.h"

extern char** environ;

namespace quintaro {

namespace {

// A pipe whose ends close with it.
struct Pipe {
  int read = -1, write = -1;
  bool Open() {
    int fds[2];
    // O_CLOEXEC keeps these ends out of the child; only the dup2 copies on descriptors 0 to 2
    // survive the exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  // Resetting to -1 makes a second Close, or the destructor's, do nothing, and poll skips negative
  // descriptors.
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
};

// Writing into a pipe the child has closed raises SIGPIPE in the writing thread. It is held
// blocked for the run and any that came is taken off before the old mask returns, so the run
// sees EPIPE instead and the process, and its other threads, never notice.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    const timespec none{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, old_;
};

// Reads at most once per call, so it must follow a poll that reported the descriptor ready. End of
// file or a real error closes `fd`, which is what ends RunChild's loop.
bool ReadSome(int& fd, std::string& into) {
  std::array<char, 65536> buffer;
  const ssize_t n = read(fd, buffer.data(), buffer.size());
  if (n > 0) {
    into.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  Pipe::Close(fd);
  return false;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const ChildFeed& feed) {
  ChildRun run;
  if (argv.empty()) {
    run.error = "no program named";
    return run;
  }
  // Declared before the pipes, so it is destroyed after them.
  const SigpipeHeld held;
  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) {
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  // The child starts with SIGPIPE as it would from a shell: unblocked, default action.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, pipe_only;
  sigemptyset(&none);
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &pipe_only);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns its error number directly, so `spawned` goes to strerror, not errno.
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    run.error = argv[0] + ": " + std::strerror(spawned);
    return run;
  }
  run.started = true;
  // The parent's copies of the child's ends must go, or the output pipes would never report end of
  // file.
  Pipe::Close(in.read);
  Pipe::Close(out.write);
  Pipe::Close(err.write);
  // A blocking write could stall here while the child itself waits for its output to be read.
  fcntl(in.write, F_SETFL, fcntl(in.write, F_GETFL) | O_NONBLOCK);
  if (!feed) Pipe::Close(in.write);

  std::vector<char> chunk(1 << 16);
  std::size_t chunk_size = 0, chunk_sent = 0;
  while (out.read >= 0 || err.read >= 0) {
    std::array<pollfd, 3> fds{{{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & (POLLERR | POLLHUP)) {
      Pipe::Close(in.write);
    } else if (fds[0].revents & POLLOUT) {
      // A partial write leaves the rest for the next round: if 4096 of 65536 bytes went, 61440 are
      // sent before feed is asked again.
      if (chunk_sent == chunk_size) {
        chunk_size = feed(std::span<char>(chunk));
        chunk_sent = 0;
      }
      if (chunk_size == 0) {
        Pipe::Close(in.write);
      } else {
        const ssize_t n = write(in.write, chunk.data() + chunk_sent, chunk_size - chunk_sent);
        if (n > 0) {
          chunk_sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          Pipe::Close(in.write);  // EPIPE: the child has read all it wanted
        }
      }
    }
    // POLLHUP can arrive with data still buffered, so reading goes on until read returns 0.
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) ReadSome(out.read, run.out);
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) ReadSome(err.read, run.err);
  }
  // A child may close its outputs and still wait for input; this ends that input before waitpid
  // blocks.
  Pipe::Close(in.write);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Signal 9 gives 137.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return run;
}

}  // namespace quintaro
