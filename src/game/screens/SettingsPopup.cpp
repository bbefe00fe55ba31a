// The settings popup: the sound switch, the ways to the achievements and the leaderboard, and the
// review link. Built hidden at start-up, shown by the settings and leaderboard buttons of the main
// screen, and closed, always, through an interstitial and the review check.
//
// Scripted sessions: while the popup is shown, "leaderboard" and "close" name its buttons; when
// it closes, "leaderboard" names the main screen's button again.
#include <string>

#include "game/Game.h"
#include "game/SecurePrefs.h"
#include "platform/scene/Button.h"
#include "platform/scene/Image.h"
#include "platform/scene/Label.h"
#include "platform/scene/Trace.h"
#include "ui/ElementFactory.h"
#include "ui/Palette.h"
#include "ui/Popup.h"

namespace quintaro {

namespace {

constexpr const char* SOUND_ON_SPRITE = "Images/bt_green";
constexpr const char* SOUND_OFF_SPRITE = "Images/bt_gray";
// The switch's words keep their translucent outline; it is drawn two units wide, not one, so the
// pale yellow of "SOUND OFF" stands out from the grey button as well as the white from the green.
constexpr Vec2 SOUND_OUTLINE_DISTANCE{2, -2};

Color SoundTextColor(bool on) { return on ? palette::WHITE : palette::SOUND_OFF_TEXT; }

}  // namespace

void Game::InitInfoView() {
  const float W_WIDTH = canvas.W_WIDTH;
  const float W_HEIGHT = canvas.W_HEIGHT;

  const PopupFrame frame = CreatePopup(views.infoView, {W_WIDTH, W_HEIGHT}, {540, 740});
  Node* backdrop = frame.shade;
  Node* panel = frame.panel;
  // On the backdrop, at the panel's top right corner.
  infoScreen.closeButton = Attach(CreateButton("Images/bt_close", {}, [this] { OnInfoClose(); }), backdrop, {270, 370});

  Node* sound = Attach(CreateButton(flags.isSound ? SOUND_ON_SPRITE : SOUND_OFF_SPRITE, {316, 60}), panel, {0, 270});
  Node* soundText = Attach(CreateLabel(COMMON_FONT, flags.isSound ? "SOUND ON" : "SOUND OFF", 35, SoundTextColor(flags.isSound),
                                       Vec2{400, 80}, 4),
                           sound, {0, 0});
  soundText->GetComponent<Label>()->SetMaxLines(1);
  soundText->GetComponent<Label>()->SetOutline(palette::SOUND_TEXT_OUTLINE, SOUND_OUTLINE_DISTANCE);
  sound->GetComponent<Button>()->AddClickHandler([this] { OnSoundSwitch(); });
  infoScreen.soundImage = sound->GetComponent<Image>();
  infoScreen.soundLabel = soundText->GetComponent<Label>();
  RegisterTap("sound", sound);

  Attach(CreateLabel(COMMON_FONT, "Check your Achievements!", 30, TEXT_COLOR, Vec2{500, 100}, 4), panel, {0, 180});
  RegisterTap("achievements", AttachCaptionedButton(panel, {0, 110}, "Images/bt_blue", {316, 60}, "Achievements",
                                                    [this] { OnAchievement(); }));

  Attach(CreateLabel(COMMON_FONT, "Check your Total Wins and Rank!", 30, TEXT_COLOR, Vec2{500, 100}, 4), panel, {0, 20});
  infoScreen.leaderboardButton =
      AttachCaptionedButton(panel, {0, -50}, "Images/bt_blue", {316, 60}, "Leaderboard", [this] { OnLeaderBoard(); });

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
  RegisterTap("review", AttachCaptionedButton(panel, {0, -280}, "Images/bt_green", {316, 60}, "Write Review",
                                              [this] { OnReview(); }));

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
  infoScreen.soundLabel->SetColor(SoundTextColor(flags.isSound));
  host.prefs.SetString(prefkey::IS_SOUND, flags.isSound ? "True" : "False");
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
