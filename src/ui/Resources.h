// Every resource the game loads, by the path the screens name it with ("Images/bt_spin"). This is the
// one list: screens take their names from here, and the resource test checks every entry against the
// runtime tree that the asset build makes (tools/assets/), so a picture cannot go missing unnoticed.
//
// A path carries no extension; platform/system/AssetFiles.h maps it to a file of the runtime tree. Nothing
// here loads anything or knows how a picture is drawn.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quintaro::res {

// Fonts. FALLBACK_FONT draws the glyphs the other two lack (for example a locale's group separator).
inline constexpr const char* COMMON_FONT = "Fonts/Rambla-Bold";
inline constexpr const char* NUMBER_FONT = "Fonts/Digital-7MonoA";
inline constexpr const char* FALLBACK_FONT = "Fonts/DejaVuSans-Bold";

// Cabinet, reels, lights, payline, meters.
inline constexpr const char* BG = "Images/bg";
inline constexpr const char* REEL = "Images/reel";
inline constexpr const char* REEL_COVER = "Images/reel_cover";
inline constexpr const char* LIGHT_OFF = "Images/light_off";
inline constexpr const char* LIGHT_ON = "Images/light_on";
inline constexpr const char* LINE_0 = "Images/line_0";
inline constexpr const char* NUMBER_BG = "Images/number_bg";

// Buttons; a pressed picture is the normal one's path plus PRESSED_SUFFIX.
inline constexpr const char* PRESSED_SUFFIX = "_on";
inline constexpr const char* BT_SPIN = "Images/bt_spin";
inline constexpr const char* BT_SPIN_ON = "Images/bt_spin_on";
inline constexpr const char* BT_BETMAX = "Images/bt_betmax";
inline constexpr const char* BT_BETMAX_ON = "Images/bt_betmax_on";
inline constexpr const char* BT_BETONE = "Images/bt_betone";
inline constexpr const char* BT_BETONE_ON = "Images/bt_betone_on";
inline constexpr const char* BT_LEADER = "Images/bt_leader";
inline constexpr const char* BT_LEADER_ON = "Images/bt_leader_on";
inline constexpr const char* BT_FREE = "Images/bt_free";
inline constexpr const char* BT_FREE_ON = "Images/bt_free_on";
inline constexpr const char* BT_FREE_FIRE = "Images/bt_free_fire";
inline constexpr const char* BT_SETTING = "Images/bt_setting";
inline constexpr const char* BT_CLOSE = "Images/bt_close";
inline constexpr const char* BT_BLUE = "Images/bt_blue";
inline constexpr const char* BT_GREEN = "Images/bt_green";
inline constexpr const char* BT_GRAY = "Images/bt_gray";

// Popups and captions.
inline constexpr const char* POPUP_EMPTY = "Images/popup_empty";
inline constexpr const char* TXT_FREE_CREDITS = "Images/txt_free_credits";
inline constexpr const char* INTRO = "Images/intro";
inline constexpr const char* STAR = "Images/star";

// Result pictures popped after a win.
inline constexpr const char* TXT_TRIPLE_WILD = "Images/txt_triple_wild";
inline constexpr const char* TXT_RWB = "Images/txt_rwb";
inline constexpr const char* TXT_TRIPLE_R = "Images/txt_triple_r";
inline constexpr const char* TXT_TRIPLE_W = "Images/txt_triple_w";
inline constexpr const char* TXT_TRIPLE_B = "Images/txt_triple_b";
inline constexpr const char* TXT_TRIPLE_ANY = "Images/txt_triple_any";
inline constexpr const char* TXT_AWESOME = "Images/txt_awesome";

// Symbol pictures: ITEM_PREFIX followed by the symbol code in decimal; the win glow adds "_on".
inline constexpr const char* ITEM_PREFIX = "Images/item_";
inline constexpr std::array<int, 17> SYMBOL_CODES = {0, 1, 2, 3, 4, 50, 51, 52, 53, 60, 61, 62, 63, 70, 71, 72, 73};

inline std::string ItemImage(int code) { return ITEM_PREFIX + std::to_string(code); }
inline std::string ItemGlowImage(int code) { return ItemImage(code) + PRESSED_SUFFIX; }
inline std::string PressedImage(std::string_view normal) { return std::string(normal) + PRESSED_SUFFIX; }

