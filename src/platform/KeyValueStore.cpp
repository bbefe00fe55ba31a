/*
 * Keeps the watchers of a store and implements a store held in memory, whose writes and deletes
 * always report success. Watch hands out the id that Unwatch later needs, and ProblemChanged calls
 * the watchers in the order they were added.
 */
#include "platform/KeyValueStore.h"

namespace quintaro {

int KeyValueStore::Watch(std::function<void()> onChange) {
  watchers_.emplace_back(nextWatcher_, std::move(onChange));
  return nextWatcher_++;
}

void KeyValueStore::Unwatch(int id) {
  std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
}

// Because the copy is walked, a watcher removed during the round is still called once more, and
// one added waits for the next round.
void KeyValueStore::ProblemChanged() {
  // A watcher may unwatch itself; walk a copy.
  const auto watchers = watchers_;
  for (const auto& [id, f] : watchers)
    if (f) f();
}

std::string MemoryStore::GetString(std::string_view key) {
  const auto it = entries_.find(key);
  return it == entries_.end() ? std::string() : it->second;
}

bool MemoryStore::SetString(std::string_view key, std::string_view value) {
  entries_.insert_or_assign(std::string(key), std::string(value));
  return true;
}

// A key that is not there counts as deleted, so the answer is still true.
bool MemoryStore::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  if (it != entries_.end()) entries_.erase(it);
  return true;
}

bool MemoryStore::DeleteAll() {
  entries_.clear();
  return true;
}

KeyValueStore::Entries MemoryStore::AllEntries() { return {entries_.begin(), entries_.end()}; }

}  // namespace quintaro
