/*
 * Hands the build's configured values to the rest of the program, each accessor returning a
 * configuration macro, so a new value takes effect only after a rebuild.
 */
#include "platform/system/BuildSettings.h"

#include "QuintaroSettings.h"

namespace quintaro::settings {

std::string_view PrefsSaltHex() { return QUINTARO_PREFS_SALT_HEX_VALUE; }
std::string_view PrefsKeyPhrase() { return QUINTARO_PREFS_KEY_PHRASE_VALUE; }
std::string_view PrefsValuePhrase() { return QUINTARO_PREFS_VALUE_PHRASE_VALUE; }

std::string_view AdBannerUnitId() { return QUINTARO_AD_BANNER_ID_VALUE; }
std::string_view AdInterstitialUnitId() { return QUINTARO_AD_INTERSTITIAL_ID_VALUE; }
std::string_view AdTestDeviceId() { return QUINTARO_AD_TEST_DEVICE_VALUE; }

std::string_view VideoAndroidGameId() { return QUINTARO_VIDEO_ANDROID_GAME_ID_VALUE; }
std::string_view VideoIosGameId() { return QUINTARO_VIDEO_IOS_GAME_ID_VALUE; }
bool VideoTestMode() { return QUINTARO_VIDEO_TEST_MODE != 0; }

std::string_view LeaderboardId() { return QUINTARO_GS_LEADERBOARD_VALUE; }
// The array is a function-local static because callers get a reference to it: it is built once, on
// the first call, and stays valid afterwards. Win type 1 is at index 0.
const std::array<std::string_view, 11>& AchievementIds() {
  static const std::array<std::string_view, 11> ids = QUINTARO_GS_ACHIEVEMENTS_VALUE;
  return ids;
}

std::string_view PromoHostDefault() { return QUINTARO_PROMO_HOST_DEFAULT_VALUE; }

}  // namespace quintaro::settings
