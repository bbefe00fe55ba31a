// The scene tree: nodes with local position, scale and size, components attached to them, and the
// per-frame walk that drives them. One Scene per game; it knows nothing of SDL (the App draws it).
//
//   Node* panel = Node::Create("Panel");             // unattached: not updated, not drawn
//   panel->AddComponent<Image>()->SetSprite("Images/reel");
//   panel->SetParent(cabinet);                        // attaching keeps the local values
//   panel->SetLocalPosition({-195, -100});
//   auto* reel = Node::Create("Reel_0_0");
//   reel->AddComponent<Reel>()->InitReel(0, 0, strip, 6);
//   reel->SetParent(panel);
//   ...
//   panel->SetActive(false);                          // hidden: no updates, no drawing, no pointer
//   panel->Destroy();                                 // gone at the end of the current phase
//
// Rules:
//  - Draw order is tree order: a parent before its children, earlier siblings before later ones,
//    so a later sibling draws over an earlier one.
//  - A node hidden with SetActive(false), and its whole subtree, gets no Start, Update, FixedUpdate
//    or pointer event and is not drawn. Unattached nodes are treated the same way.
//  - The tree is never changed under a walk: the walk first collects what it will call, then calls
//    each component still alive and still active. Destroy() only marks the node (it stops being
//    processed at once) and the memory goes at the end of the phase, so raw pointers stay valid
//    until then. Keep Ref<T> for anything that may be destroyed behind your back.
//  - Coordinates are design-canvas units: the root is the canvas, centred at (0, 0), y up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Geometry.h"
#include "platform/scene/Sequence.h"
#include "platform/system/Clock.h"

namespace quintaro {

class Scene;
class Node;
class TraceSink;

// A pointer (mouse button or finger) in design-canvas units.
struct PointerEvent {
  std::int64_t pointerId = 0;  // 0 for the mouse, the finger id otherwise
  Vec2 position;
};

// A key, by SDL's lower-case key name ("escape", "space", "return", "a", "1", "ac back"), so game
// code never sees an SDL key code.
struct KeyEvent {
  std::string name;
};

// Base of everything attached to a node. Override the hooks you need.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  Node& GetNode() const { return *node_; }
  Scene& GetScene() const;

  // Once, right after AddComponent has attached it (the node may still be unattached).
  virtual void Awake() {}
  // Once, before the first Update or FixedUpdate of this component (its node active by then).
  virtual void Start() {}
  // Every frame, while the node is active in the tree. dt is the frame's duration in seconds.
  virtual void Update(float dt) { (void)dt; }
  // Every fixed step (0.005 s unless the game changes it), while the node is active in the tree.
  virtual void FixedUpdate(float dt) { (void)dt; }

  // Pointer hooks. A component that wants them returns true from HandlesPointer(). A press goes to
  // the topmost pointer-catching element under the pointer, then up to the first node (itself or an
  // ancestor) that has a pointer-handling component; every such component of that node gets
  // OnPointerDown. OnPointerUp goes to the same node when that pointer is released, wherever it is;
  // OnPointerClick follows when the release is over that same node.
  virtual bool HandlesPointer() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  // Whether this component (a graphic) catches the pointer at the node's rectangle.
  virtual bool CatchesPointer() const { return false; }

  // Called once when the node is really destroyed (end of the phase), before the destructor.
  virtual void OnDestroy() {}

  // A disabled component gets no Start/Update/FixedUpdate; a disabled graphic neither draws nor
  // catches the pointer. Enabled on creation.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }

  // Starts a sequence owned by this component (see Sequence.h).
  SequenceHandle StartSequence(Sequence s);

  // Life token: expires when the component is destroyed (used by Ref and the sequences).
  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A checked handle: Get() is null once the object has been destroyed (not merely marked).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p) : p_(p), life_(p ? p->LifeToken() : std::weak_ptr<const void>{}) {}  // NOLINT: implicit on purpose
  T* Get() const { return life_.expired() ? nullptr : p_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }

 private:
  T* p_ = nullptr;
  std::weak_ptr<const void> life_;
};

class Node {
 public:
  static constexpr const char* DEFAULT_NAME = "Node";
  static constexpr Vec2 DEFAULT_SIZE{100, 100};

  // A new unattached node in the current scene (Scene::Current()).
  static Node* Create(std::string name = DEFAULT_NAME);

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  Scene& GetScene() const { return *scene_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Attaches under `parent` as its last child, keeping local position, scale and size. nullptr
  // detaches. Attaching under itself or a descendant is refused (the tree stays as it was).
  void SetParent(Node* parent);
  Node* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Node* Child(int i) const;
  // Direct child by name, or a path of names "a/b/c"; the first match in child order.
  Node* Find(std::string_view path) const;
  bool IsAttached() const;  // reaches the scene root

  Vec2 LocalPosition() const { return position_; }
  void SetLocalPosition(Vec2 p) { position_ = p; }
  void SetLocalPosition(float x, float y) { position_ = {x, y}; }
  Vec2 LocalScale() const { return scale_; }
  void SetLocalScale(Vec2 s) { scale_ = s; }
  void SetLocalScale(float s) { scale_ = {s, s}; }
  // The node's rectangle (centred on its position), used by images, labels, masks and pointers.
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 s) { size_ = s; }

  // World (canvas) placement, through the parents.
  Vec2 WorldPosition() const;
  Vec2 WorldScale() const;
  Rect WorldRect() const;  // lower-left corner and size in canvas units

