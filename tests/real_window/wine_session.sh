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

# own_wine_prefix RUNNER: a Wine prefix of the test's own in its scratch
# folder, made on the test's screen (after start_xvfb). Wine's desktop
# process keeps the display it was started on, so a shared prefix whose
# desktop began with no screen (the Wine server kept for the unit tests)
# would open the game no window. Its server goes before its folder does.
own_wine_prefix() {
  export WINEPREFIX=$work/prefix
  trap 'stop_wine_prefix; cleanup' EXIT
  "$1" cmd /c exit >"$work/prefix.log" 2>&1 </dev/null || fail "no Wine prefix"
}
stop_wine_prefix() { # the socket is under the TMPDIR that scripts/wine.sh gives it
  [ -d "$WINEPREFIX" ] && TMPDIR=$WINEPREFIX.tmp wineserver -k 2>/dev/null
  TMPDIR=$WINEPREFIX.tmp wineserver -w 2>/dev/null
}
