/*
 * Exercises the scene tree, its frame step and its pointer input. Tests build nodes under the
 * root, drive time with StepSeconds or input with PointerDown and PointerUp, then read counters
 * that probes and click handlers have raised. No real clock is involved, so the number of updates
 * and fixed steps follows from the durations passed in. Clicks are delivered inside the pointer
 * calls, without a frame in between. Many callbacks hold pointers or references to a test's
 * locals, so they must not run after the test body ends.
 */
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "support/CaseNames.h"

namespace quintaro {
namespace {

// Counts its calls and can run a hook inside its update.
struct Probe : Component {
  int starts = 0, updates = 0, fixed = 0;
  std::function<void()> onUpdate;
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Start() override { ++starts; }
  void Update(float) override {
    // Counted and logged before the hook runs, so a hook that hides or destroys nodes does not
    // affect the record of this call.
    ++updates;
    if (log) log->push_back(tag);
    if (onUpdate) onUpdate();
  }
  void FixedUpdate(float) override { ++fixed; }
};

// Records OnDestroy and the destructor separately, since a node can be marked for destruction well
// before its memory goes. Both flags belong to the test and must outlive the component, whose
// destructor writes through the pointer.
struct Lifetime : Component {
  bool* destroyed;
  bool* onDestroy;
  Lifetime(bool* d, bool* o) : destroyed(d), onDestroy(o) {}
  ~Lifetime() override { *destroyed = true; }
  void OnDestroy() override { *onDestroy = true; }
};

class SceneTest : public ::testing::Test {
 protected:
  Scene scene;
  // Runs before each test body, so a scene is already current when Node::Create, which is given no
  // scene, is called.
  void SetUp() override { scene.MakeCurrent(); }
  Node* Attached(const std::string& name, Node* parent = nullptr) {
    Node* n = Node::Create(name);
    n->SetParent(parent ? parent : &scene.Root());
    return n;
  }
};

TEST_F(SceneTest, TreeKeepsLocalValuesAndFindsByName) {
  Node* a = Attached("A");
  a->SetLocalPosition(10, 20);
  a->SetLocalScale(2);
  Node* b = Node::Create();
  EXPECT_EQ(b->Name(), Node::DEFAULT_NAME);
  b->SetLocalPosition(5, -5);
  b->SetName("B");
  EXPECT_FALSE(b->IsAttached());
  b->SetParent(a);
  EXPECT_EQ(b->LocalPosition(), (Vec2{5, -5}));  // attaching keeps local values
  // Scale applies to the child's offset before the parent's position is added: 10 + 2 * 5 = 20 and
  // 20 + 2 * -5 = 10.
  EXPECT_EQ(b->WorldPosition(), (Vec2{20, 10}));
  EXPECT_EQ(a->ChildCount(), 1);
  Node* c = Node::Create("C");
  c->SetParent(b);
  EXPECT_EQ(a->Find("B/C"), c);
  EXPECT_EQ(scene.Find("C"), c);
  EXPECT_EQ(scene.Find("nothing"), nullptr);
  // C sits below B, which sits below A, so this would make A its own ancestor. The call leaves A
  // where it was, under the root.
  a->SetParent(c);  // a cycle is refused
  EXPECT_EQ(a->Parent(), &scene.Root());
  // Detaching B takes its child C along, which is why the search from the scene no longer reaches
  // C.
  b->SetParent(nullptr);
  EXPECT_EQ(a->ChildCount(), 0);
  EXPECT_EQ(scene.Find("C"), nullptr);  // detached nodes are not in the tree
}

TEST_F(SceneTest, HiddenSubtreeGetsNoUpdatesAndResumesWhenShown) {
  Node* popup = Attached("Popup");
  Node* inner = Attached("Inner", popup);
  auto* top = popup->AddComponent<Probe>();
  auto* deep = inner->AddComponent<Probe>();
  auto* loose = Node::Create("Loose")->AddComponent<Probe>();  // never attached
  scene.StepSeconds(0.02);
  EXPECT_EQ(deep->updates, 1);
  // The default fixed step is 5 ms, so a frame of 0.02 s runs 0.02 / 0.005 = 4 of them.
  EXPECT_EQ(deep->fixed, 4);
  popup->SetActive(false);
  scene.StepSeconds(0.02);
  EXPECT_EQ(top->updates, 1);
  EXPECT_EQ(deep->updates, 1);
  EXPECT_EQ(deep->fixed, 4);
  EXPECT_TRUE(inner->ActiveSelf());
  EXPECT_FALSE(inner->ActiveInHierarchy());
  popup->SetActive(true);
  scene.StepSeconds(0.02);
  EXPECT_EQ(deep->updates, 2);
  // Only the four steps of the latest frame are added. The time spent hidden is not made up, and
  // showing the node again does not repeat Start.
  EXPECT_EQ(deep->fixed, 8);
  EXPECT_EQ(deep->starts, 1);
  EXPECT_EQ(loose->updates, 0);
  EXPECT_EQ(loose->starts, 0);
}

TEST_F(SceneTest, HidingDuringTheWalkStopsTheRestAtOnce) {
  Node* a = Attached("A");
  Node* b = Attached("B");
  auto* pa = a->AddComponent<Probe>();
  auto* pb = b->AddComponent<Probe>();
  // A was attached first and so is updated first. B is hidden before its turn in the same walk,
  // which must check the active state as it goes and not rely on a list of active nodes made at
  // the start.
  pa->onUpdate = [b] { b->SetActive(false); };
  scene.StepSeconds(0.001);
  EXPECT_EQ(pb->updates, 0);
}

// Destroy only marks the node while the walk is under way. The walk skips the marked subtree, and
// the memory is released before StepSeconds returns, so a callback may still touch a node it has
// just destroyed.
TEST_F(SceneTest, DestroyDuringTheWalkIsDeferredToTheEndOfThePhase) {
  bool destroyed = false, onDestroy = false;
  Node* a = Attached("A");
  Node* victim = Attached("Victim");
  Node* child = Attached("Child", victim);
  victim->AddComponent<Lifetime>(&destroyed, &onDestroy);
  int childUpdates = 0;
  child->AddComponent<Probe>()->onUpdate = [&] { ++childUpdates; };
  bool aliveDuringWalk = false;
  a->AddComponent<Probe>()->onUpdate = [&] {
    victim->Destroy();
    // The memory is still there for the rest of the walk, and the name is still readable.
    aliveDuringWalk = !destroyed && victim->Name() == "Victim" && victim->IsDestroyed();
  };
  // Refers to the child although only its parent is destroyed: a Ref must become empty when its
  // node goes with an ancestor.
  Ref<Node> ref = child;
  scene.StepSeconds(0.001);
  EXPECT_TRUE(aliveDuringWalk);
  EXPECT_EQ(childUpdates, 0);  // marked nodes are no longer processed
  EXPECT_TRUE(onDestroy);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(ref);
  EXPECT_EQ(scene.Root().ChildCount(), 1);
}

TEST_F(SceneTest, NodesAddedDuringAWalkWaitForTheNextOne) {
  Node* a = Attached("A");
  Probe* added = nullptr;
  a->AddComponent<Probe>()->onUpdate = [&] {
    // The hook runs in both frames, so this keeps it from adding a second node.
    if (!added) {
      Node* n = Attached("Late");
      added = n->AddComponent<Probe>();
    }
  };
  scene.StepSeconds(0.001);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->updates, 0);
  scene.StepSeconds(0.001);
  EXPECT_EQ(added->updates, 1);
}

TEST_F(SceneTest, UpdatesFollowTreeOrderAndDisabledComponentsRest) {
  std::vector<std::string> log;
  Node* a = Attached("A");
  Node* a1 = Attached("A1", a);
  Node* b = Attached("B");
  // Probes are added in the reverse of tree order, so a walk by order of creation would log b, a1,
  // a. The expected order takes a parent before its children and siblings as they were attached.
  for (auto [n, t] : {std::pair{b, "b"}, {a1, "a1"}, {a, "a"}}) {
    auto* p = n->AddComponent<Probe>();
    p->log = &log;
    p->tag = t;
  }
  scene.StepSeconds(0.001);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a1", "b"}));
  b->GetComponent<Probe>()->SetEnabled(false);
  log.clear();
  scene.StepSeconds(0.001);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a1"}));
}

struct FixedStepCase {
  const char* name;
  std::vector<double> frames;
  int steps;
};
// GoogleTest finds this through the namespace of FixedStepCase and prints the name when a case
// fails; without it the report would show the raw bytes of the struct.
void PrintTo(const FixedStepCase& c, std::ostream* os) { *os << c.name; }

class FixedSteps : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedSteps, CatchUpWithTheElapsedTime) {
  Scene scene;
  scene.MakeCurrent();
  Node* n = Node::Create();
  n->SetParent(&scene.Root());
  auto* p = n->AddComponent<Probe>();
  for (double f : GetParam().frames) scene.StepSeconds(f);
  EXPECT_EQ(p->fixed, GetParam().steps);
}

