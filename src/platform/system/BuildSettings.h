// The values the build was configured with (cmake/BuildSettings.cmake).
// Everything that is ours to choose per release — store secrets, ad and game-service ids, the
// promotion host — comes through here, so no such value is ever a literal in game code.
// Never print or log the store secrets.
#pragma once

#include <array>
#include <string_view>

namespace quintaro::settings {

std::string_view PrefsSaltHex();      // 16 hex digits (8 bytes)
std::string_view PrefsKeyPhrase();    // 33 lower-case letters/digits
std::string_view PrefsValuePhrase();  // 33 lower-case letters/digits

std::string_view AdBannerUnitId();
std::string_view AdInterstitialUnitId();
std::string_view AdTestDeviceId();

std::string_view VideoAndroidGameId();
std::string_view VideoIosGameId();
bool VideoTestMode();

std::string_view LeaderboardId();
const std::array<std::string_view, 11>& AchievementIds();  // in win-type order 1..11

std::string_view PromoHostDefault();

}  // namespace quintaro::settings
