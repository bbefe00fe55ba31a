/*
 * Moves a focus through the buttons a tap could reach, and presses one by sending the scene a
 * pointer down and up at its position. OnKey starts navigating and steps with Move; while that
 * lasts, Update lets Follow repair a focus whose button became unreachable and ShowRing place the
 * frame around it. They share navigating_, focus_ and the count of pointer presses taken when
 * navigating began: a different count means the pointer was used since, and the old focus is
 * dropped.
 */
#include "platform/scene/KeyboardFocus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Trace.h"

namespace quintaro {

namespace {

constexpr float GAP = 4;    // between the button's edge and the ring
constexpr float EDGE = 3;   // each black edge
constexpr float BAND = 5;   // the white band between them
constexpr float ROW = 24;   // buttons whose centres are closer than this in height share a row
constexpr Color RING_DARK{0, 0, 0, 1};
constexpr Color RING_LIGHT{1, 1, 1, 1};

void CollectButtons(Node& n, std::vector<Node*>& out) {
  // An inactive or destroyed node ends the walk for its whole subtree.
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  if (const auto* b = n.GetComponent<Button>(); b && b->IsEnabled() && b->IsInteractable()) out.push_back(&n);
  for (const auto& c : n.Children()) CollectButtons(*c, out);
}

// Top to bottom, and left to right within a row.
void SortInReadingOrder(std::vector<Node*>& nodes) {
  std::vector<std::pair<Vec2, Node*>> at;
  for (Node* n : nodes) at.emplace_back(n->WorldPosition(), n);
  std::stable_sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first.y > b.first.y; });
  std::vector<std::pair<int, std::pair<Vec2, Node*>>> rows;
  int row = -1;
  float rowTop = 0;
  // A row is measured from its topmost button, not from the previous one: heights 100, 80 and 70
  // give the rows 100, 80 and then 70, as 100 - 70 is over 24. Rows are numbered before sorting
  // because a comparison with a tolerance would not be a consistent order.
  for (const auto& a : at) {
    if (row < 0 || rowTop - a.first.y >= ROW) {
      ++row;
      rowTop = a.first.y;
    }
    rows.emplace_back(row, a);
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.first.x < b.second.first.x;
  });
  nodes.clear();
  for (const auto& r : rows) nodes.push_back(r.second.second);
}

// The four bars of a frame of `thickness` around `inside`: top, bottom, left, right.
std::array<Rect, 4> Frame(const Rect& inside, float thickness) {
  // Top and bottom bars run past both sides to fill the corners, so the side bars need just the
  // inner height: 100 by 50 with thickness 11 gives bars 122 wide and 50 high.
  const float t = thickness;
  return {Rect{inside.x - t, inside.Top(), inside.w + 2 * t, t}, Rect{inside.x - t, inside.y - t, inside.w + 2 * t, t},
          Rect{inside.x - t, inside.y, t, inside.h}, Rect{inside.Right(), inside.y, t, inside.h}};
}

Rect Grown(const Rect& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

}  // namespace

bool KeyboardFocus::OnKey(std::string_view key) {
  if (key == "tab" || key == "right" || key == "down") {
    Move(+1);
    return true;
  }
  if (key == "shift+tab" || key == "left" || key == "up") {
    Move(-1);
    return true;
  }
  if (key == "return" || key == "space" || key == "keypad enter") {
    // Until navigating starts, or once the pointer was used, these keys are left to the caller.
    if (!navigating_ || GetScene().PointerPresses() != pointerPresses_) return false;
    Follow();
    Node* n = focus_.Get();
    return n && Press(n);
  }
  return false;
}

bool KeyboardFocus::Back() {
  for (const std::string& name : backTaps_) {
    Node* n = GetScene().Taps().Find(name);
    // The same test as in CanGoBack; the two must stay alike, or their answers will differ.
    if (n && n->ActiveInHierarchy() && GetScene().HitTest(n->WorldPosition()) == n) return Press(n);
  }
  return false;
}

