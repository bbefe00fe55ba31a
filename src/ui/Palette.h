// The game's colours, in one place: every screen takes its colours from here by name.
#pragma once

#include "platform/scene/Geometry.h"

namespace quintaro::palette {

inline constexpr Color WHITE = Color::White();
inline constexpr Color BLACK{0, 0, 0, 1};
// The pale yellow of popup texts, and the slightly paler one of "SOUND OFF".
inline constexpr Color TEXT{1, 1, 0.75f, 1};
inline constexpr Color SOUND_OFF_TEXT{1, 1, 0.7f, 1};
inline constexpr Color SOUND_TEXT_OUTLINE{0, 0, 0, 0.7f};
inline constexpr Color LOCKED{0.6f, 0.6f, 0.6f, 1};
// A button that does nothing just now is drawn in this tint (SetDisabledLook).
inline constexpr Color DISABLED_LOOK{0.45f, 0.45f, 0.5f, 1};
// The strip that says the store cannot be written.
inline constexpr Color NOTICE_BACK{0.55f, 0, 0, 0.9f};

// Meters and counters: red digits with a dark red outline over dim eights.
inline constexpr Color METER_RED{1, 0, 0, 1};
inline constexpr Color METER_OUTLINE{0.5882353f, 0, 0, 1};
inline constexpr Color METER_GHOST{0.39215687f, 0.3529412f, 0.3529412f, 0.5f};
inline constexpr Color COUNTDOWN_OUTLINE{0.39215687f, 0.3529412f, 0.3529412f, 0.3f};

// Behind the cabinet; over the game while a popup is open, or while an ad is awaited.
inline constexpr Color CABINET_BACKDROP{0, 0, 0.25f, 1};
inline constexpr Color POPUP_SHADE{0, 0, 0, 0.5f};
// Behind the account's leaderboard and achievements: whole screens of their own, like a phone's.
inline constexpr Color BOARD_BACKDROP{0.02f, 0.02f, 0.08f, 1};
inline constexpr Color WAIT_SHADE{0, 0, 0, 0.3f};
inline constexpr Color WAIT_PLATE{0, 0, 0, 0.8f};  // keeps "PLEASE WAIT..." readable over the reels
inline constexpr Color LIGHT_OFF{1, 1, 1, 0.5f};
inline constexpr Color TRANSPARENT_WHITE{1, 1, 1, 0};

// The local ad network's screens; the cards are house ads drawn without their picture.
inline constexpr Color AD_GOLD{1, 0.85f, 0.25f, 1};
inline constexpr Color AD_TAG_GREY{0.8f, 0.8f, 0.85f, 1};
inline constexpr Color AD_BACKDROP{0.02f, 0.02f, 0.06f, 0.96f};
inline constexpr Color AD_INTERSTITIAL_CARD{0.55f, 0.06f, 0.12f, 1};
inline constexpr Color AD_VIDEO_CARD{0.06f, 0.16f, 0.5f, 1};
inline constexpr Color AD_BANNER_CARD{0.08f, 0.08f, 0.3f, 1};
inline constexpr Color AD_PROGRESS_TRACK{1, 1, 1, 0.25f};

}  // namespace quintaro::palette