  void SetActive(bool active) { active_ = active; }
  bool ActiveSelf() const { return active_; }
  // Active, attached, not destroyed, and every ancestor active.
  bool ActiveInHierarchy() const;

  // Marks the node and its subtree for destruction at the end of the current phase.
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // The first component of type T (or derived), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // Searches this node, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }

  // Starts a sequence owned by this node.
  SequenceHandle StartSequence(Sequence s);

  std::weak_ptr<const void> LifeToken() const { return life_; }

 private:
  friend class Scene;
  Node(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}
  void Attach(std::unique_ptr<Component> c);

  Scene* scene_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec2 position_{0, 0};
  Vec2 scale_{1, 1};
  Vec2 size_ = DEFAULT_SIZE;
  bool active_ = true;
  bool destroyed_ = false;
  bool isRoot_ = false;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Buttons registered under a name, so scripted sessions can say `tap spin`.
class TapRegistry {
 public:
  void Register(std::string name, Node* node);
  void Unregister(std::string_view name);
  // The node if it is registered and still alive (it may be hidden).
  Node* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<std::string, Ref<Node>>> taps_;
};

// The tree, the game time, the frame's phases and the pointer dispatch.
class Scene {
 public:
  // The first scene made becomes Scene::Current() until it is destroyed (or another is made current).
  explicit Scene(const Clock* clock = nullptr);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  static Scene* Current();
  void MakeCurrent();

  Node& Root() { return *root_; }
  // Depth-first search of the attached tree (hidden nodes included) for a node of that name.
  Node* Find(std::string_view name);

  // --- time ---
  // Fixed step in seconds (default 0.005).
  void SetFixedStep(double seconds);
  double FixedStep() const;
  // A frame longer than this (default 0.25 s) counts as this long, so a stall cannot spiral.
  void SetMaxFrameDelta(double seconds);
  double GameTime() const { return static_cast<double>(timeNs_) * 1e-9; }  // seconds since the start
  std::int64_t GameTimeNs() const { return timeNs_; }
  float DeltaTime() const { return deltaTime_; }  // duration of the current frame, seconds
  std::int64_t FrameCount() const { return frames_; }

  // The clock the game reads UTC from (a VirtualClock in tests and headless runs).
  const Clock& GetClock() const;
  void SetClock(const Clock* clock) { clock_ = clock; }

  // One frame, after input has been dispatched: posted work and frame hooks, Update walk, as many
  // fixed steps as the time needs, the sequences phase, then the destroys. Drawing is separate.
  void Step(std::int64_t frameNs);
  void StepSeconds(double seconds) { Step(static_cast<std::int64_t>(seconds * 1e9 + 0.5)); }

  // Work for the next frame (for callbacks that must not run inside the call that caused them).
  void Post(std::function<void()> fn);
  // A hook called once per frame before the updates (e.g. polling a transfer). Returns an id.
  int AddFrameHook(std::function<void()> fn);
  void RemoveFrameHook(int id);
  int AddKeyHandler(std::function<void(const KeyEvent&)> fn);
  void RemoveKeyHandler(int id);

  SequenceScheduler& Sequences() { return sequences_; }

  // --- input (the App, the headless driver and tests feed these) ---
  void PointerDown(const PointerEvent& e);
  void PointerUp(const PointerEvent& e);
  void Key(const KeyEvent& e);
  // The node that would take a press at this canvas point (after bubbling to its handler), or the
  // catching node when nothing handles it, or nullptr.
  Node* HitTest(Vec2 point);
  TapRegistry& Taps() { return taps_; }

  // --- output ---
  TraceSink& Trace();
  void SetTrace(TraceSink* sink);  // null: the discarding sink; "t" is this scene's game time
  // Pixels of the drawing target per design unit: labels rasterise at this density (the App sets it).
  void SetPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }

  // Used by Node and the renderer.
  Node* NewNode(std::string name);
  void FlushDestroyed();
  bool InWalk() const { return walkDepth_ > 0; }

 private:
  friend class Node;
  struct Walk;
  void CollectActive(Node& n, std::vector<Component*>& out);
  void RunUpdates(std::vector<Component*>& list, bool fixed, float dt);
  Node* Catcher(Vec2 point);

  const Clock* clock_;
  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Node>> detached_;
  std::vector<Node*> pendingDestroy_;
  SequenceScheduler sequences_;
  TapRegistry taps_;
  TraceSink* trace_ = nullptr;
  std::vector<std::function<void()>> posted_;
  // Shared, so that a call keeps its hook alive (and its state its own) while the hook removes
  // itself or adds others.
  std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> frameHooks_;
  std::vector<std::pair<int, std::shared_ptr<std::function<void(const KeyEvent&)>>>> keyHandlers_;
  int nextHookId_ = 1;
  std::vector<std::pair<std::int64_t, Ref<Node>>> pressed_;  // pointer id -> pressed node
  std::vector<Component*> scratch_;
  std::int64_t timeNs_ = 0;
  std::int64_t fixedStepNs_ = 5'000'000;
  std::int64_t fixedAccumNs_ = 0;
  std::int64_t maxFrameNs_ = 250'000'000;
  std::int64_t frames_ = 0;
  float deltaTime_ = 0;
  float pixelsPerUnit_ = 1;
  int walkDepth_ = 0;
  bool flushing_ = false;
};

}  // namespace quintaro