bool KeyboardFocus::CanGoBack() {
  for (const std::string& name : backTaps_) {
    Node* n = GetScene().Taps().Find(name);
    if (n && n->ActiveInHierarchy() && GetScene().HitTest(n->WorldPosition()) == n) return true;
  }
  return false;
}

bool KeyboardFocus::AtEdge(bool forward) {
  const std::vector<Node*> list = Focusable();
  // With no button at all, both ends count as reached; before navigating neither does, since Tab
  // would still enter the list.
  if (list.empty()) return true;
  if (!navigating_) return false;
  Node* n = focus_.Get();
  return n && n == (forward ? list.back() : list.front());
}

void KeyboardFocus::Leave() {
  navigating_ = false;
  focus_.Reset();
  under_.clear();
  HideRing();
}

std::vector<Node*> KeyboardFocus::Focusable() {
  std::vector<Node*> all, out;
  CollectButtons(GetScene().Root(), all);
  for (Node* n : all)
    if (Reachable(n)) out.push_back(n);
  SortInReadingOrder(out);
  return out;
}

bool KeyboardFocus::Reachable(Node* n) {
  if (!n || n->IsDestroyed() || !n->ActiveInHierarchy()) return false;
  const auto* b = n->GetComponent<Button>();
  return b && b->IsEnabled() && b->IsInteractable() && b->IsFocusable() && GetScene().HitTest(n->WorldPosition()) == n;
}

bool KeyboardFocus::Press(Node* n) {
  const Vec2 p = n->WorldPosition();
  GetScene().PointerDown({0, p, true});
  GetScene().PointerUp({0, p, true});
  return true;
}

void KeyboardFocus::Move(int step) {
  if (!navigating_ || GetScene().PointerPresses() != pointerPresses_) {
    // Navigating begins (again): the focus starts afresh from the first (or last) button.
    Leave();
    navigating_ = true;
    pointerPresses_ = GetScene().PointerPresses();
  } else {
    Follow();
  }
  const std::vector<Node*> list = Focusable();
  if (list.empty()) return;
  const auto at = std::find(list.begin(), list.end(), focus_.Get());
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t i = 0;
  if (at == list.end())
    i = step > 0 ? 0 : n - 1;
  else
    i = ((at - list.begin()) + step % n + n) % n;
  SetFocus(list[static_cast<std::size_t>(i)]);
  ShowRing();
}

void KeyboardFocus::SetFocus(Node* n) {
  if (n == focus_.Get()) return;
  focus_ = n;
  if (!n) return;
  // The trace prefers a tap name registered for this node, the first in Names() order, over the
  // node's own name.
  std::string name = n->Name();
  TapRegistry& taps = GetScene().Taps();
  for (const std::string& tap : taps.Names())
    if (taps.Find(tap) == n) {
      name = tap;
      break;
    }
  GetScene().Trace().Event("focus").Str("name", name);
}

// Leaves a reachable focus alone. Otherwise it tries the remembered covered buttons, newest first,
// then the reachable ones. When a popup covers button A, A goes on under_, is found still covered,
// and the popup's first button is taken; once the popup is gone, A is popped and focused again.
void KeyboardFocus::Follow() {
  Node* cur = focus_.Get();
  if (cur && Reachable(cur)) return;
  bool disabledInPlace = false;
  if (cur && !cur->IsDestroyed() && cur->ActiveInHierarchy()) {
    const auto* b = cur->GetComponent<Button>();
    if (b && b->IsEnabled() && b->IsInteractable()) {
      under_.emplace_back(cur);  // covered by what came over it: it gets the focus back later
    } else {
      disabledInPlace = true;  // no longer usable where it stands: the next one takes over
      lostAt_ = cur->WorldPosition();
    }
  }
  focus_.Reset();
  // The latest button that a popup covered, once that popup has gone.
  while (!under_.empty()) {
    Node* u = under_.back().Get();
    if (!u || u->IsDestroyed() || !u->ActiveInHierarchy()) {
      under_.pop_back();
      continue;
    }
    if (!Reachable(u)) break;  // still covered
    under_.pop_back();
    SetFocus(u);
    return;
  }
  const std::vector<Node*> list = Focusable();
  if (list.empty()) return;
  Node* next = list.front();
  // The list is in reading order, so the first match is the next button. Lost at (0, 100), with
  // buttons at (-50, 100), (80, 95) and (0, 40), the choice is (80, 95). Without a match the first
  // button stays chosen.
  if (disabledInPlace) {
    for (Node* n : list) {
      const Vec2 p = n->WorldPosition();
      const bool sameRow = std::fabs(p.y - lostAt_.y) < ROW;
      if ((sameRow && p.x > lostAt_.x) || (!sameRow && p.y < lostAt_.y)) {
        next = n;
        break;
      }
    }
  }
  SetFocus(next);
}

