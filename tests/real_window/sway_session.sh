# The Wayland tests' shared set-up, sourced: a private headless sway (with
# XWayland) run by an ordinary user, as sway will not run as root, with a
# scratch folder and runtime folder of that user's; all gone when the test
# ends, however it ends.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/deadline.sh"
source "$(dirname "${BASH_SOURCE[0]}")/stop_line.sh"

work=$(mktemp -d -t drayvane-wayland.XXXXXX)
user=""
sway_pid=""
helper_pids=() # programs started in the background, by their own pids
runtime="$work/run"

# A leak report at exit from the libraries SDL loads is not ours.
export LSAN_OPTIONS=detect_leaks=0
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The user's own processes and files: the compositor, XWayland and the
# game all run as that user, so they are all found by it.
cleanup() {
  stop_deadline
  local removed=true
  if [ -n "$user" ]; then
    end_user "$user" || removed=false
  else
    # Run as the caller: the compositor and the helpers, each by its own pid.
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
    [ ${#helper_pids[@]} -gt 0 ] && kill "${helper_pids[@]}" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$work"
  $removed || { echo "FAIL: the test user $user could not be removed"; exit 1; }
}
trap cleanup EXIT
# Stopped by the deadline or by hand: the clean-up still runs.
trap 'exit 1' INT TERM HUP

# end_user USER: the test user's processes ended, its X locks and sockets
# removed (a killed compositor leaves XWayland's), then the user and its
# group; fails when the user stays.
end_user() {
  local pids
  pids=$(pgrep -u "$1")
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  for _ in $(seq 100); do
    pgrep -u "$1" >/dev/null || break
    sleep 0.02
  done
  find /tmp -maxdepth 2 -user "$1" \( -name '.X*-lock' -o -path '/tmp/.X11-unix/X*' \) \
    -delete 2>/dev/null
  userdel "$1" 2>/dev/null
  getent group "$1" >/dev/null && groupdel "$1" 2>/dev/null
  ! getent passwd "$1" >/dev/null && ! getent group "$1" >/dev/null
}

# remove_stale_users: test users (and groups) whose test has gone without
# its clean-up (killed outright), named after that test's pid.
remove_stale_users() {
  local name
  for name in $( (getent passwd; getent group) | cut -d: -f1 | grep -E '^drayvane-wl-[0-9]+$' | sort -u); do
    kill -0 "${name#drayvane-wl-}" 2>/dev/null && continue # that test still runs
    pgrep -u "$name" >/dev/null 2>&1 && continue
    end_user "$name" && echo "removed the stale test user $name" ||
      fail "cannot remove the stale test user $name"
  done
}

start_deadline 540 "$work"

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.txt "$work"/game/*.txt; do
    [ -f "$f" ] && { echo "--- $(basename "$f")"; tail -n 40 "$f"; }
  done
  exit 1
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh test installs it)"
  done
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false if it
# has not within SECONDS.
mkfifo "$work/.pause"
exec 9<>"$work/.pause"
wait_until() {
  local deadline=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000))
  shift
  until "$@"; do
    [ "${EPOCHREALTIME//[.,]/}" -lt "$deadline" ] || return 1
    read -r -t 0.02 -u 9 _ || true # a pause without a program of its own
  done
}

# as_user COMMAND...: COMMAND as the session's user, in its environment.
as_user() {
  local env=(XDG_RUNTIME_DIR="$runtime" HOME="$work" PATH="$PATH" LANG=C.UTF-8
    LSAN_OPTIONS="$LSAN_OPTIONS" ASAN_OPTIONS="$ASAN_OPTIONS")
  [ -n "${SWAYSOCK:-}" ] && env+=(SWAYSOCK="$SWAYSOCK")
  [ -n "${WAYLAND_DISPLAY:-}" ] && env+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  if [ -n "$user" ]; then
    ${exec_it:+exec} setpriv --reuid "$user" --regid "$user" --clear-groups -- env -i "${env[@]}" "$@"
  else
    ${exec_it:+exec} env -i "${env[@]}" "$@"
  fi
}

# as_user_in_background COMMAND...: started as the user and left running; its
# own pid (not a shell's around it) is kept for the clean-up.
as_user_in_background() {
  exec_it=1 as_user "$@" &
  helper_pids+=($!)
}

# give_user FILE...: a copy in the scratch folder that the user may run, made
# by this shell, for the user may not read where the build is (root's home).
give_user() {
  local file
  mkdir -p "$work/game"
  for file; do
    cp -r "$file" "$work/game/" || fail "cannot copy $file"
  done
  [ -z "$user" ] || chown -R "$user:$user" "$work/game" || fail "cannot give $work/game to $user"
}

# start_sway WIDTHxHEIGHT: the compositor with one output of that size,
# ready once it answers on its socket.
start_sway() {
  need sway swaymsg grim wtype Xwayland setpriv
  if [ "$(id -u)" -eq 0 ]; then
    remove_stale_users
    user="drayvane-wl-$$"
    useradd --system --user-group --no-create-home --home-dir "$work" \
      --shell /usr/sbin/nologin "$user" || fail "cannot make the user $user"
    chown "$user:$user" "$work"
    # X's own folder, as an X server run by root leaves it.
    mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
  fi
  as_user mkdir -m 0700 "$runtime"
  as_user sh -c "cat >'$work/sway.conf'" <<EOF
output HEADLESS-1 resolution $1 position 0 0
xwayland enable
EOF
  setsid env -i XDG_RUNTIME_DIR="$runtime" HOME="$work" PATH="$PATH" LANG=C.UTF-8 \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    ${user:+setpriv --reuid "$user" --regid "$user" --clear-groups --} \
    sway --config "$work/sway.conf" >"$work/sway.txt" 2>&1 &
  # setsid, env and setpriv each become the next program: this is sway's
  # pid, known before it answers, so a slow start is ended too.
  sway_pid=$!
  wait_until 20 sway_socket_found || fail "sway did not start"
  export SWAYSOCK
  SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock)
  # sway-ipc.UID.PID.sock
  local answering=${SWAYSOCK%.sock}
  [ "${answering##*.}" = "$sway_pid" ] ||
    fail "the compositor answering is not the one started ($SWAYSOCK, pid $sway_pid)"
  export WAYLAND_DISPLAY
  WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-* | grep -v lock | head -n 1)
  wait_until 20 as_user swaymsg -t get_outputs >/dev/null 2>&1 || fail "sway does not answer"
}

sway_socket_found() {
  ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && ls "$runtime"/wayland-? >/dev/null 2>&1
}

# start_game PROGRAM [VARIABLE=VALUE...] -- ARGS...: the program (with its
# art folder) copied where the user can run it and started by the
# compositor as a desktop starts it, with those variables; its pid lands in
# game/pid.txt, its exit status in game/status.txt, its output in
# game/out.txt and game/err.txt.
start_game() {
  local program=$1 name
  name=$(basename "$1")
  shift
  mkdir -p "$work/game"
  rm -f "$work/game/pid.txt" "$work/game/status.txt"
  give_user "$program"
  if [ -d "$(dirname "$program")/IronholdArt" ] && [ ! -d "$work/game/IronholdArt" ]; then
    give_user "$(dirname "$program")/IronholdArt"
  fi
  local variables="" args=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    variables+=" $(printf '%q' "$1")"
    shift
  done
  [ $# -gt 0 ] && shift
  for arg in "$@"; do args+=" $(printf '%q' "$arg")"; done
  {
    echo "#!/bin/sh"
    echo "cd '$work/game'"
    echo "export LSAN_OPTIONS='$LSAN_OPTIONS' ASAN_OPTIONS='$ASAN_OPTIONS'$variables"
    echo "./$name$args >out.txt 2>err.txt &"
    echo 'echo $! >pid.txt'
    echo 'wait $!'
    echo 'echo $? >status.txt'
  } | as_user sh -c "cat >'$work/game/launch.sh'"
  as_user chmod +x "$work/game/launch.sh"
  as_user swaymsg exec "$work/game/launch.sh" >/dev/null || fail "swaymsg exec failed"
  wait_until 10 test -s "$work/game/pid.txt" || fail "the game did not start"
  game_pid=$(cat "$work/game/pid.txt")
}
