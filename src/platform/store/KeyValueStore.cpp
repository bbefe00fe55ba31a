#include "platform/store/KeyValueStore.h"

#include <algorithm>

namespace quintaro {

int KeyValueStore::Watch(std::function<void()> onChange) {
  watchers_.emplace_back(nextWatcher_, std::make_shared<std::function<void()>>(std::move(onChange)));
  return nextWatcher_++;
}

void KeyValueStore::Unwatch(int id) {
  std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
}

void KeyValueStore::ProblemChanged() {
  // A watcher may watch or unwatch while it runs: walk a copy of the list, but call the watchers
  // themselves, so one that keeps state between calls keeps it. One unwatched meanwhile is skipped.
  const auto watchers = watchers_;
  for (const auto& [id, f] : watchers) {
    const bool live = std::any_of(watchers_.begin(), watchers_.end(), [id = id](const auto& w) { return w.first == id; });
    if (live && *f) (*f)();
  }
}

std::string MemoryStore::GetString(std::string_view key) {
  const auto it = entries_.find(key);
  return it == entries_.end() ? std::string() : it->second;
}

bool MemoryStore::SetString(std::string_view key, std::string_view value) {
  entries_.insert_or_assign(std::string(key), std::string(value));
  return true;
}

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
