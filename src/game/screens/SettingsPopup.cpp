// The settings popup: the sound switch, the ways to the achievements and the leaderboard, and the
// review link. Built hidden at start-up, shown by the settings and leaderboard buttons of the main
// screen, and closed, always, through an interstitial and the review check.
//
// Its OPTIONS button, below the panel where nothing else stands, turns to the options page (calm
// lights, volume), whose back button turns back; neither way goes through an interstitial.
//
// Scripted sessions: while the popup is shown, "leaderboard" and "close" name its buttons; when
// it closes, "leaderboard" names the main screen's button again. "options" opens the options
// page, "calm", "volumedown" and "volumeup" are its controls and "back" leaves it.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "game/Game.h"
#include "game/SecurePrefs.h"
#include "platform/loop/App.h"
#include "platform/media/Audio.h"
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

constexpr Vec2 OPTIONS_BUTTON{200, 50};
// On the shade below the panel (whose lower edge is at -370), above the ad banner's strip.
constexpr Vec2 OPTIONS_AT{0, -420};

std::string VolumeText(int percent) { return fmt::format("{}%", percent); }

}  // namespace

void Game::InitInfoView() {
  const float W_WIDTH = canvas.W_WIDTH;
  const float W_HEIGHT = canvas.W_HEIGHT;

  const PopupFrame frame = CreatePopup(views.infoView, {W_WIDTH, W_HEIGHT}, {540, 740});
  Node* backdrop = frame.shade;
  Node* panel = frame.panel;
  infoScreen.page = backdrop;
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

  Node* options = Attach(CreateButton("Images/bt_blue", OPTIONS_BUTTON, [this] { OnOptions(); }), backdrop, OPTIONS_AT);
  Attach(CreateButtonCaption(COMMON_FONT, "OPTIONS", 28, palette::WHITE, OPTIONS_BUTTON, palette::BLACK), options, {0, 0});
  RegisterTap("options", options);
  InitOptionsView();

  views.infoView->SetActive(false);
}

void Game::InitOptionsView() {
  infoScreen.optionsPage = std::make_unique<OptionsPage>(views.infoView, Vec2{canvas.W_WIDTH, canvas.W_HEIGHT},
                                                     [this] { OnOptionsBack(); });
  OptionsPage& page = *infoScreen.optionsPage;
  RegisterTap("back", page.BackButton());
  infoScreen.calmSwitch =
      page.AddSwitch("Steady lights, no flashing", "CALM LIGHTS", options.isCalm, [this] { OnCalmSwitch(); });
  RegisterTap("calm", infoScreen.calmSwitch.button);
  infoScreen.volumeStepper = page.AddStepper(
      "Sound volume", VolumeText(options.volume), [this] { SetVolume(options.volume - VOLUME_STEP); },
      [this] { SetVolume(options.volume + VOLUME_STEP); });
  RegisterTap("volumedown", infoScreen.volumeStepper.down);
  RegisterTap("volumeup", infoScreen.volumeStepper.up);
  infoScreen.quickPlaySwitch = page.AddSwitch("SPIN stops the reels at once", "QUICK PLAY", options.isQuickPlay,
                                              [this] { OnQuickPlaySwitch(); });
  RegisterTap("quickplay", infoScreen.quickPlaySwitch.button);
  RegisterTap("history", page.AddAction("Your last ten spins and figures", "HISTORY", [this] {
    PlaySound(sounds.buttonSound, 1, 0);
    ShowHistory(views.infoView);
  }));
}

void Game::OnOptions() {
  PlaySound(sounds.buttonSound, 1, 0);
  infoScreen.page->SetActive(false);
  infoScreen.optionsPage->SetShown(true);
  TracePopup("options", true);
}

void Game::OnOptionsBack() {
  PlaySound(sounds.buttonSound, 1, 0);
  infoScreen.optionsPage->SetShown(false);
  infoScreen.page->SetActive(true);
  TracePopup("options", false);
}

void Game::FlipOption(bool& on, const OptionsPage::Switch& shown, const PrefKey& key, std::string_view traced) {
  on = !on;
  OptionsPage::ShowSwitch(shown, on);
  host.prefs.SetString(key, on ? "True" : "False");
  Trace(traced).Bool("on", on);
  PlaySound(sounds.buttonSound, 1, 0);
}

void Game::OnCalmSwitch() { FlipOption(options.isCalm, infoScreen.calmSwitch, prefkey::IS_CALM, "calm_switch"); }

void Game::OnQuickPlaySwitch() {
  FlipOption(options.isQuickPlay, infoScreen.quickPlaySwitch, prefkey::IS_QUICK_PLAY, "quick_play_switch");
}

void Game::SetVolume(int percent) {
  const int v = std::clamp(percent / VOLUME_STEP * VOLUME_STEP, 0, 100);
  if (v != options.volume) {
    options.volume = v;
    host.app.GetAudio().SetOutputVolume(static_cast<float>(v) / 100.0f);
    host.prefs.SetInt(prefkey::VOLUME, v);
    if (infoScreen.volumeStepper.value) infoScreen.volumeStepper.value->SetText(VolumeText(v));
    Trace("volume").Int("percent", v);
  }
  // After the change: the click is heard at the new volume.
  PlaySound(sounds.buttonSound, 1, 0);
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
