// The command-line front door: `quintaro` plays; `quintaro par`, `fairness` and `prefs` are tools.
// Each command takes the arguments after its own name and returns the process exit code.
// Errors are one line on stderr and a non-zero code; a failed command writes nothing.
#pragma once

#include <string>
#include <vector>

namespace quintaro::cli {

using Args = std::vector<std::string>;

int RunGame(const Args& args);   // window, or --headless for scripted sessions
int RunPar(const Args& args);    // the machine's PAR sheet and shaped simulation
int RunFairness(const Args& args);  // the fairness report: generator tests and the shaping against the sheet
int RunPrefs(const Args& args);  // the store by logical key
int RunNotifications(const Args& args);  // the notification schedule

void PrintUsage();
void PrintVersion();

}  // namespace quintaro::cli
