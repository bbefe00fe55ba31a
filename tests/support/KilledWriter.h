// A writer that is killed, for real, when it has done its work: `work` runs in another process on
// `dir` and that process is then ended the hard way (SIGKILL on POSIX; TerminateProcess on
// Windows), with no close, flush or exit handler. On POSIX the process is a fork. On Windows it is
// this test executable started again on the running test alone, which finds the directory in its
// environment, runs `work` and kills itself; the caller in that process never returns.
#pragma once

#include <filesystem>
#include <functional>

namespace quintaro::test {

enum class WriterEnd { Killed, FailedBeforeTheKill, NotStarted };

// `work` returns false when it could not do what the kill is to interrupt. The kill comes as soon
// as it returns: what it leaves open (kept in a variable outside it) is open at the kill.
WriterEnd RunKilledWriter(const std::filesystem::path& dir, const std::function<bool(const std::filesystem::path&)>& work);

}  // namespace quintaro::test