void KeyboardFocus::Update(float) {
  if (!navigating_) return;
  if (GetScene().PointerPresses() != pointerPresses_) {
    Leave();  // a click or a touch: the ring goes until the next Tab
    return;
  }
  Follow();
  ShowRing();
}

void KeyboardFocus::ShowRing() {
  Node* n = focus_.Get();
  if (!n) {
    HideRing();
    return;
  }
  Node& root = GetScene().Root();
  if (!ring_) {
    Node* ring = Node::Create("FocusRing");
    ring->SetParent(&root);
    for (int tone = 0; tone < 2; ++tone)
      for (int side = 0; side < 4; ++side) {
        Node* bar = Node::Create();
        auto* image = bar->AddComponent<Image>();
        image->SetColor(tone == 0 ? RING_DARK : RING_LIGHT);
        // A bar that caught the pointer could be what HitTest finds at a button's centre, making
        // that button unreachable.
        image->SetRaycastTarget(false);
        bar->SetParent(ring);
      }
    ring_ = ring;
    // Cleared so that new bars are laid out even when the button's rectangle has not changed.
    ringAround_ = {};
  }
  Node* ring = ring_.Get();
  // Over everything, also what was made after it.
  if (root.ChildCount() > 0 && root.Child(root.ChildCount() - 1) != ring) ring->SetParent(&root);
  ring->SetActive(true);
  // Kept whole on the canvas: a button at its edge gets the ring over its own rim there.
  Rect around = n->WorldRect();
  const float total = GAP + 2 * EDGE + BAND;
  const Vec2 canvas = root.Size();
  const float left = std::max(around.x, -canvas.x / 2 + total), right = std::min(around.Right(), canvas.x / 2 - total);
  const float bottom = std::max(around.y, -canvas.y / 2 + total), top = std::min(around.Top(), canvas.y / 2 - total);
  if (right > left && top > bottom) around = {left, bottom, right - left, top - bottom};
  if (around.x == ringAround_.x && around.y == ringAround_.y && around.w == ringAround_.w && around.h == ringAround_.h)
    return;
  ringAround_ = around;
  // The dark frame is one band from 4 to 15 units outside the rectangle; the light one, from 7 to
  // 12, leaves 3 units of black on either side. Children 0 to 3 are dark and 4 to 7 light, in the
  // order they were made.
  const std::array<Rect, 4> dark = Frame(Grown(around, GAP), 2 * EDGE + BAND);
  const std::array<Rect, 4> light = Frame(Grown(around, GAP + EDGE), BAND);
  for (int i = 0; i < 8; ++i) {
    const Rect& r = i < 4 ? dark[static_cast<std::size_t>(i)] : light[static_cast<std::size_t>(i - 4)];
    Node* bar = ring->Child(i);
    bar->SetLocalPosition({r.x + r.w / 2, r.y + r.h / 2});
    bar->SetSize({r.w, r.h});
  }
}

void KeyboardFocus::HideRing() {
  // Hidden, not destroyed: the next ShowRing uses the same nodes again.
  if (Node* ring = ring_.Get()) ring->SetActive(false);
}

}  // namespace quintaro
