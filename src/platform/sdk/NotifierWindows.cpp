// Windows has no notifier program to hand a notification to: delivered notifications are only
// marked in the schedule, as on a Linux desktop without one.
#include "platform/sdk/Notifications.h"

namespace quintaro {

std::unique_ptr<SpawnDesktopNotifier> SpawnDesktopNotifier::Find(std::filesystem::path) { return nullptr; }

SpawnDesktopNotifier::~SpawnDesktopNotifier() = default;

void SpawnDesktopNotifier::Show(const NotificationContent&) {}

void SpawnDesktopNotifier::Reap() {}

}  // namespace quintaro
