// Hands a link to the desktop's handler for its scheme (a browser, a store app). Where nothing
// handles the scheme, nothing happens and nothing is shown to the player; the caller cannot tell
// the difference and need not.
#pragma once

#include <string_view>

namespace quintaro {

// True when the system took the link. Only the game's own fixed links are passed here.
bool OpenLinkWithSystem(std::string_view link);

}  // namespace quintaro
