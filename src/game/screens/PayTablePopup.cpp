// The pay table, large: every row of the machine's table in the order it is tried, with one column
// of pays for each bet, and the rules the cabinet's glass only hints at (the wild, the blanks, the
// top bet). Opened by a tap on the glass (or P); made anew each time and destroyed by its close
// button, like the rules.
//
// Sized for the smallest window: the panel is laid out for a canvas 700 units wide and shrunk to
// the canvas it is shown on, and every text is drawn at TEXT_SIZE and never shrunk to fit, so on
// a window 320 pixels wide the capitals stay over 12 pixels tall (the canvas is at least 640 units
// wide, so a narrow canvas is never drawn smaller than 320 pixels across). The pays come from the
// engine's own table (WinAmount), so the screen and the machine agree.
//
// Scripted sessions: "paytable" names the glass; "close" the popup's close button while it is open.
#include <string>
#include <vector>

#include "game/Game.h"
#include "engine/WinEvaluation.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/system/NumberFormat.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

namespace {

constexpr int TEXT_SIZE = 39;
constexpr int TITLE_SIZE = 44;
constexpr float ROW_PITCH = 42;
constexpr float LINE_BOX = 60;  // the box of a one-line text: room for its accents and descenders
constexpr Vec2 PANEL{700, 1140};
constexpr float INSET = 30;   // the panel's frame, kept clear
// Right edges of the three pay columns, and the room the symbols have left of them: "2,000",
// "4,000" and "10,000" side by side 12 units apart, and as much again before the symbols.
constexpr float PAY_RIGHT[MAXBET] = {47, 174, PANEL.x / 2 - INSET};
constexpr float SYMBOLS_LEFT = -(PANEL.x / 2 - INSET);
constexpr float SYMBOLS_RIGHT = -77;
constexpr float SYMBOL_CELL = (SYMBOLS_RIGHT - SYMBOLS_LEFT) / REEL_SIZE;  // one reel's symbol

// The colours of the bands and chips that stand for a class of symbols, as on the glass.
constexpr Color CLASS_RED{0.78f, 0.08f, 0.1f, 1};
constexpr Color CLASS_WHITE{0.93f, 0.93f, 0.95f, 1};
constexpr Color CLASS_BLUE{0.1f, 0.22f, 0.78f, 1};
constexpr Color CLASS_GOLD{0.98f, 0.78f, 0.2f, 1};
constexpr Color INK_DARK{0.08f, 0.08f, 0.2f, 1};

// What a row shows left of its pays: the three symbols' pictures, three "ANY" chips of one colour
// each, a band of one colour naming a class of the whole line, or the name of a wild or blank rule.
struct RowLook {
  int type;
  std::vector<int> pictures{};  // symbol codes, one per reel
  std::vector<Color> chips{};   // one per reel
  const char* text = nullptr;   // on a band of `band`, or plain when the band is clear
  Color band{0, 0, 0, 0};
};

// In the order the table is tried (13 and 17 come after 16).
const std::vector<RowLook>& Rows() {
  static const std::vector<RowLook> rows{
      {.type = 1, .pictures = {WILD, WILD, WILD}},
      {.type = 2, .pictures = {2, 3, 4}},
      {.type = 3, .pictures = {2, 2, 2}},
      {.type = 4, .pictures = {3, 3, 3}},
      {.type = 5, .pictures = {4, 4, 4}},
      {.type = 6, .text = "ANY 7 \u00d7 3", .band = CLASS_GOLD},
      {.type = 7, .pictures = {70, 60, 50}},
      {.type = 8, .pictures = {50, 50, 50}},
      {.type = 9, .pictures = {60, 60, 60}},
      {.type = 10, .chips = {CLASS_RED, CLASS_WHITE, CLASS_BLUE}},
      {.type = 11, .pictures = {70, 70, 70}},
      {.type = 12, .text = "ANY BAR \u00d7 3", .band = CLASS_GOLD},
      {.type = 14, .text = "ANY RED", .band = CLASS_RED},
      {.type = 15, .text = "ANY WHITE", .band = CLASS_WHITE},
      {.type = 16, .text = "ANY BLUE", .band = CLASS_BLUE},
      {.type = 13, .text = "TWO WILDS"},
      {.type = 17, .text = "ONE WILD"},
      {.type = 18, .text = "3 BLANKS"},
  };
  return rows;
}

// A label drawn at exactly `size`: never shrunk, so its capitals keep their height.
Node* FixedLabel(const std::string& text, int size, Color color, Vec2 box, int anchor) {
  Node* n = CreateLabel(Game::COMMON_FONT, text, size, color, box, anchor);
  auto* label = n->GetComponent<Label>();
  label->SetBestFitMinSize(size);
  label->SetMaxLines(1);
  return n;
}

// Dark text on the light colours (gold, white), white on the others.
Color InkOn(Color back) { return 0.2126f * back.r + 0.7152f * back.g + 0.0722f * back.b > 0.5f ? INK_DARK : palette::WHITE; }

float CellX(std::size_t i) { return SYMBOLS_LEFT + SYMBOL_CELL * (static_cast<float>(i) + 0.5f); }

void AddSymbols(Node* panel, const RowLook& row, float y) {
  for (std::size_t i = 0; i < row.pictures.size(); ++i) {
    Node* symbol = Attach(CreateImage("Images/item_" + std::to_string(row.pictures[i]), {}, palette::WHITE), panel,
                          {CellX(i), y});
    symbol->SetLocalScale(0.5f);  // the reel's 160 x 90 picture in its cell
  }
  for (std::size_t i = 0; i < row.chips.size(); ++i) {
    Node* chip = Attach(CreateImage("", {SYMBOL_CELL, 36}, row.chips[i]), panel, {CellX(i), y});
    Attach(FixedLabel("ANY", TEXT_SIZE, InkOn(row.chips[i]), {SYMBOL_CELL + 20, LINE_BOX}, 4), chip, {0, 0});
  }
  if (!row.text) return;
  const float width = SYMBOLS_RIGHT - SYMBOLS_LEFT;
  Node* holder = panel;
  Color ink = Game::TEXT_COLOR;
  int anchor = 3;  // plain names start at the left edge; names on a band stand in its middle
  if (row.band.a > 0) {
    holder = Attach(CreateImage("", {width, 36}, row.band), panel, {SYMBOLS_LEFT + width / 2, y});
    ink = InkOn(row.band);
    anchor = 4;
  }
  Attach(FixedLabel(row.text, TEXT_SIZE, ink, {width, LINE_BOX}, anchor), holder,
         holder == panel ? Vec2{SYMBOLS_LEFT + width / 2, y} : Vec2{0, 0});
}

}  // namespace