// House ads of the local ad network (platform/sdk/AdNetworkLocal.cpp names them). The banners fill a bottom
// strip as wide as the design canvas; the full-screen and video pictures are portrait and drawn
// centred, clear of the strips above and below them where the network puts its controls.
inline constexpr const char* HOUSEAD_BANNER_0 = "Images/housead_banner_0";
inline constexpr const char* HOUSEAD_BANNER_1 = "Images/housead_banner_1";
inline constexpr const char* HOUSEAD_FULL_0 = "Images/housead_full_0";
inline constexpr const char* HOUSEAD_FULL_1 = "Images/housead_full_1";
inline constexpr const char* HOUSEAD_FULL_2 = "Images/housead_full_2";
inline constexpr const char* HOUSEAD_VIDEO_0 = "Images/housead_video_0";
inline constexpr const char* HOUSEAD_VIDEO_1 = "Images/housead_video_1";
inline constexpr std::array HOUSEAD_BANNERS = {HOUSEAD_BANNER_0, HOUSEAD_BANNER_1};
inline constexpr std::array HOUSEAD_SCREENS = {HOUSEAD_FULL_0, HOUSEAD_FULL_1, HOUSEAD_FULL_2, HOUSEAD_VIDEO_0,
                                               HOUSEAD_VIDEO_1};

// The game's own icon (the window's title bar); the desktop's menus take the same art from the
// installed icon theme.
inline constexpr const char* APP_ICON = "Icons/quintaro_64";

// Notification icons (large and small).
inline constexpr const char* ICON_LARGE = "icon_0";
inline constexpr const char* ICON_SMALL = "icon_1";

// Sound clips. reelSound is a list: the spin picks one of the loops at random.
inline constexpr const char* BUTTON_SOUND = "Sounds/buttonSound";
inline constexpr const char* STOP_SOUND = "Sounds/stopSound";
inline constexpr const char* WIN_SOUND = "Sounds/winSound";
inline constexpr const char* ADJUST_SOUND = "Sounds/adjustSound";
inline constexpr const char* CREDIT_SOUND = "Sounds/creditSound";
inline constexpr std::array<const char*, 3> REEL_SOUNDS = {
    "Sounds/reelSound_0", "Sounds/reelSound_1", "Sounds/reelSound_2"};

// The 9-slice borders of the sliced pictures (format in platform/system/AssetFiles.h).
inline constexpr const char* SLICE_TABLE = "slices.txt";

// Lists for whoever needs to walk everything (the resource test, a preloader).
inline constexpr std::array IMAGES = {
    BG, REEL, REEL_COVER, LIGHT_OFF, LIGHT_ON, LINE_0, NUMBER_BG,
    BT_SPIN, BT_SPIN_ON, BT_BETMAX, BT_BETMAX_ON, BT_BETONE, BT_BETONE_ON, BT_LEADER, BT_LEADER_ON,
    BT_FREE, BT_FREE_ON, BT_FREE_FIRE, BT_SETTING, BT_CLOSE, BT_BLUE, BT_GREEN, BT_GRAY,
    POPUP_EMPTY, TXT_FREE_CREDITS, INTRO, STAR,
    TXT_TRIPLE_WILD, TXT_RWB, TXT_TRIPLE_R, TXT_TRIPLE_W, TXT_TRIPLE_B, TXT_TRIPLE_ANY, TXT_AWESOME,
    HOUSEAD_BANNER_0, HOUSEAD_BANNER_1, HOUSEAD_FULL_0, HOUSEAD_FULL_1, HOUSEAD_FULL_2, HOUSEAD_VIDEO_0,
    HOUSEAD_VIDEO_1, ICON_LARGE, ICON_SMALL};
inline constexpr std::array FONTS = {COMMON_FONT, NUMBER_FONT, FALLBACK_FONT};
inline constexpr std::array ONE_SHOT_SOUNDS = {BUTTON_SOUND, STOP_SOUND, WIN_SOUND, ADJUST_SOUND, CREDIT_SOUND};
// Pictures the screens stretch to other sizes; each has its borders in SLICE_TABLE.
inline constexpr std::array SLICED_IMAGES = {POPUP_EMPTY, BT_BLUE, BT_GREEN, BT_GRAY, NUMBER_BG, REEL, REEL_COVER};

// Every path above, symbol pictures and their glows included: what a runtime tree must hold for the
// game to start.
inline std::vector<std::string> AllResources() {
  std::vector<std::string> out(IMAGES.begin(), IMAGES.end());
  for (int code : SYMBOL_CODES) {
    out.push_back(ItemImage(code));
    out.push_back(ItemGlowImage(code));
  }
  out.insert(out.end(), FONTS.begin(), FONTS.end());
  out.insert(out.end(), ONE_SHOT_SOUNDS.begin(), ONE_SHOT_SOUNDS.end());
  out.insert(out.end(), REEL_SOUNDS.begin(), REEL_SOUNDS.end());
  out.push_back(SLICE_TABLE);
  out.push_back(APP_ICON);
  return out;
}

}  // namespace quintaro::res
