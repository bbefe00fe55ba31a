/*
 * Checks the JSON text that trace events turn into. Events started from a scene go to the sink
 * given to it and carry the scene's time, while a sink used directly stamps 0. Fields are chained
 * onto the event and appear in call order.
 */
#include "platform/scene/Trace.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/scene/Scene.h"

namespace quintaro {
namespace {

TEST(Trace, EventLinesCarryGameTimeAndTypedFields) {
  Scene scene;
  MemoryTrace trace;
  scene.SetTrace(&trace);
  scene.StepSeconds(0.25);
  const int stops[] = {4, 17, 9};
  scene.Trace().Event("spin").Int("bet", 3).Double("lucky", 0.5).Bool("break", false).Ints("stops", stops);
  scene.Trace().Event("startup").Ints("reels", {6, 16, 4}).Str("clip", "Sounds/stop");
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[0], R"({"t": 0.25, "event": "spin", "bet": 3, "lucky": 0.5, "break": false, "stops": [4, 17, 9]})");
  EXPECT_EQ(trace.lines[1], R"({"t": 0.25, "event": "startup", "reels": [6, 16, 4], "clip": "Sounds/stop"})");
  scene.SetTrace(nullptr);
  scene.Trace().Event("dropped").Int("x", 1);  // the default sink writes nothing
  EXPECT_EQ(trace.lines.size(), 2u);
}

TEST(Trace, StringsAreEscaped) {
  JsonWriter w;
  w.BeginObject();
  w.Key("text");
  w.String("say \"hi\"\\\n\t\x01 caf\xc3\xa9 \xf0\x9f\x8e\x89");
  w.Key("nan");
  w.Double(std::numeric_limits<double>::quiet_NaN());
  w.Key("empty");
  w.IntArray(std::span<const int>{});
  w.EndObject();
  EXPECT_EQ(w.Str(), "{\"text\": \"say \\\"hi\\\"\\\\\\n\\t\\u0001 caf\xc3\xa9 \xf0\x9f\x8e\x89\", \"nan\": null, \"empty\": []}");
}

TEST(Trace, StreamTraceWritesOneLinePerEvent) {
  std::ostringstream out;
  StreamTrace trace(out);
  trace.Event("a").Int("n", -7);
  trace.Event("b");
  EXPECT_EQ(out.str(), "{\"t\": 0, \"event\": \"a\", \"n\": -7}\n{\"t\": 0, \"event\": \"b\"}\n");
}

}  // namespace
}  // namespace quintaro
