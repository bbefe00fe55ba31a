// The web page: nothing runs while the page is closed, so there is nothing to arrange. The agent's
// pieces exist only so the shared code links; the page never starts an agent.
#include <thread>

#include "platform/sdk/Reminders.h"

namespace quintaro::reminders {

std::vector<std::string> ArrangedTasks(const std::filesystem::path&) { return {}; }

bool AgentFollowsSchedule() { return false; }
std::filesystem::path AutostartDir(const EnvLookup&) { return {}; }
std::filesystem::path AutostartFile(const std::filesystem::path&, const EnvLookup&) { return {}; }
bool Arrange(const std::filesystem::path&, const std::vector<DueRow>&, std::string*, const Log&) { return true; }
bool Withdraw(const std::filesystem::path&, std::string*, const Log&) { return true; }
bool WithdrawAll(std::string*, const Log&) { return true; }

bool StartDetached(const std::filesystem::path&, const std::vector<std::string>&, std::string* error) {
  if (error) *error = "a web page starts no programs";
  return false;
}

std::unique_ptr<AgentLock> AgentLock::Take(const std::filesystem::path&, std::string* error) {
  if (error) *error = "a web page runs no reminder agent";
  return nullptr;
}
AgentLock::~AgentLock() { (void)handle_; }

namespace {
class PageWaiter final : public AgentWaiter {
 public:
  void WaitUntil(std::optional<UtcTime>) override { std::this_thread::sleep_for(std::chrono::minutes(1)); }
};
}  // namespace

std::unique_ptr<AgentWaiter> MakeAgentWaiter(const std::filesystem::path&) { return std::make_unique<PageWaiter>(); }

}  // namespace quintaro::reminders
