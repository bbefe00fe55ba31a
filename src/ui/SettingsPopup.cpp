// The settings popup: the sound switch, the ways to the achievements and the leaderboard, and the
// review link. Built hidden at start-up, shown by the settings and leaderboard buttons of the main
// screen, and closed, always, through an interstitial and the review check.
//
// Scripted sessions: while the popup is shown, "leaderboard" and "close" name its buttons; when
// it closes, "leaderboard" names the main screen's button again.
#include <string>

#include "app/Game.h"
#include "app/SecurePrefs.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Trace.h"
#include "ui/ElementFactory.h"

namespace quintaro {

namespace {

constexpr Color WHITE{1, 1, 1, 1};
constexpr Color BLACK{0, 0, 0, 1};
constexpr const char* SOUND_ON_SPRITE = "Images/bt_green";
constexpr const char* SOUND_OFF_SPRITE = "Images/bt_gray";


// A blue or green button with its white, outlined caption.
Node* CaptionedButton(const char* sprite, const char* caption, std::function<void()> onClick, Node* parent, Vec2 at) {
  Node* button = Attach(CreateButton(sprite, {316, 60}, std::move(onClick)), parent, at);
  Attach(CreateButtonCaption(Game::COMMON_FONT, caption, 35, WHITE, {316, 60}, BLACK), button, {0, 0});
  return button;
}

}  // namespace

void Game::InitInfoView() {
  const float W_WIDTH = canvas.W_WIDTH;
  const float W_HEIGHT = canvas.W_HEIGHT;

  Node* backdrop = Attach(CreateImage("", {W_WIDTH, W_HEIGHT}, Color{0, 0, 0, 0.5f}), views.infoView, {0, 0});
  Node* panel = Attach(CreateImage("Images/popup_empty", {540, 740}, WHITE), backdrop, {0, 0});
  // On the backdrop, at the panel's top right corner.
  infoScreen.closeButton = Attach(CreateButton("Images/bt_close", {}, [this] { OnInfoClose(); }), backdrop, {270, 370});

  Node* sound = Attach(CreateButton(flags.isSound ? SOUND_ON_SPRITE : SOUND_OFF_SPRITE, {316, 60}), panel, {0, 270});
  // White on a full black outline reads on the green and on the grey button alike.
  Node* soundText =
      Attach(CreateButtonCaption(COMMON_FONT, flags.isSound ? "SOUND ON" : "SOUND OFF", 35, WHITE, {316, 60}, BLACK),
             sound, {0, 0});
  sound->GetComponent<Button>()->AddClickHandler([this] { OnSoundSwitch(); });
  infoScreen.soundImage = sound->GetComponent<Image>();
  infoScreen.soundLabel = soundText->GetComponent<Label>();
  RegisterTap("sound", sound);

  Attach(CreateLabel(COMMON_FONT, "Check your Achievements!", 30, TEXT_COLOR, Vec2{500, 100}, 4), panel, {0, 180});
  RegisterTap("achievements", CaptionedButton("Images/bt_blue", "Achievements", [this] { OnAchievement(); }, panel, {0, 110}));

  Attach(CreateLabel(COMMON_FONT, "Check your Total Wins and Rank!", 30, TEXT_COLOR, Vec2{500, 100}, 4), panel, {0, 20});
  infoScreen.leaderboardButton =
      CaptionedButton("Images/bt_blue", "Leaderboard", [this] { OnLeaderBoard(); }, panel, {0, -50});

  Attach(CreateLabel(COMMON_FONT, "Are you enjoying 'Quintaro'? Please rate and review 'Quintaro'!", 30, TEXT_COLOR,
                     Vec2{500, 100}, 4),
         panel, {0, -160});
  // Decoration only, made directly rather than by the factory.
  Node* stars = Attach(Node::Create(), panel, {0, -220});
  for (float x : {100.0f, 50.0f, 0.0f, -50.0f, -100.0f}) {
    Node* star = Node::Create();
    auto* image = star->AddComponent<Image>();
    image->SetSprite("Images/star");
    image->SetNativeSize();
    Attach(star, stars, {x, 0});
  }
  RegisterTap("review", CaptionedButton("Images/bt_green", "Write Review", [this] { OnReview(); }, panel, {0, -280}));

  views.infoView->SetActive(false);
}

void Game::OnSetting() {
  PlaySound(sounds.buttonSound, 1, 0);
  views.infoView->SetActive(true);
  TracePopup("settings", true);
  RegisterTap("close", infoScreen.closeButton);
  Node* current = GetScene().Taps().Find("leaderboard");
  if (current && current != infoScreen.leaderboardButton) infoScreen.mainLeaderboard = current;
  RegisterTap("leaderboard", infoScreen.leaderboardButton);
}

void Game::OnSoundSwitch() {
  flags.isSound = !flags.isSound;
  infoScreen.soundImage->SetSprite(flags.isSound ? SOUND_ON_SPRITE : SOUND_OFF_SPRITE);
  infoScreen.soundLabel->SetText(flags.isSound ? "SOUND ON" : "SOUND OFF");
  host.prefs.SetString("isSound", flags.isSound ? "True" : "False");
  Trace("sound_switch").Bool("on", flags.isSound);
  // Heard only when the sound has just come on: PlaySound checks the new state.
  PlaySound(sounds.buttonSound, 1, 0);
  if (!flags.isSound) sounds.reelSource->Stop();
}

void Game::OnInfoClose() {
  PlaySound(sounds.buttonSound, 1, 0);
  if (Node* main = infoScreen.mainLeaderboard.Get()) RegisterTap("leaderboard", main);
  CloseThroughInterstitial(views.infoView, "settings");
}

}  // namespace quintaro
