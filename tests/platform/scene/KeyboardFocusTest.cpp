#include "platform/scene/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Trace.h"

namespace quintaro {
namespace {

// A scene of buttons named by their taps, with a popup (a shade over everything and its own
// buttons) that can come and go.
class KeyboardFocusTest : public ::testing::Test {
 protected:
  MemoryTrace trace;  // before the scene, which writes to it until it goes
  Scene scene;
  KeyboardFocus* focus = nullptr;
  std::vector<std::string> pressed;

  void SetUp() override {
    scene.MakeCurrent();
    scene.Root().SetSize({640, 1136});
    scene.SetTrace(&trace);
    Node* host = Node::Create("Host");
    host->SetParent(&scene.Root());
    focus = host->AddComponent<KeyboardFocus>();
    focus->SetBackTaps({"cancel", "close"});
  }

  Node* MakeButton(const std::string& tap, Vec2 at, Node* parent = nullptr) {
    Node* n = Node::Create();
    n->AddComponent<Image>();
    n->AddComponent<Button>()->AddClickHandler([this, tap] { pressed.push_back(tap); });
    n->SetSize({80, 50});
    n->SetParent(parent ? parent : &scene.Root());
    n->SetLocalPosition(at);
    scene.Taps().Register(tap, n);
    return n;
  }
  Node* MakePopup() {
    Node* shade = Node::Create("Shade");
    shade->AddComponent<Image>();
    shade->SetSize({640, 1136});
    shade->SetParent(&scene.Root());
    MakeButton("close", {200, 300}, shade);
    MakeButton("ok", {0, 0}, shade);
    return shade;
  }
  std::vector<std::string> Focused() const {
    std::vector<std::string> out;
    for (const std::string& line : trace.lines)
      if (line.find("\"event\": \"focus\"") != std::string::npos) {
        const auto at = line.find("\"name\": \"") + 9;
        out.push_back(line.substr(at, line.find('"', at) - at));
      }
    return out;
  }
  void Frame() { scene.StepSeconds(1.0 / 60); }
};

TEST_F(KeyboardFocusTest, TabGoesInReadingOrderAndWrapsShiftTabAndArrowsGoBack) {
  // Made out of order: rows from the top, left to right within a row (a few units off is one row).
  MakeButton("spin", {200, -400});
  MakeButton("free", {-200, -395});
  MakeButton("settings", {280, 520});
  MakeButton("bet", {0, -404});
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(focus->OnKey("tab"));
  EXPECT_EQ(Focused(), (std::vector<std::string>{"settings", "free", "bet", "spin", "settings"}));
  focus->OnKey("shift+tab");
  focus->OnKey("up");
  focus->OnKey("right");
  focus->OnKey("down");
  const std::vector<std::string> all = Focused();
  EXPECT_EQ(std::vector<std::string>(all.begin() + 5, all.end()),
            (std::vector<std::string>{"spin", "bet", "spin", "settings"}));
  EXPECT_FALSE(focus->OnKey("b"));
}

TEST_F(KeyboardFocusTest, EnterPressesTheFocusedButtonOnlyWhileNavigating) {
  MakeButton("spin", {0, -400});
  EXPECT_FALSE(focus->OnKey("return"));  // nothing in focus: the caller's own meaning (spin)
  focus->OnKey("tab");
  EXPECT_TRUE(focus->OnKey("return"));
  EXPECT_TRUE(focus->OnKey("space"));
  EXPECT_EQ(pressed, (std::vector<std::string>{"spin", "spin"}));
  // A key's press is not a pointer's: the focus stays.
  Frame();
  EXPECT_NE(focus->Focused(), nullptr);
  ASSERT_NE(focus->Ring(), nullptr);
  EXPECT_TRUE(focus->Ring()->ActiveSelf());
  // A click or a touch puts the ring away, and Enter is the caller's again.
  scene.PointerDown({0, {-300, 500}});
  scene.PointerUp({0, {-300, 500}});
  Frame();
  EXPECT_EQ(focus->Focused(), nullptr);
  EXPECT_FALSE(focus->Ring()->ActiveSelf());
  EXPECT_FALSE(focus->OnKey("return"));
}

TEST_F(KeyboardFocusTest, APopupTakesTheFocusAndGivesItBack) {
  MakeButton("settings", {280, 520});
  MakeButton("spin", {200, -400});
  focus->OnKey("tab");
  focus->OnKey("tab");  // spin
  Node* popup = MakePopup();
  Frame();
  EXPECT_EQ(Focused().back(), "close");  // the popup's first button
  focus->OnKey("tab");
  EXPECT_EQ(Focused().back(), "ok");
  focus->OnKey("tab");
  EXPECT_EQ(Focused().back(), "close");  // only the popup's buttons can be reached
  EXPECT_TRUE(focus->CanGoBack());
  EXPECT_TRUE(focus->Back());
  EXPECT_EQ(pressed.back(), "close");
  popup->Destroy();
  Frame();
  EXPECT_EQ(Focused().back(), "spin");  // where it was before the popup
  EXPECT_FALSE(focus->CanGoBack());
}

TEST_F(KeyboardFocusTest, AButtonThatCanNoLongerBeUsedHandsTheFocusOn) {
  Node* hourly = MakeButton("hourly", {0, 70});
  MakeButton("daily", {0, -110});
  MakeButton("video", {0, -310});
  focus->OnKey("tab");
  hourly->GetComponent<Button>()->SetInteractable(false);
  Frame();
  EXPECT_EQ(Focused(), (std::vector<std::string>{"hourly", "daily"}));
  focus->OnKey("tab");
  focus->OnKey("tab");
  EXPECT_EQ(Focused().back(), "daily");  // the unusable one is skipped
}

TEST_F(KeyboardFocusTest, AtTheEdgesThePageMayTakeTheKeyboard) {
  MakeButton("a", {0, 100});
  MakeButton("b", {0, -100});
  EXPECT_FALSE(focus->AtEdge(true));  // the first Tab comes into the game
  focus->OnKey("tab");
  EXPECT_TRUE(focus->AtEdge(false));
  EXPECT_FALSE(focus->AtEdge(true));
  focus->OnKey("tab");
  EXPECT_TRUE(focus->AtEdge(true));
  focus->Leave();
  EXPECT_EQ(focus->Focused(), nullptr);
  EXPECT_FALSE(focus->Ring()->ActiveSelf());
}

}  // namespace
}  // namespace quintaro
