// The platform's persistent key-value store of strings: the one place the game keeps anything
// between runs. Implementations must keep every Set across a restart (or the process being
// killed) without waiting for Save; the game never calls Save.
//
// Keys and values are opaque text here — the secure layer above decides what they mean. A
// missing key reads as empty text, so an empty value and no value are the same thing.
// Writes report whether they were committed. A group of writes that must survive together (a
// settled spin, an award) goes between Begin and Commit: after a crash either all of it is
// there or none of it.
//
// A store that cannot save says why through Problem(); watchers hear every change of it, so
// the player can be told and told again when saving works once more.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quintaro {

class KeyValueStore {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  virtual ~KeyValueStore() = default;

  // The value under key, or empty text when there is none (or it cannot be read).
  virtual std::string GetString(std::string_view key) = 0;
  // Replaces any earlier value. True once it is committed.
  virtual bool SetString(std::string_view key, std::string_view value) = 0;
  virtual bool DeleteKey(std::string_view key) = 0;
  virtual bool DeleteAll() = 0;
  // Push everything to permanent storage now. Entries are already kept without it.
  virtual bool Save() = 0;

  // Every entry, ordered by key. For support tools and tests; the game does not enumerate.
  virtual Entries AllEntries() = 0;

  // The writes from Begin to Commit commit together. Stores that keep nothing across a crash
  // need not do anything. Commit is true once everything since Begin is committed.
  virtual bool Begin() { return true; }
  virtual bool Commit() { return true; }
  // Gives up the writes since Begin.
  virtual void Rollback() {}

  // One line saying why changes are not reaching permanent storage (naming the file), or
  // empty while they are.
  virtual std::string Problem() const { return {}; }
  // `onChange` runs each time Problem() changes. The id is for Unwatch.
  int Watch(std::function<void()> onChange);
  void Unwatch(int id);

 protected:
  void ProblemChanged();

 private:
  std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> watchers_;
  int nextWatcher_ = 1;
};

// Entries in a map, gone with the object: tests and the headless driver.
class MemoryStore final : public KeyValueStore {
 public:
  std::string GetString(std::string_view key) override;
  bool SetString(std::string_view key, std::string_view value) override;
  bool DeleteKey(std::string_view key) override;
  bool DeleteAll() override;
  bool Save() override { return true; }
  Entries AllEntries() override;

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace quintaro
