#include "support/RunProgram.h"

namespace quintaro::test {

std::vector<std::string> ChildEnvironment(const ProgramSetting& setting) {
  std::vector<std::string> out;
  for (const std::string& entry : InheritedEnvironment()) {
    // On Windows, entries starting with '=' are the drives' current directories.
    const std::string name = entry.substr(0, entry.find('=', 1));
    bool changed = false;
    for (const auto& [n, v] : setting.env) changed = changed || SameVariableName(n, name);
    if (!changed) out.push_back(entry);
  }
  for (const auto& [n, v] : setting.env)
    if (v) out.push_back(n + "=" + *v);
  return out;
}

}  // namespace quintaro::test
