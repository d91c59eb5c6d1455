#!/usr/bin/env bash
# A whole game with game controllers alone on a handheld's 1280x800 screen:
# virtual pads attached inside the game probe and fed from this script. The
# grid size on the key caps (the screen then equal to the headless golden of
# the caps), an item from each palette placed with the d-pad and A (the
# system pointer moving with the pad), a save on the Q cap, a battle to its
# end, a load on the 1 cap, the stick, a second pad, a pad pulled out in the
# middle of a carry and plugged in again, and Escape held on the caps.
# With WINE_RUNNER, GAME is the Windows program, run under Wine.
# Usage: pad_game_test.sh GAME GOLDEN_DIR [WINE_RUNNER]
source "$(dirname "$0")/xvfb_session.sh"
game=$1
golden=$2
runner=${3:-}
need xdotool import compare convert
start_xvfb 1280x800
if [ -n "$runner" ]; then
  source "$(dirname "$0")/wine_session.sh"
  own_wine_prefix "$runner"
  export SDL_VIDEODRIVER=windows # the Windows program's own driver, over Wine's X11 display
fi

# The game, in a folder of its own, reads its pads' commands from a pipe
# that this script keeps open.
folder="$work/game"
mkdir -p "$folder/IronholdArt"
cp "$game" "$folder/"
cp "$(dirname "$game")"/IronholdArt/*.png "$folder/IronholdArt/"
mkfifo "$work/pads"
exec 8<>"$work/pads"
pad() { echo "$*" >&8; } # one command (see virtual_pad.h)

game_input="$work/pads"
start_game ${runner:+"$runner"} "$folder/$(basename "$game")" "$work/frame.png" pad
game_pid=$probe_pid
xdotool windowfocus --sync "$wid" || fail "cannot focus the game's window"
wait_for_focus "$wid" 30 || fail "the game's window never had the focus"

# --- the pads --------------------------------------------------------------

# Where the pointer is in frame pixels: the game centres it at the start.
px=512
py=384
press() { pad button "$1" "$2" 1; pad button "$1" "$2" 0; } # pad button
screen_x() { # where the system pointer is across the screen
  local at
  at=$(pointer_at)
  at=${at%% *}
  echo "${at#x:}"
}

# step_into PAD LEFT TOP RIGHT BOTTOM: d-pad steps onto a point strictly
# inside the box, as the game tests its places; the game takes the move.
step_into() {
  local p=$1 n dx="" dy="" i
  for n in $(seq 0 45) $(seq -1 -1 -45); do
    [ -z "$dx" ] && [ $((px + 25 * n)) -gt "$2" ] && [ $((px + 25 * n)) -lt "$4" ] &&
      [ $((px + 25 * n)) -ge 0 ] && [ $((px + 25 * n)) -lt 1024 ] && dx=$n
    [ -z "$dy" ] && [ $((py + 25 * n)) -gt "$3" ] && [ $((py + 25 * n)) -lt "$5" ] &&
      [ $((py + 25 * n)) -ge 0 ] && [ $((py + 25 * n)) -lt 768 ] && dy=$n
  done
  [ -n "$dx" ] && [ -n "$dy" ] || fail "no d-pad steps from $px,$py into $2,$3,$4,$5"
  [ "$dx" = 0 ] && [ "$dy" = 0 ] && return 0
  mark_game
  for i in $(seq 1 "${dx#-}"); do press "$p" "$([ "$dx" -gt 0 ] && echo right || echo left)"; done
  for i in $(seq 1 "${dy#-}"); do press "$p" "$([ "$dy" -gt 0 ] && echo down || echo up)"; done
  px=$((px + 25 * dx))
  py=$((py + 25 * dy))
  game_says "took pointer $px $py"
}
cell() { echo "$((5 + 25 * $1)) $((5 + 25 * $2)) $((31 + 25 * $1)) $((31 + 25 * $2))"; }
structure_picture() { echo "$((25 * ($1 % 10))) $((25 * ($1 / 10))) $((25 * ($1 % 10) + 25)) $((25 * ($1 / 10) + 25))"; }
equip_picture() { echo "$((20 * ($1 % 10))) $((20 * ($1 / 10))) $((20 * ($1 % 10) + 20)) $((20 * ($1 / 10) + 20))"; }
equip_button="3 736 53 766"
structure_button="57 736 107 766"
battle_button="273 736 323 766"

# a_click PAD: A as the mouse's button, held until the game waits for its release.
a_click() {
  mark_game
  pad button "$1" a 1
  game_says 'took buttondown 1'
  game_says 'waits for input'
  mark_game
  pad button "$1" a 0
  game_says 'took buttonup 1'
  game_frames 2
}
# cap PAD CODE DPAD...: the highlight moved over the caps, then A presses the key of CODE.
cap() {
  local p=$1 code=$2
  shift 2
  for toward; do press "$p" "$toward"; done
  mark_game
  pad button "$p" a 1
  game_says "took keydown $code"
  pad button "$p" a 0
  game_says "took keyup $code"
  game_frames 2
}
# A pixel of the screen, as RRGGBB.
pixel() { import -window root "$work/px.png" 2>/dev/null && convert "$work/px.png" -format "%[hex:p{$1,$2}]" info:; }
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
# start PAD shown|hidden: Start shows or hides the caps; the face of the 7
# cap (at 6,295 on this screen) is there or black.
start() {
  press "$1" start
  if [ "$2" = shown ]; then
    wait_until 30 pixel_is 8 297 282828 || fail "the caps did not show"
  else
    wait_until 30 pixel_is 8 297 000000 || fail "the caps did not go"
  fi
}

mark_game
pad attach 1
game_says 'pad 1 taken'
pad attach 2
game_says 'pad 2 taken'

# 1. The grid size on the caps: the highlight starts on 7.
start 1 shown
cap 1 49 down down # 1
cap 1 50 right     # 2
cap 1 49 left      # 1
cap 1 48 down      # 0
wait_until 30 screen_shows "$golden/pad_caps_1280x800.png" ||
  fail "the caps and the design screen differ from the golden in $(differing_pixels "$golden/pad_caps_1280x800.png" "$work/shot.png") pixels"
echo "caps.png: equals the golden pad_caps_1280x800"
start 1 hidden

# 2. A gun from the structure palette; the system pointer moves with the pad
# on the fitted frame (1066 pixels wide here: 25 frame pixels are 26 or 27).
before=$(screen_x)
step_into 1 $structure_button
after=$(screen_x)
moved=$((after - before - (px - 512) * 1066 / 1024))
[ "${moved#-}" -le 2 ] || fail "the system pointer went from x $before to $after for the frame's $px"
a_click 1
step_into 1 $(structure_picture 96)
a_click 1
step_into 2 $(cell 1 1) # the second pad carries on
a_click 2

# 3. An item of the other palette, carried; the pad is pulled out while A
# holds it over the cell: the game sees the button go up and places it.
step_into 1 $equip_button
a_click 1
step_into 1 $(equip_picture 13)
a_click 1
step_into 1 $(cell 1 1)
mark_game
pad button 1 a 1
game_says 'took buttondown 1'
game_says 'waits for input'
mark_game
pad detach 1
game_says 'took buttonup 1'
game_says 'pad 1 let go'
game_frames 2
mark_game
pad attach 1
game_says 'pad 1 taken'

# 4. Save on the Q cap: 0 to Q.
start 1 shown
cap 1 81 up up up right right
[ "$(stat -c %s "$folder/IronholdArt/saved1.sdx" 2>/dev/null)" = 2400012 ] ||
  fail "no slot file after the Q cap"
start 1 hidden

# 5. The battle: one gun against an empty enemy, won.
step_into 1 $battle_button
a_click 1
game_mark=0 # the message state is reported once, perhaps while the click ends
game_says 'message state 2' 120

# 6. The stick moves the pointer right, and the system pointer with it.
before=$(screen_x)
mark_game
pad axis 1 x 30000
game_says 'took pointer .*'
game_frames 10
pad axis 1 x 0
game_frames 2
after=$(screen_x)
[ "$after" -gt $((before + 20)) ] || fail "the stick moved the system pointer from x $before to $after"

# 7. Load on the 1 cap (Q to 1), then Escape held on the caps (1 to Esc):
# a short press does nothing, half a second ends the game.
start 1 shown
cap 1 49 left down down left left
for toward in right right right up right; do press 1 "$toward"; done
mark_game
pad button 1 a 1
game_frames 5
pad button 1 a 0
game_frames 30
game_running() { kill -0 "$game_pid" 2>/dev/null; }
game_running || fail "a short press on the Escape cap ended the game"
pad button 1 a 1
wait_for_exit "$game_pid" 30 || fail "Escape held did not end the game"
status=0
wait "$game_pid" || status=$?
probe_pid=""
[ -n "$runner" ] && expect_no_crash "$work/game_err.txt"
[ "$status" = 0 ] || fail "the game ended with status $status"
echo "PASS"
