/*
 * Builds each trace line as JSON text and hands it to a sink. An event opens its object with time
 * and name, the chained calls add fields, and its destructor closes the object and passes the line
 * on. A disabled sink yields an event with a null sink, on which every call does nothing. One flag
 * in the writer places all the commas.
 */
#include "platform/scene/Trace.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quintaro {

// Called before every value and key; writes a comma unless this is the first item in its container
// or follows a key.
void JsonWriter::Separator() {
  if (!first_) out_ += comma_;
  first_ = false;
}

void JsonWriter::Open(char bracket) {
  Separator();
  out_ += bracket;
  first_ = true;
}

void JsonWriter::Close(char bracket) {
  out_ += bracket;
  // The closed container was itself an item of its parent, so whatever follows needs a comma. This
  // is why nesting needs no stack.
  first_ = false;
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view k) {
  String(k);
  out_ += colon_;
  first_ = true;  // the value that follows needs no separator
}

void JsonWriter::String(std::string_view s) {
  Separator();
  out_ += '"';
  for (const char ch : s) {
    // As a signed char, UTF-8 bytes from 0x80 up could be negative and be taken for control
    // characters below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out_ += buf;
        } else {
          out_ += ch;
        }
    }
  }
  out_ += '"';
}

void JsonWriter::Int(std::int64_t v) {
  Separator();
  // Enough for the longest value, 20 characters with the sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void JsonWriter::Double(double v) {
  Separator();
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
  out_.append(buf, r.ptr);
}

void JsonWriter::Bool(bool v) {
  Separator();
  out_ += v ? "true" : "false";
}

// A time of 12.3456789 is written as 12.345679.
TraceEvent::TraceEvent(TraceSink* sink, std::string_view name, double t) : sink_(sink) {
  if (!sink_) return;
  w_.BeginObject();
  w_.Key("t");
  // Game time is kept in nanoseconds; a microsecond is plenty in the record and keeps lines short.
  w_.Double(std::round(t * 1e6) / 1e6);
  w_.Key("event");
  w_.String(name);
}

// Clearing the source's sink keeps its destructor from writing the line a second time.
TraceEvent::TraceEvent(TraceEvent&& o) noexcept : sink_(o.sink_), w_(std::move(o.w_)) { o.sink_ = nullptr; }

// The sink must still be alive here, as this is where the line is written.
TraceEvent::~TraceEvent() {
  if (!sink_) return;
  w_.EndObject();
  sink_->WriteLine(w_.Str());
}

TraceEvent& TraceEvent::Int(std::string_view key, std::int64_t v) {
  if (sink_) {
    w_.Key(key);
    w_.Int(v);
  }
  return *this;
}
TraceEvent& TraceEvent::Double(std::string_view key, double v) {
  if (sink_) {
    w_.Key(key);
    w_.Double(v);
  }
  return *this;
}
TraceEvent& TraceEvent::Bool(std::string_view key, bool v) {
  if (sink_) {
    w_.Key(key);
    w_.Bool(v);
  }
  return *this;
}
TraceEvent& TraceEvent::Str(std::string_view key, std::string_view v) {
  if (sink_) {
    w_.Key(key);
    w_.String(v);
  }
  return *this;
}
TraceEvent& TraceEvent::Ints(std::string_view key, std::span<const int> v) {
  if (sink_) {
    w_.Key(key);
    w_.IntArray(v);
  }
  return *this;
}
TraceEvent& TraceEvent::Ints(std::string_view key, std::initializer_list<std::int64_t> v) {
  if (sink_) {
    w_.Key(key);
    w_.IntArray(std::span<const std::int64_t>(v.begin(), v.size()));
  }
  return *this;
}

TraceEvent TraceSink::Event(std::string_view name) {
  // Leaves before the time source is asked. Without a source, enabled events carry time 0.
  if (!Enabled()) return TraceEvent(nullptr, name, 0);
  return TraceEvent(this, name, now_ ? now_() : 0.0);
}

void StreamTrace::WriteLine(std::string_view line) {
  if (!failure_.empty()) return;
  // Cleared so that an error left by an earlier call is not reported as the reason. A stream can
  // fail without setting errno, hence the fallback text.
  errno = 0;
  out_->write(line.data(), static_cast<std::streamsize>(line.size()));
  out_->put('\n');
  out_->flush();
  if (!*out_) failure_ = errno != 0 ? std::strerror(errno) : "write failed";
}

}  // namespace quintaro
