#!/usr/bin/env bash
# A reminder reaches a real desktop while no game runs: on a virtual X display, in a session bus of
# its own, with the dunst notification daemon recording what it receives. The 4-hour reward falls
# due 20 seconds after the window game starts; the game is quit with Ctrl+Q, and the reminder agent
# it leaves behind must deliver "OMG! Free Credits..." to the daemon by itself. The autostart entry
# is there while the row is scheduled and goes with `quintaro notifications off`.
#
#   tests/desktop/reminders-on-the-desktop.sh build/quintaro
#
# Real time by nature: it waits for each arrival with a deadline and never sleeps to prove an absence.
# QUINTARO_TEST_DISPLAY=:N picks the X display (default: the first free one). Exit 77: a tool is missing.
set -euo pipefail
exe=$(realpath "$1")

for tool in Xvfb dbus-run-session dbus-send dunst xdotool flock; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/debian-packages.txt)"; exit 77; }
done
# Everything below runs inside a session bus of its own, which goes when the script ends.
if [ -z "${QUINTARO_DESKTOP_TEST_BUS:-}" ]; then
  export QUINTARO_DESKTOP_TEST_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d /tmp/quintaro-desktop-XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$data/debug.log" ] && { echo "--- debug.log"; cat "$data/debug.log"; }; exit 1; }
# until DEADLINE_SECONDS COMMAND...: runs COMMAND until it succeeds, failing after the deadline.
until_ok() {
  local deadline=$(( $(date +%s) + $1 )); shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache
export HOME=$work/home
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$HOME"
data=$work/game

# The display.
if [ -n "${QUINTARO_TEST_DISPLAY:-}" ]; then
  Xvfb "$QUINTARO_TEST_DISPLAY" -screen 0 800x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=$QUINTARO_TEST_DISPLAY
else
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  until_ok 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
fi
until_ok 20 xdotool getdisplaygeometry || fail "the display $DISPLAY does not answer"

# The notification daemon, with a rule that writes down every notification it receives.
cat >"$work/record.sh" <<RECORD
#!/bin/sh
printf '%s\t%s\t%s\t%s\n' "\$DUNST_APP_NAME" "\$DUNST_SUMMARY" "\$DUNST_BODY" "\$DUNST_ICON_PATH" >>"$work/received"
RECORD
chmod +x "$work/record.sh"
cat >"$work/dunstrc" <<DUNSTRC
[global]
    font = Monospace 8
[record]
    summary = "*"
    script = $work/record.sh
DUNSTRC
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
pids+=($!)
has_daemon() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications | grep -q "boolean true"
}
until_ok 20 has_daemon || fail "dunst did not take the notification service: $(cat "$work/dunst.log")"

# The 4-hour reward falls due 20 seconds from now (stored as a UTC moment).
"$exe" prefs --data-dir "$data" set hourly "$(date -u -d '+20 seconds' '+%Y-%m-%d %H:%M:%S')" >/dev/null
text='OMG! Free Credits🎁 are now available on Quintaro!!'

# A real window on the X display, even where the caller (CI) asks SDL for its dummy video driver.
QUINTARO_ADS=interstitial=nofill,video=nofill SDL_AUDIODRIVER=dummy env -u SDL_VIDEODRIVER "$exe" --data-dir "$data" \
  --trace "$work/trace.jsonl" >"$work/game.out" 2>&1 &
game=$!
pids+=($game)
window=$(timeout 30 xdotool search --sync --name '^Quintaro$' | head -n1) || fail "the game's window did not appear"
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+q
until_ok 30 bash -c "! kill -0 $game" || fail "Ctrl+Q did not quit the game"
wait "$game" || fail "the game ended with an error: $(cat "$work/game.out")"

# The window game's trace, for support: its start and what its close scheduled.
grep -q '"event": "start"' "$work/trace.jsonl" || fail "the window game wrote no trace"
grep -q '"event": "notification", "what": "send", "id": 1,' "$work/trace.jsonl" || fail "the close scheduled no reminder 1"

entry=$(ls "$XDG_CONFIG_HOME"/autostart/quintaro-reminders-*.desktop 2>/dev/null | head -n1)
[ -n "$entry" ] || fail "no autostart entry while rows are scheduled"
grep -qF "Exec=\"$exe\" \"reminders\" \"--data-dir\" \"$data\"" "$entry" || fail "autostart entry: $(cat "$entry")"

# The agent shows it, with the game long gone.
until_ok 60 grep -qF "$text" "$work/received" || fail "the daemon received no reminder: $(cat "$work/received" 2>/dev/null)"
kill -0 "$game" 2>/dev/null && fail "a game is still running"
line=$(grep -F "$text" "$work/received")
IFS=$'\t' read -r app summary body icon <<<"$line"
[ "$summary" = "Quintaro" ] || fail "summary '$summary'"
[ -n "$icon" ] && [ -f "$icon" ] || fail "no icon: '$icon'"
grep -q "notification 1 shown by the reminder agent" "$data/debug.log" || fail "the agent did not say it showed it"
"$exe" notifications --data-dir "$data" | grep -qP '^1\tdelivered\t' || fail "row 1 is not delivered"

# Off: the entry goes and the agent leaves (its lock comes free).
"$exe" notifications --data-dir "$data" off >/dev/null
[ ! -e "$entry" ] || fail "the autostart entry is still there after notifications off"
until_ok 20 flock -n "$data/reminders.lock" true || fail "the agent did not leave after notifications off"
echo "reminders reach the desktop while the game is closed: ok"
