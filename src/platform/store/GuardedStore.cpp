#include "platform/store/GuardedStore.h"

#include <utility>

namespace quintaro {

GuardedStore::GuardedStore(std::unique_ptr<KeyValueStore> inner, std::string standingProblem)
    : inner_(std::move(inner)), standing_(std::move(standingProblem)) {
  // A store that opened read-only has its problem before the first write.
  problem_ = standing_.empty() ? inner_->Problem() : standing_;
}

std::string GuardedStore::GetString(std::string_view key) {
  if (const auto it = unsaved_.find(key); it != unsaved_.end()) return it->second.value_or(std::string());
  return inner_->GetString(key);
}

bool GuardedStore::SetString(std::string_view key, std::string_view value) {
  unsaved_.insert_or_assign(std::string(key), std::string(value));
  return depth_ > 0 || Flush();
}

bool GuardedStore::DeleteKey(std::string_view key) {
  unsaved_.insert_or_assign(std::string(key), std::nullopt);
  return depth_ > 0 || Flush();
}

bool GuardedStore::DeleteAll() {
  // Only the tools empty a store, never inside a batch; the unsaved changes go with the rest.
  unsaved_.clear();
  if (!standing_.empty()) return false;
  const bool ok = inner_->DeleteAll();
  SetProblem(ok ? std::string() : inner_->Problem());
  return ok;
}

bool GuardedStore::Save() { return Flush() && standing_.empty() && inner_->Save(); }

KeyValueStore::Entries GuardedStore::AllEntries() {
  std::map<std::string, std::string> all;
  for (auto& [k, v] : inner_->AllEntries()) all.emplace(std::move(k), std::move(v));
  for (const auto& [k, v] : unsaved_) {
    if (v) all.insert_or_assign(k, *v);
    else all.erase(k);
  }
  return {all.begin(), all.end()};
}

bool GuardedStore::Begin() {
  ++depth_;
  return true;
}

bool GuardedStore::Commit() {
  if (depth_ == 0) return false;
  if (--depth_ > 0) return true;
  return Flush();
}

bool GuardedStore::Flush() {
  if (!standing_.empty()) return unsaved_.empty();
  if (unsaved_.empty()) return true;
  bool ok = inner_->Begin();
  for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it)
    ok = it->second ? inner_->SetString(it->first, *it->second) : inner_->DeleteKey(it->first);
  ok = ok && inner_->Commit();
  if (!ok) inner_->Rollback();
  if (ok) unsaved_.clear();
  // A commit that worked may still leave the store in trouble (its journal cannot be copied into
  // its file): whatever it says stands.
  std::string why = inner_->Problem();
  if (!ok && why.empty()) why = "the store cannot be written";
  SetProblem(std::move(why));
  return ok;
}

void GuardedStore::SetProblem(std::string problem) {
  if (problem == problem_) return;
  problem_ = std::move(problem);
  ProblemChanged();
}

}  // namespace quintaro
