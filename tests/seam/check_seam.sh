#!/usr/bin/env bash
# The game and the platform services never see SDL: only the SDL backend may.
set -u
src="$1/src"
for folder in "$src" "$src/game" "$src/platform/backends/sdl"; do
  [ -d "$folder" ] || { echo "no folder $folder to check"; exit 1; }
done
# grep answers 1 for no match, 2 for a file it could not read.
search() { # what, then grep's arguments
  local what=$1 status=0
  shift
  found=$(grep "$@") || status=$?
  [ "$status" -le 1 ] || { echo "$what: grep could not read the sources (status $status)"; exit 1; }
}
search "SDL includes" -rlE '#[[:space:]]*include[[:space:]]*[<"]SDL' "$src"
bad=$(printf '%s\n' "$found" | grep -v "^$src/platform/backends/sdl/")
if [ -n "$bad" ]; then
  echo "SDL included outside the SDL backend:"; echo "$bad"; exit 1
fi
[ -n "$found" ] || { echo "no SDL include found at all, not even in the SDL backend"; exit 1; }
search "conditional compilation" -rnE '#[[:space:]]*if(def|ndef)?\b' "$src/game"
if [ -n "$found" ]; then
  echo "Conditional compilation in game code:"; echo "$found"; exit 1
fi
echo "seam intact"
