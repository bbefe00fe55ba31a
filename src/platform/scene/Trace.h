// The event trace of headless sessions: one JSON object per line,
//   {"t": 12.35, "event": "spin", "bet": 3, "stops": [4, 17, 9]}
// with "t" the game time in seconds. Field names are the QA record: keep them stable.
//
//   scene.Trace().Event("reelStopped").Int("machine", 0).Int("tag", 2);   // written at the ';'
//
// The default sink (no --trace) discards everything cheaply; check Enabled() before building
// anything expensive.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro {

// Appends JSON values to a string. Strings are escaped properly (quotes, backslashes, control
// characters; UTF-8 passes through). Non-finite doubles become null. Compact output leaves out the
// spaces after commas and colons.
class JsonWriter {
 public:
  explicit JsonWriter(bool compact = false) : comma_(compact ? "," : ", "), colon_(compact ? ":" : ": ") {}
  void BeginObject();
  void EndObject();
  void Key(std::string_view k);
  void String(std::string_view s);
  void Int(std::int64_t v);
  void Double(double v);
  void Bool(bool v);
  void BeginArray();
  void EndArray();
  void IntArray(std::span<const std::int64_t> v) { Values(v, &JsonWriter::Int); }
  void IntArray(std::span<const int> v) { Values(v, &JsonWriter::Int); }
  void DoubleArray(std::span<const double> v) { Values(v, &JsonWriter::Double); }
  const std::string& Str() const { return out_; }
  void Clear() { out_.clear(); first_ = true; }

 private:
  void Separator();
  void Open(char bracket);
  void Close(char bracket);
  template <class T, class V>
  void Values(std::span<const T> v, void (JsonWriter::*put)(V)) {
    BeginArray();
    for (T x : v) (this->*put)(x);
    EndArray();
  }
  const char* comma_;
  const char* colon_;
  std::string out_;
  bool first_ = true;
};

class TraceSink;

// Builder for one event line; writes itself when it goes out of scope.
class TraceEvent {
 public:
  TraceEvent(TraceSink* sink, std::string_view name, double t);
  TraceEvent(TraceEvent&& o) noexcept;
  TraceEvent(const TraceEvent&) = delete;
  TraceEvent& operator=(const TraceEvent&) = delete;
  ~TraceEvent();
  TraceEvent& Int(std::string_view key, std::int64_t v);
  TraceEvent& Double(std::string_view key, double v);
  TraceEvent& Bool(std::string_view key, bool v);
  TraceEvent& Str(std::string_view key, std::string_view v);
  TraceEvent& Ints(std::string_view key, std::span<const int> v);
  TraceEvent& Ints(std::string_view key, std::initializer_list<std::int64_t> v);

 private:
  TraceSink* sink_;  // null: disabled
  JsonWriter w_;
};

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual bool Enabled() const { return false; }
  // The game time source for "t" (the Scene sets itself).
  void SetTimeSource(std::function<double()> now) { now_ = std::move(now); }
  TraceEvent Event(std::string_view name);
  // One finished JSON object, without the newline.
  virtual void WriteLine(std::string_view line) { (void)line; }

 private:
  std::function<double()> now_;
};

// Writes lines to a stream, flushing each (a crash still leaves the trace up to that point). A
// write that fails (a full device) is remembered with the system's reason; nothing more is written.
class StreamTrace final : public TraceSink {
 public:
  explicit StreamTrace(std::ostream& out) : out_(&out) {}
  bool Enabled() const override { return true; }
  void WriteLine(std::string_view line) override;
  // Empty while every line has been written.
  const std::string& Failure() const { return failure_; }

 private:
  std::ostream* out_;
  std::string failure_;
};

// Keeps lines in memory (tests).
class MemoryTrace final : public TraceSink {
 public:
  bool Enabled() const override { return true; }
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace quintaro