// With a step of 0.005 s, 0.1 s gives 20 steps and a full second gives 200, however it is cut into
// frames. Four frames of 0.003 s make 0.012 s: two steps, with 0.002 s left over. A frame counts
// for at most 0.25 s, so the ten-second stall runs 0.25 / 0.005 = 50.
INSTANTIATE_TEST_SUITE_P(
    Scene, FixedSteps,
    ::testing::Values(FixedStepCase{"one tenth of a second", {0.1}, 20},
                      FixedStepCase{"sixty frames of 1/60", std::vector<double>(60, 1.0 / 60), 200},
                      FixedStepCase{"remainders carry over", {0.003, 0.003, 0.003, 0.003}, 2},
                      FixedStepCase{"a stall is bounded", {10.0}, 50},
                      FixedStepCase{"a zero frame runs none", {0.0}, 0}),
    test::CaseName{});

TEST_F(SceneTest, GameTimeAndFrameDuration) {
  Node* n = Attached("N");
  float seen = 0;
  auto* p = n->AddComponent<Probe>();
  p->onUpdate = [&] { seen = scene.DeltaTime(); };
  scene.StepSeconds(0.25);
  scene.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(seen, 0.25f);  // the bound of a long frame
  // The second frame asked for 0.5 s but counts as 0.25 s, so game time is 0.25 + 0.25 and falls
  // behind the time passed in.
  EXPECT_DOUBLE_EQ(scene.GameTime(), 0.5);
}

