// What the local game-services account draws over the game, since on the desktop there is no
// platform to draw it: the interactive sign-in prompt (accept makes the local player account, cancel
// fails the sign-in), and the leaderboard and achievements screens with their close buttons. They go
// on the top layer, over the settings popup that opens them; the two screens hide everything under
// them, as a phone's own screens do.
//
// Scripted sessions: "ok" and "cancel" name the prompt's buttons, "close" a board screen's close
// button; each name goes back to the button that had it before once the popup has gone.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "game/Game.h"
#include "game/GameEngagement.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "platform/sdk/GameServices.h"
#include "platform/system/NumberFormat.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

namespace {

constexpr int LEFT = 3;   // middle left
constexpr int RIGHT = 5;  // middle right

// Titles of the achievements, in win-type order (the order of the ids).
constexpr std::array<const char*, 11> ACHIEVEMENT_TITLES = {
    "Triple Wild",     "Red, White & Blue 7s", "Triple Red 7",     "Triple White 7",
    "Triple Blue 7",   "Any Triple 7",         "Red, White & Blue Bars", "Triple Blue Bar",
    "Triple White Bar", "Red, White & Blue",   "Triple Red Bar"};



}  // namespace

void Game::ShowSignInPrompt() {
  GameEngagement& e = *engagement;
  if (Node* open = e.signInPrompt.Get(); open && !open->IsDestroyed()) return;  // one prompt answers every press

  const PopupFrame frame = CreatePopup(views.bannerView, {canvas.W_WIDTH, canvas.W_HEIGHT}, {540, 440});
  Node* cover = frame.shade;
  // The frame of the panel picture is about 50 units wide: everything stays inside it.
  Node* panel = frame.panel;
  Attach(CreateLabel(COMMON_FONT, "Sign in", 40, TEXT_COLOR, Vec2{420, 60}, 4), panel, {0, 130});
  Attach(CreateLabel(COMMON_FONT, "Keep your Total Wins and Achievements in a player account on this computer?", 30,
                     TEXT_COLOR, Vec2{420, 150}, 4),
         panel, {0, 20});

  // The prompt goes before the account is told, so whatever the answer opens comes over the game.
  auto answer = [this](bool accept) {
    Node* prompt = engagement->signInPrompt.Get();
    if (!prompt || prompt->IsDestroyed()) return;
    prompt->Destroy();
    engagement->promptTaps.GiveBack(GetScene().Taps());
    TracePopup("sign_in", false);
    engagement->services.Games().AnswerPrompt(accept);
  };
  Node* ok = AttachCaptionedButton(panel, {105, -130}, "Images/bt_green", {190, 60}, "SIGN IN",
                                   [answer] { answer(true); });
  Node* cancel = AttachCaptionedButton(panel, {-105, -130}, "Images/bt_gray", {190, 60}, "CANCEL",
                                       [answer] { answer(false); });

  e.signInPrompt = cover;
  e.promptTaps.Borrow(GetScene().Taps(), "ok", ok);
  e.promptTaps.Borrow(GetScene().Taps(), "cancel", cancel);
  TracePopup("sign_in", true);
}

