#!/usr/bin/env bash
# The Windows zip as a player gets it: made by CPack, its listing checked,
# unzipped into "Spiele von Zoë/Drayvane 31" in a Wine prefix of its own and
# played under Xvfb with a window manager: the first prompt, the grid size,
# Alt+F4 (which never ends the game), Alt+Enter there and back, another
# window taking the focus and giving it back, a save beside the program and
# Escape. Every step waits for what the screen, the slot file or the process
# shows.
# Usage: zip_wine_test.sh CPACK CPACK_CONFIG ART_DIR GOLDEN_DIR WINE_RUNNER
here=$(dirname "$0")
source "$here/../real_window/xvfb_session.sh"
source "$here/../real_window/wine_session.sh"
cpack=$1
config=$2
art=$3
golden=$4
wine_run=$5
need unzip xdotool import compare od xmessage

# The prefix's own Wine server goes before its folder does.
export WINEPREFIX=$work/prefix
stop_prefix() {
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}
trap 'stop_prefix; cleanup' EXIT

# --- the zip and its listing -------------------------------------------------

"$cpack" --config "$config" -B "$work/package" >"$work/cpack.txt" 2>&1 || fail "cpack failed"
zips=("$work"/package/drayvane31-*-win64.zip)
[ ${#zips[@]} = 1 ] && [ -f "${zips[0]}" ] || fail "cpack made no drayvane31-<version>-win64.zip"
zip=${zips[0]}
top=$(basename "$zip" .zip)
{
  for f in drayvane31.exe README.txt LICENSE.txt licenses/SDL2.txt licenses/libpng.txt \
    licenses/zlib.txt; do
    echo "$top/$f"
  done
  for f in "$art"/*.png; do echo "$top/IronholdArt/$(basename "$f")"; done
} | sort >"$work/expected.list"
[ "$(grep -c '/IronholdArt/' "$work/expected.list")" = 13 ] ||
  fail "the build's art folder holds no thirteen pictures"
unzip -Z1 "$zip" | grep -v '/$' | sort >"$work/listing.list"
diff "$work/expected.list" "$work/listing.list" >"$work/listing_diff.txt" ||
  fail "the zip holds other files than the program, the pictures and the texts"
echo "zip: $(basename "$zip") holds $(wc -l <"$work/listing.list") files, as planned"

# --- unzipped where a player might put it --------------------------------------

# The prefix is made on the screen the game will use: Wine's desktop
# process, started with it, keeps the display it was started on.
start_xvfb
start_openbox
"$wine_run" cmd /c exit >"$work/prefix.log" 2>&1 </dev/null || fail "no Wine prefix"
parent="$WINEPREFIX/drive_c/users/Public/Spiele von Zoë"
mkdir -p "$parent"
unzip -q "$zip" -d "$parent" || fail "cannot unzip"
mv "$parent/$top" "$parent/Drayvane 31"
folder="$parent/Drayvane 31"
slot="$folder/IronholdArt/saved1.sdx"
cmp -s "$here/../../LICENSE" "$folder/LICENSE.txt" || fail "LICENSE.txt is not the project's licence"

export SDL_VIDEODRIVER=windows # the Windows program's own driver, over Wine's X11 display
xdotool mousemove --sync 1000 300
"$wine_run" "$folder/drayvane31.exe" >"$work/game_out.txt" 2>"$work/game_err.txt" </dev/null &
game_pid=$!
probe_pid=$game_pid # the shared clean-up ends it if the test stops early
game_running() { kill -0 "$game_pid" 2>/dev/null || fail "${1:+$1: }the game ended early"; }

# expect_screen STEP GOLDEN: the whole screen comes to equal the golden frame.
game_gone() { [ -n "$probe_pid" ] && process_gone "$probe_pid"; }
shows_or_gone() { screen_shows "$1" || game_gone; }
expect_screen() {
  wait_until 60 shows_or_gone "$golden/$2.png"
  game_running "$1"
  screen_shows "$golden/$2.png" ||
    fail "$1: the screen differs from the golden $2 in $(differing_pixels "$golden/$2.png" "$work/shot.png") pixels"
  game_running
  echo "$1: the screen equals the golden $2"
}

# 1. The first prompt; Alt+F4; then 12 columns and 10 rows.
expect_screen "first prompt" setup_columns_tens
wid=$(find_window 'Drayvane 31' 30)
[ -n "$wid" ] || fail "no window named Drayvane 31"
xdotool windowactivate --sync "$wid" 2>/dev/null
wait_for_focus "$wid" 30 || fail "the game's window never had the focus"
# Alt+F4 asks the window to close, which never ends the game: it still
# takes the grid size and presents the design screen.
xdotool key alt+F4
xdotool key --delay 100 1 2 1 0
expect_screen "Alt+F4, then the grid size" design_screen_12x10

# 2. Alt+Enter: a window with a frame, which on a screen of the frame's own
# size looks the same (Wine asks the window manager for the title and
# border), then the full screen again.
decorations() { xprop -id "$wid" _MOTIF_WM_HINTS 2>/dev/null | awk -F', ' '{ print $3 }'; }
framed() { [ -n "$(decorations)" ] && [ "$(decorations)" != 0x0 ]; }
unframed() { [ "$(decorations)" = 0x0 ]; }
unframed || fail "the full screen asks for a title and border ($(decorations))"
xdotool key alt+Return
wait_until 30 framed || fail "Alt+Enter: no window with a frame"
xdotool key alt+Return
wait_until 30 unframed || fail "Alt+Enter again: not the full screen"
expect_screen "Alt+Enter to a window and back" design_screen_12x10

# 3. Alt+Tab (the window manager's keys) away to another program's window;
# the game leaves the full screen minimised, and comes back as a player
# brings it back from the task bar (openbox's Alt+Tab skips minimised
# windows).
xmessage -name other -title 'Another program' 'Another program' >/dev/null 2>&1 &
other_pid=$!
other=$(find_window 'Another program' 30)
[ -n "$other" ] || fail "the other program's window did not appear"
xdotool windowactivate --sync "$wid" 2>/dev/null
wait_for_focus "$wid" 30 || fail "the game's window did not take the focus from the other program"
xdotool key alt+Tab
wait_for_focus "$other" 30 || fail "Alt+Tab did not take the focus to the other program"
# Asked again until it has the focus: the game may minimise itself after a
# first request.
brought_back() { xdotool windowactivate "$wid" 2>/dev/null; window_focused "$wid"; }
wait_until 30 brought_back ||
  fail "the game did not take the focus back (it is on $(xdotool getwindowfocus getwindowname); $(xprop -id "$wid" WM_STATE _NET_WM_STATE | tr '\n\t' '  '))"
kill "$other_pid" 2>/dev/null
expect_screen "Alt+Tab away and back" design_screen_12x10

# 4. Q saves slot 1 beside the program: 600,003 little-endian integers,
# zeros but for the trailer (shownShip 0, 12 columns, 10 rows).
xdotool key q
whole_slot() { [ "$(stat -c %s "$slot" 2>/dev/null)" = 2400012 ]; }
wait_until 30 whole_slot || fail "no whole slot file beside the program after Q"
slot_int() { od -An -td4 --endian=little -j "$1" -N 4 "$slot" | tr -d ' '; }
for pair in 2400004:12 2400008:10; do
  [ "$(slot_int "${pair%%:*}")" = "${pair##*:}" ] ||
    fail "slot file: the integer at ${pair%%:*} is $(slot_int "${pair%%:*}"), not ${pair##*:}"
done
others=$(od -An -v -td4 -w4 --endian=little "$slot" | awk '$1 != 0 && NR != 600002 && NR != 600003' | wc -l)
[ "$others" = 0 ] || fail "slot file: $others integers besides the grid size are not zero"
ls "$folder/IronholdArt" | grep -q '\.tmp$' && fail "a temporary file stayed beside the slot"
echo "saved: slot 1 beside the program, in $folder"

# 5. Escape ends the game with status 0 and no crash report.
end_by_escape "$game_pid" "$work/game_err.txt"
echo "PASS"
