/*
 * Runs a tree of nodes and their components: frame steps, pointer presses and keys enter through
 * the scene and reach component callbacks. Nodes start in the scene's detached list and take part
 * once SetParent links them under the root. Destroy only marks and queues a node; FlushDestroyed
 * frees it later, and does nothing while a Walk guard exists, so callbacks may destroy nodes that
 * the running loop still points to. Each frame goes through posted functions and hooks, Update,
 * FixedUpdate and then sequences, with a flush between phases.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Image.h"
#include "platform/scene/Trace.h"

namespace quintaro {

namespace {
// The scene Node::Create builds into. The first scene constructed takes the place, MakeCurrent
// changes it, and the destructor clears it if it still points to that scene.
Scene* g_current = nullptr;

const Clock& DefaultClock() {
  static SystemClock clock;
  return clock;
}

// Lets Scene::Trace return a reference even when no sink is set, so callers need no null check.
TraceSink& NullTrace() {
  static TraceSink sink;
  return sink;
}

bool HasPointerHandler(const Node& n) {
  for (auto& c : n.Components())
    if (c->IsEnabled() && c->HandlesPointer()) return true;
  return false;
}

// Returns a copied list because a callback may attach another component, which could reallocate
// the node's own vector in the middle of a loop over it.
std::vector<Component*> PointerHandlers(const Node& n) {
  std::vector<Component*> out;
  for (auto& c : n.Components())
    if (c->IsEnabled() && c->HandlesPointer()) out.push_back(c.get());
  return out;
}
}  // namespace

// --- Component -----------------------------------------------------------------------------------

Component::~Component() = default;

Scene& Component::GetScene() const { return node_->GetScene(); }

SequenceHandle Component::StartSequence(Sequence s) {
  return GetScene().Sequences().Start(life_, std::move(s));
}

// --- Node ----------------------------------------------------------------------------------------

Node* Node::Create(std::string name) {
  // Without a current scene the result is null. Otherwise the new node is detached and gets no
  // updates or pointer hits until it is parented under the root.
  Scene* s = Scene::Current();
  if (!s) return nullptr;
  return s->NewNode(std::move(name));
}

// The explicit loops matter because a vector's own destructor does not promise the order in which
// its elements go.
Node::~Node() {
  // Children first, then our own components, each in reverse order of creation.
  while (!children_.empty()) children_.pop_back();
  while (!components_.empty()) components_.pop_back();
}

// The back pointer is set and the component stored before Awake runs, since Awake may already use
// GetNode, as a label does to set its default size.
void Node::Attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  components_.push_back(std::move(c));
  components_.back()->Awake();
}

Node* Node::Child(int i) const {
  if (i < 0 || i >= ChildCount()) return nullptr;
  return children_[static_cast<std::size_t>(i)].get();
}

// Follows names through direct children, one level per slash: "Panel/Close" is the child Close of
// the child Panel. The first child of a matching name is taken without trying later ones. An empty
// path gives null, not this node.
Node* Node::Find(std::string_view path) const {
  const Node* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& ch : cur->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(cur == this ? nullptr : cur);
}

bool Node::IsAttached() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n->isRoot_;
}

// Ownership moves between child lists here; a null parent sends the node back to the scene's
// detached list. The root, a parent from another scene and a parent inside this node's own subtree
// are ignored without a message.
void Node::SetParent(Node* parent) {
  if (isRoot_ || parent == parent_) {
    if (parent == parent_ && parent) {
      // Re-attaching to the same parent moves the node to the end (drawn last), as attaching does.
      auto& v = parent->children_;
      auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
      // Rotating by one keeps the siblings' order: moving B to the end of A, B, C gives A, C, B.
      if (it != v.end() && it + 1 != v.end()) std::rotate(it, it + 1, v.end());
    }
    return;
  }
  if (parent) {
    if (&parent->GetScene() != scene_) return;
    for (const Node* a = parent; a; a = a->parent_)
      if (a == this) return;  // would make a cycle
  }
  auto& from = parent_ ? parent_->children_ : scene_->detached_;
  auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is held in a local while the node is in neither list; erasing the slot before moving
  // the pointer out would free the node.
  std::unique_ptr<Node> self = std::move(*it);
  from.erase(it);
  parent_ = parent;
  (parent ? parent->children_ : scene_->detached_).push_back(std::move(self));
}

// Works outward from the node, scaling the running offset by each ancestor before adding that
// ancestor's position. A node at (10, 0) under a parent at (100, 50) with scale 2 lands at (120,
// 50). The node's own scale does not enter.
Vec2 Node::WorldPosition() const {
  Vec2 p = position_;
  for (const Node* a = parent_; a; a = a->parent_)
    p = {a->position_.x + p.x * a->scale_.x, a->position_.y + p.y * a->scale_.y};
  return p;
}

Vec2 Node::WorldScale() const {
  Vec2 s = scale_;
  for (const Node* a = parent_; a; a = a->parent_) s = {s.x * a->scale_.x, s.y * a->scale_.y};
  return s;
}

Rect Node::WorldRect() const {
  const Vec2 c = WorldPosition();
  const Vec2 s = WorldScale();
  // A negative scale mirrors the node, but the rectangle's width and height must stay positive for
  // hit tests.
  const float w = size_.x * std::fabs(s.x), h = size_.y * std::fabs(s.y);
  return {c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

// True only when the chain of parents ends at the root, so a detached subtree counts as inactive
// even with its active flags set.
bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->active_ || n->destroyed_) return false;
    if (n->isRoot_) return true;
  }
  return false;
}

void Node::Destroy() {
  if (destroyed_ || isRoot_) return;
  destroyed_ = true;
  // Freed at the next phase boundary (even when called between frames), never inside a walk.
  scene_->pendingDestroy_.push_back(this);
}

SequenceHandle Node::StartSequence(Sequence s) { return scene_->Sequences().Start(life_, std::move(s)); }

// --- TapRegistry ---------------------------------------------------------------------------------

void TapRegistry::Register(std::string name, Node* node) {
  for (auto& [n, ref] : taps_)
    if (n == name) {
      ref = node;
      return;
    }
  taps_.emplace_back(std::move(name), node);
}

void TapRegistry::Unregister(std::string_view name) {
  std::erase_if(taps_, [&](auto& p) { return p.first == name; });
}

// The reference yields null once the node has been freed, while the name stays listed until
// Unregister.
Node* TapRegistry::Find(std::string_view name) const {
  for (auto& [n, ref] : taps_)
    if (n == name) return ref.Get();
  return nullptr;
}

std::vector<std::string> TapRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& p : taps_) out.push_back(p.first);
  return out;
}

// --- Scene ---------------------------------------------------------------------------------------

Scene::Scene(const Clock* clock) : clock_(clock) {
  root_.reset(new Node(*this, "Root"));
  root_->isRoot_ = true;
  root_->size_ = {640, 1136};
  if (!g_current) g_current = this;
}

Scene::~Scene() {
  if (g_current == this) g_current = nullptr;
  // The time source set in SetTrace captures this scene, so it must be withdrawn before the scene
  // goes. The sink must therefore outlive the scene or be detached first with SetTrace(nullptr).
  if (trace_) trace_->SetTimeSource(nullptr);
}

Scene* Scene::Current() { return g_current; }
void Scene::MakeCurrent() { g_current = this; }

Node* Scene::NewNode(std::string name) {
  detached_.push_back(std::unique_ptr<Node>(new Node(*this, std::move(name))));
  return detached_.back().get();
}

namespace {
// Depth first, in child order: a match deep under the first child wins over a direct second child.
// Inactive nodes are found too, but the starting node itself is not compared.
Node* FindIn(Node& n, std::string_view name) {
  for (auto& ch : n.Children()) {
    if (ch->Name() == name && !ch->IsDestroyed()) return ch.get();
    if (Node* f = FindIn(*ch, name)) return f;
  }
  return nullptr;
}
}  // namespace

Node* Scene::Find(std::string_view name) { return FindIn(*root_, name); }

void Scene::SetFixedStep(double seconds) {
  // At least one nanosecond, because a step of zero would keep the fixed-update loop in Step from
  // ever ending. Zero or negative input leaves the old step.
  if (seconds > 0) fixedStepNs_ = std::max<std::int64_t>(1, std::llround(seconds * 1e9));
}
double Scene::FixedStep() const { return static_cast<double>(fixedStepNs_) * 1e-9; }
void Scene::SetMaxFrameDelta(double seconds) {
  if (seconds > 0) maxFrameNs_ = std::llround(seconds * 1e9);
}

const Clock& Scene::GetClock() const { return clock_ ? *clock_ : DefaultClock(); }

TraceSink& Scene::Trace() { return trace_ ? *trace_ : NullTrace(); }

void Scene::SetTrace(TraceSink* sink) {
  if (trace_) trace_->SetTimeSource(nullptr);
  trace_ = sink;
  if (trace_) trace_->SetTimeSource([this] { return GameTime(); });
}

void Scene::Post(std::function<void()> fn) {
  if (fn) posted_.push_back(std::move(fn));
}

int Scene::AddFrameHook(std::function<void()> fn) {
  // Hooks and key handlers draw from the same counter, so an id is not shared between the two
  // lists.
  const int id = nextHookId_++;
  frameHooks_.emplace_back(id, std::make_shared<std::function<void()>>(std::move(fn)));
  return id;
}
void Scene::RemoveFrameHook(int id) {
  // The entry is emptied rather than erased because Step may be walking the list by index at this
  // moment.
  for (auto& h : frameHooks_)
    if (h.first == id) h.second = nullptr;  // removed after the current round of calls
}
int Scene::AddKeyHandler(std::function<void(const KeyEvent&)> fn) {
  const int id = nextHookId_++;
  keyHandlers_.emplace_back(id, std::make_shared<std::function<void(const KeyEvent&)>>(std::move(fn)));
  return id;
}
void Scene::RemoveKeyHandler(int id) {
  for (auto& h : keyHandlers_)
    if (h.first == id) h.second = nullptr;
}

// Counts nested walks instead of setting a flag: a key sent from inside a frame hook raises the
// depth to 2, and when it ends the depth of 1 still holds back the flush.
struct Scene::Walk {
  Scene& s;
  explicit Walk(Scene& scene) : s(scene) { ++s.walkDepth_; }
  ~Walk() { --s.walkDepth_; }
};

// Lists parents before their children and skips an inactive or destroyed node with its whole
// subtree. Components attached after the list is made wait for the next collection.
void Scene::CollectActive(Node& n, std::vector<Component*>& out) {
  if (!n.active_ || n.destroyed_) return;
  for (auto& c : n.components_)
    if (c->IsEnabled()) out.push_back(c.get());
  for (auto& ch : n.children_) CollectActive(*ch, out);
}

void Scene::RunUpdates(std::vector<Component*>& list, bool fixed, float dt) {
  Walk w(*this);
  for (Component* c : list) {
    // Earlier calls may have hidden, disabled or destroyed this one; the memory is still ours until
    // the flush after the walk.
    if (!c->IsEnabled() || !c->GetNode().ActiveInHierarchy()) continue;
    // Start is put off until the first update of either kind that reaches the component, and runs
    // once. It may disable or destroy its own component, hence the second check.
    if (!c->started_) {
      c->started_ = true;
      c->Start();
      if (!c->IsEnabled() || !c->GetNode().ActiveInHierarchy()) continue;
    }
    if (fixed)
      c->FixedUpdate(dt);
    else
      c->Update(dt);
  }
}

void Scene::Step(std::int64_t frameNs) {
  FlushDestroyed();
  // A long pause is cut to the maximum frame, so game time falls behind the clock instead of
  // jumping and setting off a burst of fixed updates. Negative time counts as zero.
  frameNs = std::clamp<std::int64_t>(frameNs, 0, maxFrameNs_);
  timeNs_ += frameNs;
  deltaTime_ = static_cast<float>(static_cast<double>(frameNs) * 1e-9);
  ++frames_;
  sequences_.SetNow(timeNs_);

  {
    Walk w(*this);
    // The list is taken out before it runs, so a function that posts another one leaves it for the
    // next step and cannot disturb this loop.
    auto posted = std::move(posted_);
    posted_.clear();
    for (auto& fn : posted) fn();
    // The count is fixed beforehand: hooks added during the round first run in the next step.
    const std::size_t n = frameHooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto fn = frameHooks_[i].second;  // held: the hook may remove itself or add others
      if (fn && *fn) (*fn)();
    }
    std::erase_if(frameHooks_, [](auto& h) { return !h.second; });
  }
  FlushDestroyed();

  scratch_.clear();
  CollectActive(*root_, scratch_);
  {
    // The list is moved to a local so that no callback can change it through scratch_, then moved
    // back to reuse its memory.
    auto list = std::move(scratch_);
    RunUpdates(list, false, deltaTime_);
    scratch_ = std::move(list);
  }
  FlushDestroyed();

  fixedAccumNs_ += frameNs;
  const float fixedDt = static_cast<float>(FixedStep());
  // Time left over carries into the next frame. With a 20 ms step and 50 ms frames, the first
  // frame runs two fixed updates and keeps 10 ms, and the next runs three. The active components
  // are collected anew for each step because the previous one may have changed the tree.
  while (fixedAccumNs_ >= fixedStepNs_) {
    fixedAccumNs_ -= fixedStepNs_;
    scratch_.clear();
    CollectActive(*root_, scratch_);
    auto list = std::move(scratch_);
    RunUpdates(list, true, fixedDt);
    scratch_ = std::move(list);
    FlushDestroyed();
  }

  {
    Walk w(*this);
    sequences_.Resume();
  }
  FlushDestroyed();
}

void Scene::FlushDestroyed() {
  // A call made from within OnDestroy returns here; the outer loop picks up whatever that callback
  // queued.
  if (flushing_ || walkDepth_ > 0) return;
  if (pendingDestroy_.empty()) return;
  flushing_ = true;
  while (!pendingDestroy_.empty()) {
    // Refs, because destroying a parent frees children that may also be pending.
    std::vector<Ref<Node>> batch(pendingDestroy_.begin(), pendingDestroy_.end());
    pendingDestroy_.clear();
    for (auto& ref : batch) {
      Node* n = ref.Get();
      if (!n) continue;
      std::vector<Component*> comps;
      std::vector<Node*> stack{n};
      while (!stack.empty()) {
        Node* x = stack.back();
        stack.pop_back();
        // The whole subtree is marked before any OnDestroy runs, so a Destroy call on one of its
        // nodes from there returns at once and is not queued again.
        x->destroyed_ = true;
        for (auto& c : x->components_) comps.push_back(c.get());
        for (auto& ch : x->children_) stack.push_back(ch.get());
      }
      for (Component* c : comps) c->OnDestroy();
      n = ref.Get();
      if (!n) continue;
      // The owning list is looked up after the callbacks, since they may have changed the node's
      // parent.
      auto& from = n->parent_ ? n->parent_->children_ : detached_;
      auto it = std::find_if(from.begin(), from.end(), [n](auto& p) { return p.get() == n; });
      if (it != from.end()) {
        // The node leaves its list before it is freed, so destructors run while the list is
        // already consistent.
        std::unique_ptr<Node> dead = std::move(*it);
        from.erase(it);
        dead.reset();
      }
    }
  }
  flushing_ = false;
  sequences_.Sweep();
}

// --- pointer -------------------------------------------------------------------------------------

namespace {
// Visits the tree in drawing order and lets each later catcher overwrite the earlier one, so what
// remains is the topmost node under the point. Position, scale and clip are passed down to avoid
// climbing to the root for every node.
struct HitVisit {
  Vec2 p;
  Node* hit = nullptr;

  void Visit(Node& n, Vec2 parentPos, Vec2 parentScale, bool clipped, Rect clip) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    const Vec2 lp = n.LocalPosition();
    const Vec2 ls = n.LocalScale();
    const Vec2 pos{parentPos.x + lp.x * parentScale.x, parentPos.y + lp.y * parentScale.y};
    const Vec2 sc{parentScale.x * ls.x, parentScale.y * ls.y};
    const float w = n.Size().x * std::fabs(sc.x), h = n.Size().y * std::fabs(sc.y);
    const Rect r{pos.x - w * 0.5f, pos.y - h * 0.5f, w, h};
    bool catches = false, masks = false;
    for (auto& c : n.Components()) {
      if (!c->IsEnabled()) continue;
      if (c->CatchesPointer()) catches = true;
      if (dynamic_cast<const Mask*>(c.get())) masks = true;
    }
    // Tested before the node's own mask is applied: a mask limits its descendants, while the node
    // itself answers only to masks above it.
    if (catches && r.Contains(p) && (!clipped || clip.Contains(p))) hit = &n;
    if (masks) {
      // Nested masks narrow each other: x from 0 to 100 inside x from 50 to 200 leaves 50 to 100.
      clip = clipped ? clip.Intersect(r) : r;
      clipped = true;
      if (!clip.Contains(p)) return;  // nothing below can be hit here
    }
    for (auto& ch : n.Children()) Visit(*ch, pos, sc, clipped, clip);
  }
};
}  // namespace

Node* Scene::Catcher(Vec2 point) {
  HitVisit v{point};
  v.Visit(*root_, {0, 0}, {1, 1}, false, {});
  // The root does not count as a catcher, so a point that hits nothing else gives null.
  return v.hit == root_.get() ? nullptr : v.hit;
}

// The topmost catcher hides what lies beneath it even if it has no handler; the search then goes
// up its parents, not to nodes behind it. With no handler on the way, the catcher itself is
// returned, so callers must check for one.
Node* Scene::HitTest(Vec2 point) {
  Node* c = Catcher(point);
  for (Node* n = c; n; n = n->Parent())
    if (HasPointerHandler(*n)) return n;
  return c;
}

void Scene::PointerDown(const PointerEvent& e) {
  // A second press of the same pointer without a release: treat the first as released elsewhere.
  for (auto& p : pressed_)
    if (p.first == e.pointerId) {
      // A position that is not a number makes PointerUp deliver the release without a click.
      PointerEvent up{e.pointerId, {std::nanf(""), std::nanf("")}};
      PointerUp(up);
      break;
    }
  Node* target = HitTest(e.position);
  if (!target || !HasPointerHandler(*target)) return;  // caught (or nothing there): no one reacts
  pressed_.emplace_back(e.pointerId, target);
  {
    Walk w(*this);
    for (Component* c : PointerHandlers(*target)) c->OnPointerDown(e);
  }
  FlushDestroyed();
}

void Scene::PointerUp(const PointerEvent& e) {
  auto it = std::find_if(pressed_.begin(), pressed_.end(), [&](auto& p) { return p.first == e.pointerId; });
  if (it == pressed_.end()) return;
  Ref<Node> ref = it->second;
  // Removed before the callbacks, so a handler that starts a new press or release for this pointer
  // does not meet the old entry.
  pressed_.erase(it);
  Node* n = ref.Get();
  if (!n || n->IsDestroyed()) return;
  {
    Walk w(*this);
    for (Component* c : PointerHandlers(*n)) c->OnPointerUp(e);
    // A click needs the release to resolve to the node that was pressed. This is worked out after
    // OnPointerUp, so a handler that hides its node there also prevents the click.
    const bool over = !std::isnan(e.position.x) && n->ActiveInHierarchy() && HitTest(e.position) == n;
    if (over)
      for (Component* c : PointerHandlers(*n)) c->OnPointerClick(e);
  }
  FlushDestroyed();
}

void Scene::Key(const KeyEvent& e) {
  {
    Walk w(*this);
    const std::size_t n = keyHandlers_.size();
    // By index and up to the count at entry, so handlers may add others during the call; those
    // first see the next key. Emptied entries are erased after the round.
    for (std::size_t i = 0; i < n; ++i) {
      const auto fn = keyHandlers_[i].second;
      if (fn && *fn) (*fn)(e);
    }
    std::erase_if(keyHandlers_, [](auto& h) { return !h.second; });
  }
  FlushDestroyed();
}

}  // namespace quintaro
