# A test script's own deadline, sourced: ctest's timeout kills the whole
# process tree at once, leaving no chance for a clean-up (a test user left
# in /etc/passwd, a scratch folder and an X lock left in /tmp). Past its
# deadline, well before ctest's, the script is stopped with a TERM that its
# trap turns into an ordinary failure, and its programs running then are
# ended so that the clean-up can run.
# start_deadline SECONDS [FOLDER]: the watch starts (FOLDER, the script's
# scratch folder, holds its pipe; /tmp otherwise). DRAYVANE_TEST_DEADLINE,
# when set, overrides SECONDS (ctest sets it below its own timeout).
# stop_deadline: the watch ends; the clean-up calls it first.
deadline_pid=""

# descendants PID SKIP: every process below PID, except SKIP and those below it.
descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    [ "$child" = "$2" ] && continue
    echo "$child"
    descendants "$child" "$2"
  done
}

start_deadline() {
  local seconds=${DRAYVANE_TEST_DEADLINE:-$1} main=$$ pipe
  pipe=$(mktemp -u "${2:-/tmp}/.deadline.XXXXXX")
  mkfifo "$pipe" || return 1
  (
    # A read that nothing answers waits without a program of its own.
    exec 8<>"$pipe"
    rm -f "$pipe"
    read -r -t "$seconds" -u 8 _ && exit 0
    echo "FAIL: the test was still running at its own deadline of $seconds s; stopping it"
    running=$(descendants "$main" "$BASHPID")
    kill -TERM "$main"
    [ -n "$running" ] && kill -TERM $running 2>/dev/null
    exit 0
  ) &
  deadline_pid=$!
}

stop_deadline() {
  [ -n "$deadline_pid" ] && kill "$deadline_pid" 2>/dev/null
  deadline_pid=""
}
