// The web page has no notification service to hand a notification to: due notifications are only
// marked delivered in the schedule (README: the page cannot show reminders).
#include "platform/sdk/Notifications.h"

namespace quintaro {

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier(DesktopNotifierOptions) { return nullptr; }

}  // namespace quintaro
