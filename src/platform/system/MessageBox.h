// A short message in a box of the desktop's own, for a window game that cannot start.
#pragma once

#include <string>

namespace quintaro {

// False when no box could be shown (no display); the caller says it on stderr anyway.
bool ShowMessageBox(const std::string& title, const std::string& text);

}  // namespace quintaro