TEST_F(SceneTest, PostedWorkRunsNextFrameAndHooksEveryFrame) {
  int posted = 0, hook = 0;
  scene.Post([&] { ++posted; });
  EXPECT_EQ(posted, 0);
  const int id = scene.AddFrameHook([&] { ++hook; });
  scene.StepSeconds(0.01);
  scene.StepSeconds(0.01);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(hook, 2);
  scene.RemoveFrameHook(id);
  scene.StepSeconds(0.01);
  EXPECT_EQ(hook, 2);

  // A hook keeps its own state from frame to frame, and may remove itself as it runs.
  std::vector<int> seen;
  int self = 0;
  // The id is known only once AddFrameHook has returned, so self is captured by reference and read
  // when the hook runs. The counter lives inside the lambda: if the scene called a fresh copy each
  // frame, the values would be 2, 2, 2 and the hook would never remove itself.
  self = scene.AddFrameHook([&, left = 3]() mutable {
    seen.push_back(--left);
    if (left == 0) scene.RemoveFrameHook(self);
  });
  for (int i = 0; i < 5; ++i) scene.StepSeconds(0.01);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
}

// --- pointer -------------------------------------------------------------------------------------

class PointerTest : public SceneTest {
 protected:
  struct Made {
    Node* node;
    Button* button;
    int clicks = 0;
  };
  Node* Box(Node* parent, Vec2 pos, Vec2 size) {
    Node* n = Node::Create();
    n->AddComponent<Image>();
    n->SetSize(size);
    n->SetLocalPosition(pos);
    n->SetParent(parent);
    return n;
  }
  // The counter is raised through the pointer at each click, so it must live as long as the button
  // can be tapped.
  Button* MakeButton(Node* parent, Vec2 pos, Vec2 size, int* clicks) {
    Node* n = Box(parent, pos, size);
    auto* b = n->AddComponent<Button>();
    b->AddClickHandler([clicks] { ++*clicks; });
    return b;
  }
  void Tap(Vec2 down, Vec2 up) {
    scene.PointerDown({0, down});
    scene.PointerUp({0, up});
  }
  void Tap(Vec2 p) { Tap(p, p); }
};

TEST_F(PointerTest, ClickIsPressAndReleaseOnTheSameUsableButton) {
  int a = 0, b = 0;
  Button* ba = MakeButton(&scene.Root(), {-100, 0}, {80, 80}, &a);
  MakeButton(&scene.Root(), {100, 0}, {80, 80}, &b);
  Tap({-100, 0});
  EXPECT_EQ(a, 1);
  Tap({-100, 0}, {100, 0});  // pressed on A, released on B
  Tap({100, 0}, {-100, 0});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  // The button is 80 wide around (-100, 0) and covers x from -140 to -60 and y from -40 to 40, so
  // (-70, 30) is still on it.
  Tap({-100, 0}, {-70, 30});  // released elsewhere on the same button still counts
  EXPECT_EQ(a, 2);
  ba->SetInteractable(false);
  Tap({-100, 0});
  EXPECT_EQ(a, 2);
  ba->SetInteractable(true);
  ba->GetNode().SetActive(false);
  Tap({-100, 0});
  EXPECT_EQ(a, 2);
}

