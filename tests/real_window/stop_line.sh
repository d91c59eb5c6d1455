# How the game stops when it cannot go on (no display, or the display gone),
# sourced: status 1 and exactly its one line on the error stream. A crash
# after the line (an abort's 134, a segmentation fault's 139) is no such stop.

# status_named STATUS: the status, and the signal behind it if any.
status_named() {
  if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then
    echo "$1 (killed by SIG$(kill -l $(($1 - 128)) 2>/dev/null || echo "nal $(($1 - 128))"))"
  else
    echo "$1"
  fi
}

# expect_stop WHAT STATUS ERROR_FILE LINE: LINE is an extended regular
# expression for the whole of the one line.
expect_stop() {
  local what=$1 status=$2 errors=$3 line=$4
  [ "$status" = 1 ] ||
    fail "$what: the game ended with status $(status_named "$status"), not 1;" \
      "its error stream: $(head -c 600 "$errors")"
  [ "$(wc -l <"$errors")" = 1 ] && grep -Eqx "$line" "$errors" ||
    fail "$what: the error stream is not the one line \"$line\" but: $(head -c 600 "$errors")"
}
