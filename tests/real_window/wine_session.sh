# What the Wine window tests add to xvfb_session.sh, sourced after it: Wine's
# crash report, which may come with status 0, read as a failure; and the game
# ended by Escape.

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
