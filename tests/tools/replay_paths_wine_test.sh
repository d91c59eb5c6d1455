#!/usr/bin/env bash
# The Windows drayvane-replay under Wine takes its script, --frames and
# --program-folder as UTF-8 paths with letters that no ANSI code page has
# together, and writes its frames there.
# Usage: replay_paths_wine_test.sh REPLAY.exe WINE_RUNNER
set -u
replay=$1
wine_run=$2
work=$(mktemp -d -t drayvane-replay-wine.XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.txt; do
    [ -f "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }
  done
  exit 1
}

# Latin, Greek and Cyrillic letters in each name.
folder="$work/Spiele von Zoë – Ωμέγα и Жар"
mkdir -p "$folder/Bilder für Zoë/frames" "$folder/Spiel Ζωή/IronholdArt"
cp "$(dirname "$replay")"/IronholdArt/*.png "$folder/Spiel Ζωή/IronholdArt/"
printf '0 move 300 200\n4 tap 1\n8 end\n' >"$folder/Skript Ж.txt"

status=0
LANG=C.UTF-8 timeout 120 "$wine_run" "$replay" "$folder/Skript Ж.txt" \
  --frames "$folder/Bilder für Zoë/frames" --program-folder "$folder/Spiel Ζωή" \
  >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 3 ] || fail "status $status, not 3 (out of input)"
grep -Eq 'Unhandled (exception|page fault)' "$work/err.txt" && fail "the tool crashed under Wine"
written=$(ls "$folder/Bilder für Zoë/frames" | grep -c '^frame-[0-9]*\.png$')
presented=$(sed -n 's/^presents=\r\{0,1\}//p' "$work/out.txt" | tr -d '\r')
[ "$written" -gt 0 ] || fail "no frame in the frames folder"
[ "$written" = "$presented" ] || fail "$written frames written of $presented presented"
file "$folder/Bilder für Zoë/frames/frame-0.png" | grep -q 'PNG image data, 1024 x 768' ||
  fail "frame-0.png is not a 1024x768 PNG"
echo "PASS: $written frames in $folder/Bilder für Zoë/frames"
