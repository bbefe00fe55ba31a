// Windows: placeholder until the notification area's notifier lands; due notifications are only
// marked delivered.
#include "platform/sdk/Notifications.h"

namespace quintaro {

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier(DesktopNotifierOptions) { return nullptr; }

}  // namespace quintaro
