# Build settings: every value the game needs that is not ours to hard-code in source.
# Development defaults live here and nowhere else; release builds override them on the
# cmake command line (-DQUINTARO_PREFS_SALT_HEX=...). Each value is checked for its form
# at configure time so a typo fails the build instead of shipping a broken store or ad id.

function(quintaro_setting name default regex description)
  set(${name} "${default}" CACHE STRING "${description}")
  if(NOT "${${name}}" MATCHES "${regex}")
    message(FATAL_ERROR "${name} has the wrong form (${description})")
  endif()
endfunction()

# Preference store (secure prefs): 8-byte derivation salt and two 33-character pass phrases.
quintaro_setting(QUINTARO_PREFS_SALT_HEX     "5a17c3e09b6d24f8"
  "^[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]$"
  "16 hex digits")
set(_phrase_re "^[a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9]$")
quintaro_setting(QUINTARO_PREFS_KEY_PHRASE   "q7n2k9w4x1m8v3c6z5b0p2l7j4h9g1f6d" "${_phrase_re}" "33 lower-case letters/digits")
quintaro_setting(QUINTARO_PREFS_VALUE_PHRASE "t3r8e1w6q0y5u2i7o4p9a1s6d3f8g0h5j" "${_phrase_re}" "33 lower-case letters/digits")

# Display ads: unit ids are "<16-digit publisher>/<10-digit unit>"; one 32-hex test device.
set(_unit_re "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]/[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
quintaro_setting(QUINTARO_AD_BANNER_ID       "7305118264930571/4402918365" "${_unit_re}" "16-digit publisher/10-digit unit")
quintaro_setting(QUINTARO_AD_INTERSTITIAL_ID "7305118264930571/4402918366" "${_unit_re}" "16-digit publisher/10-digit unit")
quintaro_setting(QUINTARO_AD_TEST_DEVICE     "6f1c0a9e3b7d45e28c1f0b9a7e3d5c21"
  "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$"
  "32 lower-case hex characters")

# Video ads: 7-digit game ids and the test-mode flag.
set(_gid_re "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
quintaro_setting(QUINTARO_VIDEO_ANDROID_GAME_ID "4815162" "${_gid_re}" "7 digits")
quintaro_setting(QUINTARO_VIDEO_IOS_GAME_ID     "4815163" "${_gid_re}" "7 digits")
option(QUINTARO_VIDEO_TEST_MODE "Video ads in test mode" OFF)

# Game services: leaderboard id and eleven achievement ids, 18 letters/digits each
# (in the order of the win types they belong to).
set(_gs_re "^[A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-][A-Za-z0-9_-]$")
quintaro_setting(QUINTARO_GS_LEADERBOARD "QNTLB0TOTALWINS001" "${_gs_re}" "18-character id")
set(QUINTARO_GS_ACHIEVEMENT_NAMES triple_wild red_white_blue_7 triple_red_7 triple_white_7 triple_blue_7 triple_7
    red_white_blue_bar triple_blue_bar triple_white_bar red_white_blue triple_red_bar)
set(_i 1)
foreach(_n IN LISTS QUINTARO_GS_ACHIEVEMENT_NAMES)
  string(TOUPPER "${_n}" _u)
  if(_i LESS 10)
    set(_num "0${_i}")
  else()
    set(_num "${_i}")
  endif()
  quintaro_setting(QUINTARO_GS_ACH_${_u} "QNTACH00000000A0${_num}" "${_gs_re}" "18-character id")
  math(EXPR _i "${_i} + 1")
endforeach()

# Cross-promotion service host (host[:port]); QUINTARO_PROMO_HOST in the environment overrides it at run time.
quintaro_setting(QUINTARO_PROMO_HOST_DEFAULT "promo.quintaro.invalid" "^[A-Za-z0-9.-]+(:[0-9]+)?$" "host[:port]")

option(ENABLE_LOG "Write the debug log (Logger)" OFF)

# The desktop package (cmake/Install.cmake, cmake/Package.cmake): who makes it, where it lives on the
# web, the licence of our own code, and the id the desktop knows the game by (its .desktop entry and
# AppStream metainfo). The screenshot URL is where build/desktop/screenshot.png is published.
quintaro_setting(QUINTARO_MAINTAINER "Quintaro Developers <developers@quintaro.example.org>"
  "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$" "Name <address>")
quintaro_setting(QUINTARO_HOMEPAGE_URL "https://quintaro.example.org/" "^https://[^ ]+$" "https URL")

# Store links on a system without the store app (a desktop, the web page): a store page link
# ("market://details?id=ID") opens the https page this template names, with {id} replaced by ID;
# empty: no such page. The review links open QUINTARO_REVIEW_PAGE_URL instead (the homepage unless
# set; empty: no page either). Where there is no page, the game says where to find the app.
quintaro_setting(QUINTARO_STORE_PAGE_TEMPLATE "" "^(https://[^ {}]*[{]id[}][^ {}]*)?$"
  "empty, or an https URL holding {id}")
quintaro_setting(QUINTARO_REVIEW_PAGE_URL "${QUINTARO_HOMEPAGE_URL}" "^(https://[^ ]+)?$" "empty, or an https URL")
quintaro_setting(QUINTARO_SCREENSHOT_URL "https://quintaro.example.org/screenshots/main-screen.png"
  "^https://[^ ]+\\.png$" "https URL of a PNG")
quintaro_setting(QUINTARO_LICENSE "MIT" "^[A-Za-z0-9.+-]+$" "SPDX licence id of the game's code")
quintaro_setting(QUINTARO_DESKTOP_ID "org.example.quintaro.Quintaro"
  "^[a-z][a-z0-9]*(\\.[a-zA-Z][a-zA-Z0-9_]*)+$" "reverse-DNS application id")
