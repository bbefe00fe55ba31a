// The main screen, built once in code: cabinet, three masked reel windows, the ring of lights,
// the payline, the three meters and the button row. Later siblings draw over earlier ones, so the
// order below is the drawing order.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "game/Game.h"
#include "game/GameAds.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Sprite.h"
#include "platform/system/NumberFormat.h"
#include "reels/Reel.h"
#include "ui/Blink.h"
#include "ui/ElementFactory.h"
#include "ui/Number.h"
#include "ui/Palette.h"

namespace quintaro {

namespace {



// A meter: the box, dim eights behind, the red value over them and the caption above.
Label* MakeMeter(Node* cabinet, Vec2 at, Vec2 boxSize, Vec2 textSize, const char* ghost, const std::string& value,
                 int anchor, const char* caption) {
  Node* box = Attach(CreateImage("Images/number_bg", boxSize, palette::WHITE), cabinet, at);
  Attach(CreateLabel(Game::NUMBER_FONT, ghost, 45, palette::METER_GHOST, textSize, anchor), box, {0, 5});
  Node* valueNode = Attach(CreateLabel(Game::NUMBER_FONT, value, 45, palette::METER_RED, textSize, anchor), box, {0, 5});
  auto* label = valueNode->GetComponent<Label>();
  label->SetOutline(palette::METER_OUTLINE);
  label->SetMaxLines(1);
  Attach(CreateLabel(Game::COMMON_FONT, caption, 25, palette::WHITE, Vec2{200, 100}, 4), box, {0, 40})
      ->GetComponent<Label>()
      ->SetMaxLines(1);
  return label;
}

// The dim eights stand behind a value only while it is drawn at their size: a longer amount is
// drawn smaller to show whole, and the eights would no longer line up with its digits.
// Digits are counted, not characters: a locale's separator may be several bytes long.
void FollowGhost(Label* value) {
  auto digits = [](const std::string& s) { return std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  Node* box = value->GetNode().Parent();
  Label* ghost = box->Child(0)->GetComponent<Label>();
  ghost->GetNode().SetActive(digits(value->Text()) <= digits(ghost->Text()));
}

}  // namespace

void Game::InitGameView() {
  const float W_WIDTH = canvas.W_WIDTH;
  const float W_HEIGHT = canvas.W_HEIGHT;

  Node* backdrop = Attach(CreateImage("", {W_WIDTH, W_HEIGHT}, palette::CABINET_BACKDROP), views.gameView, {0, 0});
  // The cabinet stands in the part of the screen the banner leaves free.
  const float lift = CabinetLift();
  Node* cabinet = Attach(CreateImage("Images/bg", {}, palette::WHITE), backdrop, {0, lift});

  Node* rules = Attach(CreateButton("", {640, 220}, [this] { ShowRules(); }), cabinet, {0, 460});
  RegisterTap("rules", rules);
  Node* settings = Attach(CreateButton("Images/bt_setting", {}, [this] { OnSetting(); }), cabinet,
                          {W_WIDTH / 2 - 35, W_HEIGHT / 2 - 35 - lift});
  RegisterTap("settings", settings);

  std::vector<Reel*> row;
  for (int i = 0; i < REEL_SIZE; ++i) {
    const float x = -195.0f + 195.0f * static_cast<float>(i);
    Node* panel = CreateImage("Images/reel", {170, 280}, palette::WHITE);
    panel->SetName("Panel");
    panel->AddComponent<Mask>();
    Attach(panel, cabinet, {x, -100});

    Node* reelNode = Node::Create(fmt::format("Reel_{}_{}", 0, i));
    auto* reel = reelNode->AddComponent<Reel>();
    const auto& strip = REEL[static_cast<std::size_t>(i)];
    reel->InitReel(0, i, std::vector<int>(strip.begin(), strip.end()), machine.reel_index[0][static_cast<std::size_t>(i)]);
    reel->SetCallback([this](int gap, int m, int tag) { OnReelBroke(gap, m, tag); },
                      [this](int m, int tag) { OnReelStopped(m, tag); },
                      [this](int m, int tag) { OnReelAdjusted(m, tag); });
    reelNode->SetSize({200, 200});
    Attach(reelNode, panel, {0, 0});
    row.push_back(reel);

    Node* frame = CreateImage("Images/reel_cover", {194, 280}, palette::WHITE);
    frame->SetName(fmt::format("ReelFrame_{}_{}", 0, i));
    Attach(frame, cabinet, {x, -100});
  }
  reels.push_back(std::move(row));

  // The ring of lights, clockwise from the top left: top row, right column, bottom row, left column.
  Node* lights = Attach(Node::Create(), cabinet, {0, -100});
  auto addLight = [&](float x, float y) {
    Attach(CreateImage("Images/light_off", {}, palette::LIGHT_OFF), lights, {x, y});
    Node* on = Attach(CreateImage("Images/light_on", {}, palette::WHITE), lights, {x, y});
    screen.lightImages.push_back(on->GetComponent<Image>());
  };
  for (int n = 0; n <= 18; ++n) addLight(-279.0f + 31.0f * static_cast<float>(n), 148);
  for (int n = 0; n <= 8; ++n) addLight(295, 124.0f - 31.0f * static_cast<float>(n));
  for (int n = 0; n <= 18; ++n) addLight(279.0f - 31.0f * static_cast<float>(n), -148);
  for (int n = 0; n <= 8; ++n) addLight(-295, -124.0f + 31.0f * static_cast<float>(n));

  // The payline is a plain image (not the factory's), enlarged a little.
  Node* line = Node::Create();
  auto* lineImage = line->AddComponent<Image>();
  lineImage->SetSprite("Images/line_0");
  lineImage->SetNativeSize();
  line->SetLocalScale(1.2f);
  Attach(line, cabinet, {0, -100});
  screen.paylineImages.push_back({lineImage});

  screen.betNumber = MakeMeter(cabinet, {215, -310}, {64, 56}, {40, 100}, "8", std::to_string(money._bet), 4, "BET");
  screen.winNumber =
      MakeMeter(cabinet, {80, -310}, {150, 56}, {120, 100}, "88,888", FormatAmount(money._win), 5, "WINNINGS");
  Label* credit = MakeMeter(cabinet, {-150, -310}, {252, 56}, {210, 100}, "888,888,888", "", 5, "CREDITS");
  screen.creditNumber_game = credit->GetNode().AddComponent<Number>();
  screen.creditNumber_game->SetOnShow([credit] { FollowGhost(credit); });
  screen.creditNumber_game->SetNumber(money._credit);
  screen.creditNumber_game->_sound = [this] {
    PlaySound(sounds.creditSound, 0.5f, 0);
    TraceCount("game", screen.creditNumber_game->Current());
  };
  screen.creditNumber_game->SetOnJump([this] { TraceCount("game", screen.creditNumber_game->Current()); });

  struct ButtonSpec {
    const char* tap;
    const char* sprite;
    float x;
    std::function<void()> handler;
  };
  const ButtonSpec buttons[] = {
      {"spin", "Images/bt_spin", 220, [this] { StartSpin(); }},
      {"betmax", "Images/bt_betmax", 100, [this] { OnMaxBet(); }},
      {"betone", "Images/bt_betone", -10, [this] { OnBetOne(); }},
      {"leaderboard", "Images/bt_leader", -120, [this] { OnSetting(); }},
      {"free", "Images/bt_free", -230, [this] { OnFreeCredits(); }},
  };
  for (const auto& b : buttons) {
    Node* n = CreateButton(b.sprite, {}, b.handler, std::string(b.sprite) + "_on");
    n->SetLocalPosition({b.x, -400});
    n->SetParent(cabinet);
    RegisterTap(b.tap, n);
    const std::string_view tap = b.tap;
    if (tap == "spin") screen.spinButton = n;
    if (tap == "betmax") screen.betMaxButton = n;
    if (tap == "betone") screen.betOneButton = n;
    if (tap == "free") {
      screen.freeCreditBlink = n->AddComponent<Blink>();
      screen.freeCreditBlink->StartBlink("Images/bt_free_fire");
    }
  }

  // Created after the cabinet and before any popup: whatever pops here stays under the popups.
  screen.effectLayer = Attach(Node::Create(), views.gameView, {0, lift});
}

void Game::UpdateButtonLooks() {
  // The three buttons do nothing from the spin's tap to the end of its count-up.
  SetDisabledLook(screen.betOneButton, spin.isSpinning());
  SetDisabledLook(screen.betMaxButton, spin.isSpinning());
  SetDisabledLook(screen.spinButton, spin.isSpinning());
  // A press with no video loaded only says so. A green button reads as "go" however dim, so it
  // turns grey meanwhile, as dim as the greyed bets.
  if (freeScreen.videoButton && ads->rewarded) {
    const bool none = !ads->rewarded->IsLoaded();
    SetDisabledLook(freeScreen.videoButton, none);
    auto* image = freeScreen.videoButton->GetComponent<Image>();
    if (none != (image->GetSprite() == Sprite::Load("Images/bt_gray")))
      image->SetSprite(none ? "Images/bt_gray" : "Images/bt_green");
  }
}

}  // namespace quintaro