TEST_F(PointerTest, TopmostCatcherTakesThePress) {
  int under = 0, over = 0;
  MakeButton(&scene.Root(), {0, 0}, {100, 100}, &under);
  // A full-screen image drawn later blocks the button...
  Node* backdrop = Box(&scene.Root(), {0, 0}, {640, 1136});
  Tap({0, 0});
  EXPECT_EQ(under, 0);
  // ...and a button on the backdrop still works.
  MakeButton(backdrop, {0, 0}, {50, 50}, &over);
  Tap({0, 0});
  EXPECT_EQ(over, 1);
  // A pointer-transparent image does not block.
  backdrop->GetComponent<Image>()->SetRaycastTarget(false);
  // This point is inside the lower button, which reaches 50 units from the centre, but outside the
  // one on the backdrop, which reaches 25. Only the backdrop could block it.
  Tap({40, 40});
  EXPECT_EQ(under, 1);
}

TEST_F(PointerTest, LabelsAreTransparentOnlyWhenToldAndChildImagesPassToTheirButton) {
  int clicks = 0;
  Button* b = MakeButton(&scene.Root(), {0, 0}, {200, 100}, &clicks);
  // A caption laid over the button as a later sibling (not its child) would take the press...
  Node* text = Node::Create();
  auto* label = text->AddComponent<Label>();
  text->SetSize({200, 100});
  text->SetParent(&scene.Root());
  Tap({0, 0});
  EXPECT_EQ(clicks, 0);  // a label catches by default
  label->SetRaycastTarget(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  // ...while anything catching inside the button passes the press up to it.
  label->SetRaycastTarget(true);
  // The same label in the same place now sits inside the button, so the press it catches is handed
  // to its parent.
  text->SetParent(&b->GetNode());
  Tap({0, 0});
  EXPECT_EQ(clicks, 2);
  text->Destroy();
  // An overlay image on the button catches the press, which goes up to the button.
  Box(&b->GetNode(), {0, 0}, {60, 60});
  Tap({0, 0});
  EXPECT_EQ(clicks, 3);
}

TEST_F(PointerTest, MasksClipThePointerToo) {
  int clicks = 0;
  Node* window = Box(&scene.Root(), {0, 0}, {100, 100});
  window->AddComponent<Mask>();
  // A plain node between the two masks: clipping has to look at all ancestors, not just the direct
  // parent.
  Node* inner = Node::Create();
  inner->SetParent(window);
  Node* mask2 = Box(inner, {40, 0}, {40, 100});
  mask2->AddComponent<Mask>();
  // The button spans x from -110 to 190, so all three taps would hit it without masks. The outer
  // mask passes -50 to 50 and the inner one 20 to 60; only x = 40 is within both.
  MakeButton(mask2, {0, 0}, {300, 300}, &clicks);
  Tap({150, 0});  // outside both masks
  EXPECT_EQ(clicks, 0);
  Tap({0, 0});  // inside the outer mask only
  EXPECT_EQ(clicks, 0);
  Tap({40, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerTest, PressedVisualsFollowTheTransition) {
  int clicks = 0;
  Button* b = MakeButton(&scene.Root(), {0, 0}, {100, 100}, &clicks);
  // MakeButton never names a graphic, so the button has taken the Image on its own node.
  Image* img = b->TargetGraphic();
  ASSERT_NE(img, nullptr);
  scene.PointerDown({0, {0, 0}});
  EXPECT_TRUE(b->IsPressed());
  EXPECT_LT(img->Tint().r, 1.f);
  scene.PointerUp({0, {0, 0}});
  EXPECT_EQ(img->Tint(), Color::White());
  b->SetInteractable(false);
  EXPECT_LT(img->Tint().a, 1.f);  // greyed
  scene.PointerDown({0, {0, 0}});
  EXPECT_FALSE(b->IsPressed());
  scene.PointerUp({0, {0, 0}});
}

// Handlers run in the order they were added: the count goes up, then the popup that contains the
// button is destroyed while its click is still being delivered. No frame is stepped, so the node
// must be gone by the time Tap returns.
TEST_F(PointerTest, AHandlerMayDestroyItsOwnPopup) {
  int clicks = 0;
  Node* popup = Box(&scene.Root(), {0, 0}, {300, 300});
  Button* close = MakeButton(popup, {0, 0}, {50, 50}, &clicks);
  close->AddClickHandler([popup] { popup->Destroy(); });
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(scene.Root().ChildCount(), 0);
}

TEST_F(PointerTest, TwoFingersPressTwoButtons) {
  int a = 0, b = 0;
  MakeButton(&scene.Root(), {-100, 0}, {80, 80}, &a);
  MakeButton(&scene.Root(), {100, 0}, {80, 80}, &b);
  // Presses are kept per pointer id. With a single shared press, the second finger would replace
  // the first, and the first release would land on a button that no longer counted as pressed.
  scene.PointerDown({1, {-100, 0}});
  scene.PointerDown({2, {100, 0}});
  scene.PointerUp({1, {-100, 0}});
  scene.PointerUp({2, {100, 0}});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
}

}  // namespace
}  // namespace quintaro
