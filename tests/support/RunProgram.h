// Runs a program with an argument list (no shell), optionally with a changed environment and
// working directory, and collects its exit code, stdout and stderr: on POSIX with posix_spawn
// (RunProgramPosix.cpp), on Windows with CreateProcessW (RunProgramWindows.cpp).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace quintaro::test {

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// What to change in the child: variables set (name, value) or removed (name, nullopt), and the
// directory it starts in (empty: ours).
struct ProgramSetting {
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::filesystem::path cwd;
};

// Our environment with the setting's changes, as "NAME=value" entries.
std::vector<std::string> ChildEnvironment(const ProgramSetting& setting);

// The system's half: this process's environment, and whether two variable names are one.
std::vector<std::string> InheritedEnvironment();
bool SameVariableName(const std::string& a, const std::string& b);

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramSetting& setting = {});

}  // namespace quintaro::test
