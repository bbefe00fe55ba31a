/*
 * Spawns the program with stdout and stderr sent to files in a temporary directory, waits for it,
 * then reads the files back. Using files means the child cannot block on a full pipe, however much
 * it writes. The program is given by path, with no PATH search, and shares our stdin.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/RunProgram.h"
#include "support/TempDir.h"

extern char** environ;

namespace quintaro::test {

std::vector<std::string> InheritedEnvironment() {
  std::vector<std::string> inherited;
  for (char** e = environ; *e; ++e) inherited.emplace_back(*e);
  return inherited;
}

bool SameVariableName(const std::string& a, const std::string& b) { return a == b; }

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramSetting& setting) {
  ProgramResult r;
  TempDir dir("quintaro-run");
  const auto out_file = dir / "out", err_file = dir / "err";
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must not change until the spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The directory changes before the program is executed, so a relative program path is resolved
  // from there.
  if (!setting.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, setting.cwd.c_str());
  std::vector<std::string> env = ChildEnvironment(setting);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, the same as one that never started.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  r.out = slurp(out_file);
  r.err = slurp(err_file);
  return r;
}

}  // namespace quintaro::test
