/*
 * Forks the test, runs the work in the child and tells from the child's wait status how it ended.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/KilledWriter.h"

namespace quintaro::test {

WriterEnd RunKilledWriter(const std::filesystem::path& dir, const std::function<bool(const std::filesystem::path&)>& work) {
  const pid_t child = fork();
  if (child < 0) return WriterEnd::NotStarted;
  if (child == 0) {
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    if (!work(dir)) _exit(1);
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return WriterEnd::NotStarted;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? WriterEnd::Killed : WriterEnd::FailedBeforeTheKill;
}

}  // namespace quintaro::test