void Game::ShowPayTable() {
  // In the part of the screen the banner leaves free, as large as it fits there.
  Node* panel = CreateFittedPopup(views.gameView, PANEL, INSET, "paytable");

  float y = PANEL.y / 2 - INSET - 24;
  Attach(FixedLabel("PAY TABLE", TITLE_SIZE, palette::WHITE, {400, LINE_BOX}, 4), panel, {0, y})
      ->GetComponent<Label>()
      ->SetOutline(palette::BLACK);
  y -= 50;
  for (int bet = 1; bet <= MAXBET; ++bet)
    Attach(FixedLabel("BET " + std::to_string(bet), TEXT_SIZE, palette::WHITE, {120, LINE_BOX}, 5), panel,
           {PAY_RIGHT[bet - 1] - 60, y});
  y -= ROW_PITCH + 4;

  for (const RowLook& row : Rows()) {
    AddSymbols(panel, row, y);
    for (int bet = 1; bet <= MAXBET; ++bet)
      Attach(FixedLabel(FormatAmount(WinAmount(row.type, bet)), TEXT_SIZE, TEXT_COLOR, {160, LINE_BOX}, 5), panel,
             {PAY_RIGHT[bet - 1] - 80, y});
    y -= ROW_PITCH;
  }

  // The rules behind the rows, in words.
  y -= 8;
  const char* notes[] = {
      "The wild stands for every symbol.",
      "With no other win, wilds pay alone.",
      "Three blanks give the bet back.",
      "At bet 3, three wilds pay 10,000",
      "and red white blue 7s pay 1,199.",
  };
  for (const char* note : notes) {
    Attach(FixedLabel(note, TEXT_SIZE, palette::WHITE, {PANEL.x - 2 * INSET, LINE_BOX}, 4), panel, {0, y});
    y -= ROW_PITCH;
  }

}

}  // namespace quintaro
