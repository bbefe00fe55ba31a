// Private to the platform (POSIX): the one event context the session-bus notifier answers on, and
// a wait on it together with descriptors of the caller's (the reminder agent's timer and watch).
#pragma once

#include <span>

namespace quintaro::desktopbus {

// Blocks until one of `fds` is readable or the bus's context has delivered something (an answer to
// a notification, a notification closed, an action chosen). True when the bus delivered something.
// The descriptors stay watched from then on, until Unwatch (before they are closed).
bool WaitWith(std::span<const int> fds);
void Unwatch(int fd);

}  // namespace quintaro::desktopbus
