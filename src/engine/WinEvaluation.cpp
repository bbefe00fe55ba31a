#include "engine/WinEvaluation.h"

namespace quintaro {

namespace {

// Symbol classes of the pay table; the wild belongs to every one of them. A bar's units digit
// (its nudge mark) plays no part here.
constexpr bool IsWild(int s) { return s == WILD; }
constexpr bool IsRedSeven(int s) { return s == WILD || s == 2; }
constexpr bool IsWhiteSeven(int s) { return s == WILD || s == 3; }
constexpr bool IsBlueSeven(int s) { return s == WILD || s == 4; }
constexpr bool IsAnySeven(int s) { return s >= 1 && s <= 4; }
constexpr bool IsBlueBar(int s) { return s == WILD || (s >= 50 && s <= 59); }
constexpr bool IsWhiteBar(int s) { return s == WILD || (s >= 60 && s <= 69); }
constexpr bool IsRedBar(int s) { return s == WILD || (s >= 70 && s <= 79); }
constexpr bool IsAnyBar(int s) { return s == WILD || (s >= 50 && s <= 79); }
constexpr bool IsAnyRed(int s) { return IsRedSeven(s) || IsRedBar(s); }
constexpr bool IsAnyWhite(int s) { return IsWhiteSeven(s) || IsWhiteBar(s); }
constexpr bool IsAnyBlue(int s) { return IsBlueSeven(s) || IsBlueBar(s); }
constexpr bool IsBlank(int s) { return s == BLANK; }

// The pay table, tried from the top; the first rule that holds decides. The type numbers are
// labels, not the order: 13 and 17 are tried after 16.
constexpr int RuleType(int a, int b, int c) {
  auto all = [&](bool (*in)(int)) { return in(a) && in(b) && in(c); };
  if (all(IsWild)) return 1;
  if (IsRedSeven(a) && IsWhiteSeven(b) && IsBlueSeven(c)) return 2;
  if (all(IsRedSeven)) return 3;
  if (all(IsWhiteSeven)) return 4;
  if (all(IsBlueSeven)) return 5;
  if (all(IsAnySeven)) return 6;
  if (IsRedBar(a) && IsWhiteBar(b) && IsBlueBar(c)) return 7;
  if (all(IsBlueBar)) return 8;
  if (all(IsWhiteBar)) return 9;
  if (IsAnyRed(a) && IsAnyWhite(b) && IsAnyBlue(c)) return 10;
  if (all(IsRedBar)) return 11;
  if (all(IsAnyBar)) return 12;
  if (all(IsAnyRed)) return 14;
  if (all(IsAnyWhite)) return 15;
  if (all(IsAnyBlue)) return 16;
  if (IsWild(a) || IsWild(b) || IsWild(c)) return IsWild(a) + IsWild(b) + IsWild(c) == 2 ? 13 : 17;
  if (all(IsBlank)) return 18;
  return NO_WIN;
}

// Which reels take part: all three for a rule over the whole line, the wild reels for the wild
// rule, none for no win.
constexpr int PositionBits(int type, int a, int b, int c) {
  if (type == NO_WIN) return 0;
  if (type == 13 || type == 17) return (IsWild(a) ? 1 : 0) | (IsWild(b) ? 2 : 0) | (IsWild(c) ? 4 : 0);
  return 7;
}

// One symbol of each kind, in the order of the kind numbers: blank, wild, red, white and blue
// seven, blue, white and red bar, and a code of no class.
constexpr int kKindSymbol[detail::KINDS] = {BLANK, WILD, 2, 3, 4, 50, 60, 70, 99};

constexpr int Kind(int s) {
  if (s >= 0 && s <= 4) return s;  // blank, wild and the sevens are their own kinds
  if (s >= 50 && s <= 59) return 5;
  if (s >= 60 && s <= 69) return 6;
  if (s >= 70 && s <= 79) return 7;
  return detail::KIND_OTHER;
}

// The tables below stand on this: a symbol's kind decides every class it is in.
constexpr bool KindsDecideClasses() {
  bool (*const classes[])(int) = {IsWild,     IsRedSeven, IsWhiteSeven, IsBlueSeven, IsAnySeven, IsBlueBar, IsWhiteBar,
                                  IsRedBar,   IsAnyBar,   IsAnyRed,     IsAnyWhite,  IsAnyBlue,  IsBlank};
  for (int s = -20; s <= 200; ++s) {
    const int k = kKindSymbol[Kind(s)];
    for (auto in : classes) {
      if (in(s) != in(k)) return false;
    }
  }
  return Kind(kKindSymbol[detail::KIND_WILD]) == detail::KIND_WILD;
}
static_assert(KindsDecideClasses());
static_assert(detail::HIGHEST_CODE >= 79 && Kind(detail::HIGHEST_CODE + 1) == detail::KIND_OTHER);

constexpr std::array<std::uint8_t, detail::HIGHEST_CODE + 1> MakeKindOfCode() {
  std::array<std::uint8_t, detail::HIGHEST_CODE + 1> t{};
  for (int s = 0; s <= detail::HIGHEST_CODE; ++s) t[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(Kind(s));
  return t;
}

constexpr std::array<std::uint16_t, detail::KINDS * detail::KINDS * detail::KINDS> MakeLineOfKinds() {
  constexpr int K = detail::KINDS;
  std::array<std::uint16_t, K * K * K> t{};
  for (int a = 0; a < K; ++a) {
    for (int b = 0; b < K; ++b) {
      for (int c = 0; c < K; ++c) {
        const int sa = kKindSymbol[a], sb = kKindSymbol[b], sc = kKindSymbol[c];
        const int type = RuleType(sa, sb, sc);
        t[static_cast<std::size_t>((a * K + b) * K + c)] =
            static_cast<std::uint16_t>(type | PositionBits(type, sa, sb, sc) << 8);
      }
    }
  }
  return t;
}

// Only codes of 11 and above carry a nudge mark, their units digit.
constexpr std::array<std::uint8_t, detail::HIGHEST_CODE + 1> MakeMovesOfCode() {
  std::array<std::uint8_t, detail::HIGHEST_CODE + 1> t{};
  for (int s = 11; s <= detail::HIGHEST_CODE; ++s) {
    const int mark = s % 10;
    t[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>((mark == 2 || mark == 3 ? detail::MOVES_UP : 0) |
                                                               (mark == 1 || mark == 3 ? detail::MOVES_DOWN : 0));
  }
  return t;
}

// Every stop of every strip as GetItem shows it: the stop's neighbours, wrapping round the strip.
constexpr std::array<std::array<ReelView, REEL[0].size()>, REEL_SIZE> MakeReelViews() {
  constexpr auto moves = MakeMovesOfCode();
  std::array<std::array<ReelView, REEL[0].size()>, REEL_SIZE> t{};
  for (std::size_t r = 0; r < REEL_SIZE; ++r) {
    const auto& strip = REEL[r];
    const std::size_t L = strip.size();
    for (std::size_t k = 0; k < L; ++k) {
      ReelView& view = t[r][k];
      view.rows = {strip[(k + L - 1) % L], strip[k], strip[(k + 1) % L]};
      view.adjust = detail::NudgeOfMoves(moves[static_cast<std::size_t>(view.rows[0])],
                                         moves[static_cast<std::size_t>(view.rows[2])]);
    }
  }
  return t;
}

}  // namespace

namespace detail {
constinit const std::array<std::uint8_t, HIGHEST_CODE + 1> kind_of_code = MakeKindOfCode();
constinit const std::array<std::uint16_t, KINDS * KINDS * KINDS> line_of_kinds = MakeLineOfKinds();
constinit const std::array<std::uint8_t, HIGHEST_CODE + 1> moves_of_code = MakeMovesOfCode();
constinit const std::array<std::array<ReelView, REEL[0].size()>, REEL_SIZE> reel_views = MakeReelViews();
}  // namespace detail

std::string_view WinTypeLabel(int type) {
  switch (type) {
    case 1: return "triple wild";
    case 2: return "red white blue 7";
    case 3: return "triple red 7";
    case 4: return "triple white 7";
    case 5: return "triple blue 7";
    case 6: return "triple 7";
    case 7: return "red white blue bar";
    case 8: return "triple blue bar";
    case 9: return "triple white bar";
    case 10: return "red white blue";
    case 11: return "triple red bar";
    case 12: return "any bar";
    case 13: return "two wilds";
    case 14: return "any red";
    case 15: return "any white";
    case 16: return "any blue";
    case 17: return "one wild";
    case 18: return "three blanks";
    case NO_WIN: return "no win";
    default: return "";
  }
}

}  // namespace quintaro
