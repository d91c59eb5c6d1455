# What the Wine window tests add to xvfb_session.sh, sourced after it: a
# deadline of the script's own, below ctest's limit, so that the clean-up
# runs; Wine's crash report, which may come with status 0, read as a failure;
# and the game ended by Escape.

# script_deadline SECONDS: past it the script fails, naming the limit, and
# its clean-up runs.
deadline_pid=""
script_deadline() {
  local script=$$
  trap "fail 'the test ran past its own limit of $1 s'" USR1
  (
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    sleep "$1" &
    sleeper=$!
    wait "$sleeper" && kill -USR1 "$script"
  ) 9>&- &
  deadline_pid=$!
}
end_deadline() { [ -n "$deadline_pid" ] && kill "$deadline_pid" 2>/dev/null; deadline_pid=""; }
trap 'end_deadline; cleanup' EXIT

# wine_crash FILE: the first line of a crash report Wine wrote there, if any.
wine_crash() { grep -Eh -m 1 'Unhandled (exception|page fault)' "$@" 2>/dev/null; }

expect_no_crash() { # FILE: fails naming the crash Wine reported there
  local report
  report=$(wine_crash "$1")
  [ -z "$report" ] || fail "the game crashed under Wine: $report"
}

# end_by_escape PID ERRORS: Escape ends the game with status 0, and Wine
# reports no crash on its way out.
end_by_escape() {
  xdotool key Escape
  wait_for_exit "$1" 30 || fail "the game did not end on Escape"
  local status=0
  wait "$1" || status=$?
  probe_pid=""
  expect_no_crash "$2"
  [ "$status" = 0 ] || fail "the game ended with status $status"
}
