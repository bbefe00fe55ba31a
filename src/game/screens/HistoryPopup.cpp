// The recall of the last ten settled spins and the player's lifetime meters, as the store holds
// them this moment: for each spin when it was settled (local time), where the reels came to rest
// (the payline's three symbols, with the nudges marked), what it paid and the credits before and
// after it; a spin settled at the next start is marked as recovered. Under the list, the meters.
// Opened by H (and the settings' HISTORY button); made anew each time and destroyed by its close
// button, like the rules. It shows what was settled, nothing of how the outcome came about.
//
// Scripted sessions: "close" names its close button while it is open.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/Game.h"
#include "engine/WinEvaluation.h"
#include "game/StoredRecall.h"
#include "platform/scene/Label.h"
#include "platform/system/NumberFormat.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

namespace {

constexpr int TEXT_SIZE = 32;
constexpr int TITLE_SIZE = 44;
constexpr Vec2 PANEL{700, 1120};
constexpr float INSET = 30;
constexpr float LEFT = -(PANEL.x / 2 - INSET);
constexpr float RIGHT = PANEL.x / 2 - INSET;
constexpr float LINE = 36;         // one line of an entry
constexpr float ENTRY = 2 * LINE + 10;
constexpr float LINE_BOX = 50;
constexpr Color RECOVERED_COLOR{1, 0.65f, 0.2f, 1};
constexpr Color DIM_TEXT{0.78f, 0.8f, 0.95f, 1};

// One line of text. Names and amounts that may run long are drawn smaller to stay in their box
// (`shrink`); the rest at their size.
Node* Text(Node* parent, const std::string& text, Color color, Vec2 at, float width, int anchor, int size = TEXT_SIZE,
           bool shrink = false) {
  Node* n = CreateLabel(Game::COMMON_FONT, text, size, color, Vec2{width, LINE_BOX}, anchor);
  auto* label = n->GetComponent<Label>();
  label->SetBestFitMinSize(shrink ? size / 2 : size);
  label->SetMaxLines(1);
  // Anchored left or right: the box's edge stands at `at`.
  const float shift = anchor % 3 == 0 ? width / 2 : anchor % 3 == 2 ? -width / 2 : 0;
  return Attach(n, parent, {at.x + shift, at.y});
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

// "10:00:05": the settlement's local time of day.
std::string LocalTimeOfDay(const Clock& clock, const std::string& utcText) {
  const auto utc = ParseDateTime(utcText);
  if (!utc) return utcText;
  const LocalTime local = clock.ToLocal(*utc);
  return FormatDateTime(UtcTime(local.time_since_epoch())).substr(11);
}

// Line one: the time, the payline's symbols where the reels rest (a nudged one with the way it
// went) and what the line made; line two: bet, win, a recovered mark and the credits before and
// after.
void AddEntry(Node* panel, const Clock& clock, const RecalledSpin& spin, float y) {
  Text(panel, LocalTimeOfDay(clock, spin.time), DIM_TEXT, {LEFT, y}, 140, 3);
  const auto symbols = spin.Symbols();
  for (std::size_t r = 0; r < symbols.size(); ++r) {
    const float x = -136 + 80 * static_cast<float>(r);
    Attach(CreateImage("Images/item_" + std::to_string(symbols[r]), {}, palette::WHITE), panel, {x, y})
        ->SetLocalScale(0.36f);  // 58 x 32
    if (spin.nudges[r] != 0)
      Text(panel, spin.nudges[r] > 0 ? "\u25b2" : "\u25bc", palette::WHITE, {x + 40, y}, 20, 4, 20);
  }
  Text(panel, spin.type == NO_WIN ? "NO WIN" : Upper(WinTypeLabel(spin.type)), spin.win > 0 ? palette::WHITE : DIM_TEXT,
       {RIGHT, y}, 236, 5, TEXT_SIZE, true);
  const float y2 = y - LINE;
  Text(panel, fmt::format("BET {}", spin.bet), Game::TEXT_COLOR, {LEFT, y2}, 100, 3);
  Text(panel, fmt::format("WON {}", FormatAmount(spin.win)), Game::TEXT_COLOR, {LEFT + 100, y2}, 200, 3);
  if (spin.recovered) Text(panel, "RECOVERED", RECOVERED_COLOR, {LEFT + 312, y2}, 150, 3, TEXT_SIZE, true);
  Text(panel, fmt::format("{} \u2192 {}", FormatAmount(spin.before), FormatAmount(spin.after)), Game::TEXT_COLOR,
       {RIGHT, y2}, 170, 5, TEXT_SIZE, true);
}

void AddMeters(Node* panel, const Meters& m, float y) {
  const std::string seen = m.SeenReturn() ? fmt::format("{:.1f} %", *m.SeenReturn() * 100) : "-";
  const std::pair<const char*, std::string> cells[] = {
      {"SPINS", FormatAmount(m.spins)},          {"BIGGEST WIN", FormatAmount(m.biggest)},
      {"CREDITS BET", FormatAmount(m.bet)},      {"RETURN SEEN", seen},
      {"CREDITS WON", FormatAmount(m.won)},      {"FREE 4-HOUR", FormatAmount(m.hourly)},
      {"FREE DAILY", FormatAmount(m.daily)},     {"FREE VIDEO", FormatAmount(m.video)},
  };
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    const float left = i % 2 == 0 ? LEFT : 12;
    const float right = i % 2 == 0 ? -12 : RIGHT;
    const float row = y - LINE * static_cast<float>(i / 2);
    Text(panel, cells[i].first, DIM_TEXT, {left, row}, 220, 3);
    Text(panel, cells[i].second, palette::WHITE, {right, row}, 140, 5);
  }
}

}  // namespace

void Game::ShowHistory(Node* layer) {
  const std::vector<RecalledSpin> recall = ReadRecall(host.prefs);
  StoredMeters stored = ReadMeters(host.prefs);
  if (!stored.hasBaseline) stored.meters.Rebase(money._credit);

  Node* panel = CreateFittedPopup(layer ? layer : views.gameView, PANEL, INSET, "history");

  float y = PANEL.y / 2 - INSET - 24;
  Text(panel, "LAST 10 SPINS", palette::WHITE, {0, y}, 400, 4, TITLE_SIZE)->GetComponent<Label>()->SetOutline(palette::BLACK);
  y -= 56;
  if (recall.empty()) Text(panel, "No spins yet.", TEXT_COLOR, {0, y}, 600, 4);
  for (const RecalledSpin& spin : recall) {
    AddEntry(panel, GetScene().GetClock(), spin, y);
    y -= ENTRY;
  }
  AddMeters(panel, stored.meters, PANEL.y / 2 - INSET - 80 - ENTRY * RECALL_LENGTH - 10);
}

}  // namespace quintaro