void Game::ShowLeaderboardScreen(const LeaderboardScreen& board) {
  CloseBoardScreen();  // a new screen replaces one still open
  GameEngagement& e = *engagement;
  const PopupFrame frame = CreatePopup(views.bannerView, {canvas.W_WIDTH, canvas.W_HEIGHT}, {540, 480}, palette::BOARD_BACKDROP);
  Node* cover = frame.shade;
  cover->SetName("leaderboard");  // the popup's name in the trace
  Node* panel = frame.panel;
  Attach(CreateLabel(COMMON_FONT, "LEADERBOARD", 40, TEXT_COLOR, Vec2{420, 60}, 4), panel, {0, 165});
  Attach(CreateLabel(COMMON_FONT, "Total Wins", 30, TEXT_COLOR, Vec2{420, 50}, 4), panel, {0, 110});

  Node* row = Attach(CreateImage("Images/number_bg", {420, 80}, palette::WHITE), panel, {0, 20});
  Attach(CreateLabel(COMMON_FONT, "1.  " + board.player_name, 30, palette::WHITE, Vec2{210, 70}, LEFT), row, {-90, 0});
  const std::string score = board.score ? FormatAmount(*board.score) : "";
  Node* value = Attach(CreateLabel(NUMBER_FONT, score, 45, palette::METER_RED, Vec2{170, 70}, RIGHT), row, {110, 0});
  value->GetComponent<Label>()->SetOutline(palette::METER_OUTLINE);

  Attach(CreateLabel(COMMON_FONT, board.score ? "Your best total on this computer." : "Win to put your total here!", 28,
                     TEXT_COLOR, Vec2{420, 60}, 4),
         panel, {0, -90});

  Node* close = Attach(CreateButton("Images/bt_close", {}, [this] {
                         PlaySound(sounds.buttonSound, 1, 0);
                         CloseBoardScreen();
                       }),
                       panel, {260, 230});
  e.boardScreen = cover;
  e.boardTaps.Borrow(GetScene().Taps(), "close", close);
  Trace("games").Str("what", "screen").Str("screen", "leaderboard").Int("score", board.score.value_or(-1));
  TracePopup("leaderboard", true);
}

void Game::ShowAchievementsScreen(const AchievementsScreen& board) {
  CloseBoardScreen();
  GameEngagement& e = *engagement;
  const PopupFrame frame = CreatePopup(views.bannerView, {canvas.W_WIDTH, canvas.W_HEIGHT}, {540, 940}, palette::BOARD_BACKDROP);
  Node* cover = frame.shade;
  cover->SetName("achievements");
  Node* panel = frame.panel;
  Attach(CreateLabel(COMMON_FONT, "ACHIEVEMENTS", 40, TEXT_COLOR, Vec2{420, 60}, 4), panel, {0, 355});

  int unlocked = 0;
  float y = 290;
  for (const AchievementEntry& entry : board.entries) {
    const auto at = std::find(e.achievementIds.begin(), e.achievementIds.end(), entry.id);
    const std::string title = at == e.achievementIds.end()
                                  ? entry.id
                                  : ACHIEVEMENT_TITLES[static_cast<std::size_t>(at - e.achievementIds.begin())];
    const bool done = entry.unlocked.has_value() || entry.progress >= 100.0;
    unlocked += done;
    const Color color = done ? TEXT_COLOR : palette::LOCKED;
    Attach(CreateLabel(COMMON_FONT, title, 26, color, Vec2{270, 50}, LEFT), panel, {-80, y});
    const std::string status = done                ? "UNLOCKED"
                               : entry.progress > 0 ? FormatAmount(static_cast<std::int64_t>(entry.progress)) + "%"
                                                    : "LOCKED";
    Attach(CreateLabel(COMMON_FONT, status, 22, color, Vec2{140, 50}, RIGHT), panel, {140, y});
    y -= 60;
  }

  Node* close = Attach(CreateButton("Images/bt_close", {}, [this] {
                         PlaySound(sounds.buttonSound, 1, 0);
                         CloseBoardScreen();
                       }),
                       panel, {260, 460});
  e.boardScreen = cover;
  e.boardTaps.Borrow(GetScene().Taps(), "close", close);
  Trace("games").Str("what", "screen").Str("screen", "achievements").Int("unlocked", unlocked);
  TracePopup("achievements", true);
}

void Game::CloseBoardScreen() {
  Node* cover = engagement->boardScreen.Get();
  if (!cover || cover->IsDestroyed()) return;
  const std::string name = cover->Name();
  cover->Destroy();
  engagement->boardTaps.GiveBack(GetScene().Taps());
  TracePopup(name, false);
}

}  // namespace quintaro
