// The first line every run writes to the debug log, so a support log says which program, on which
// system and with which data, wrote the lines after it:
//   run: Quintaro 1.0.0 game; system Linux 6.1.0-18-amd64 x86_64 (Debian GNU/Linux 12 (bookworm));
//   data dir /home/p/.local/share/quintaro; store opened (14 entries)
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quintaro {

// `what` names the run ("game", "headless session", "reminder agent"); `store` its store's state.
void LogRunStart(std::string_view what, const std::filesystem::path& dataDir, std::string_view store);

}  // namespace quintaro
