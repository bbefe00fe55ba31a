// The options page on the real game: reached from the settings popup and left again without an
// interstitial, its calm-lights switch and its volume, what each stores and what a restart reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/Game.h"
#include "platform/media/Audio.h"
#include "platform/scene/Label.h"
#include "platform/system/System.h"
#include "game/EngagementSession.h"
#include "support/GameSession.h"

namespace quintaro {
namespace {

using testing::EngagementSession;
using testing::GameSession;
using testing::SessionSetup;
using testing::WithPrefs;
using testing::WithStore;

void OpenOptions(GameSession& s) {
  s.Tap("close");  // the rules of the first starts
  ASSERT_TRUE(s.Tap("settings"));
  ASSERT_TRUE(s.Tap("options"));
}

TEST(OptionsPage, TurnsFromTheSettingsPopupAndBackWithoutAnAd) {
  GameSession s;
  OpenOptions(s);
  EXPECT_EQ(s.Popups("options", true), 1);
  // The settings page is put away: its buttons take no taps while the options page shows.
  EXPECT_FALSE(s.Tap("sound"));
  EXPECT_FALSE(s.Tap("close"));
  EXPECT_TRUE(s.Tap("back"));
  EXPECT_EQ(s.Popups("options", false), 1);
  EXPECT_FALSE(s.Tap("back"));
  EXPECT_TRUE(s.Tap("sound"));
  EXPECT_EQ(s.Popups("wait", true), 0);
  // Leaving the settings popup itself still goes through the interstitial, as before.
  EXPECT_TRUE(s.Tap("close"));
  EXPECT_EQ(s.Popups("wait", true), 1);
}

TEST(OptionsPage, TheCalmSwitchIsStoredAndReadAtTheNextStart) {
  MemoryStore kept;
  {
    GameSession s(WithStore(&kept));
    EXPECT_FALSE(s.game->IsCalm());
    EXPECT_EQ(s.prefs.GetString("isCalm", "never set"), "never set");  // nothing stored until it is used
    OpenOptions(s);
    s.Tap("calm");
    EXPECT_TRUE(s.game->IsCalm());
    EXPECT_EQ(s.prefs.GetString("isCalm", ""), "True");
    ASSERT_EQ(s.Events("calm_switch").size(), 1u);
    EXPECT_TRUE(s.Events("calm_switch")[0].Bool("on"));
  }
  GameSession again(WithStore(&kept));
  EXPECT_TRUE(again.game->IsCalm());
  again.Tap("close");
  again.Tap("settings");
  again.Tap("options");
  again.Tap("calm");
  EXPECT_FALSE(again.game->IsCalm());
  EXPECT_EQ(again.prefs.GetString("isCalm", ""), "False");
}

TEST(OptionsPage, AStoredVolumeOffTheStepsReadsAsFull) {
  struct Case {
    std::optional<int> stored;
    int read;
  };
  const Case cases[] = {{std::nullopt, 100}, {50, 50}, {0, 0}, {100, 100}, {55, 100}, {110, 100}, {-10, 100}};
  for (const Case& c : cases) {
    GameSession s(WithPrefs([&](SecurePrefs& p) {
      if (c.stored) p.SetInt("Volume", *c.stored);
    }));
    EXPECT_EQ(s.game->Volume(), c.read) << (c.stored ? std::to_string(*c.stored) : "missing");
    EXPECT_FLOAT_EQ(s.app->GetAudio().OutputVolume(), static_cast<float>(c.read) / 100.0f);
  }
}

TEST(OptionsPage, TheVolumeStepsByTenBetweenSilenceAndFull) {
  GameSession s(WithPrefs([](SecurePrefs& p) { p.SetInt("Volume", 10); }));
  OpenOptions(s);
  s.Tap("volumedown");
  EXPECT_EQ(s.game->Volume(), 0);
  s.Tap("volumedown");  // no further than silence
  EXPECT_EQ(s.game->Volume(), 0);
  EXPECT_EQ(s.prefs.GetInt("Volume", -1), 0);
  EXPECT_FLOAT_EQ(s.app->GetAudio().OutputVolume(), 0.0f);
  for (int i = 0; i < 12; ++i) s.Tap("volumeup");
  EXPECT_EQ(s.game->Volume(), 100);
  EXPECT_EQ(s.prefs.GetInt("Volume", -1), 100);
  // One trace line per change, none for a press that changed nothing.
  EXPECT_EQ(s.Events("volume").size(), 11u);
  // The sounds the game asks for keep the volumes they always had: the output does the rest.
  for (const auto& l : s.Events("sound")) {
    if (l.Str("clip") == "buttonSound") {
      EXPECT_EQ(l.Num("volume"), 1);
    }
  }
}

TEST(OptionsPage, TheMinusAndPlusKeysSetTheVolumeAnywhere) {
  GameSession s;
  const std::pair<const char*, int> keys[] = {{"-", 90}, {"keypad -", 80}, {"=", 90}, {"+", 100}, {"keypad +", 100}};
  for (const auto& [key, volume] : keys) {
    std::string error;
    ASSERT_TRUE(s.driver->Execute(std::string("key ") + key, error)) << error;
    EXPECT_EQ(s.game->Volume(), volume) << key;
  }
  EXPECT_EQ(s.prefs.GetInt("Volume", -1), 100);
}

TEST(OptionsPage, CalmFollowsTheSystemOnlyWhileNeverSet) {
  struct Case {
    std::optional<bool> system;
    const char* stored;  // nullptr: never set
    bool calm;
  };
  const Case cases[] = {
      {true, nullptr, true},   {false, nullptr, false}, {std::nullopt, nullptr, false},
      {true, "False", false},  {false, "True", true},
  };
  for (const Case& c : cases) {
    SessionSetup setup;
    setup.before = [&](SecurePrefs& p) {
      if (c.stored) p.SetString("isCalm", c.stored);
    };
    setup.beforeServices = [&](EngagementServices& services) {
      static_cast<RecordingSystem&>(services.GetSystem()).SetReducedMotion(c.system);
    };
    EngagementSession s(setup);
    EXPECT_EQ(s.game->IsCalm(), c.calm) << (c.stored ? c.stored : "never set");
    // Following the system stores nothing: the next start reads the system again.
    if (!c.stored) {
      EXPECT_EQ(s.prefs.GetString("isCalm", "never set"), "never set");
    }
  }
}

}  // namespace
}  // namespace quintaro
