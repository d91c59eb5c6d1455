#!/usr/bin/env bash
# Runs browser tests (the files given, else browser.test.mjs, then
# touch.test.mjs) against a built site, one after the other within one deadline, with the npm
# packages that scripts/web_test_packages.sh installed. What a run leaves (the
# browser's profile, the pictures of a failure) goes into SCRATCH, emptied
# first and removed after a pass. The run has its own deadline, below ctest's,
# so that the browser is closed and this clean-up runs.
# Usage: run_browser_tests.sh SITE REPLAY GOLDEN_DIR PACKAGES SCRATCH [DEADLINE_S [TEST.mjs...]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$1 replay=$2 golden=$3 packages=$4 scratch=$5 deadline=${6:-540}
shift $(($# < 6 ? $# : 6))
tests=("$@")
if [ ${#tests[@]} -eq 0 ]; then
  tests=(browser.test.mjs touch.test.mjs)
fi
if [ ! -f "$packages/node_modules/.package-lock.json" ]; then
  echo "No npm packages for the browser tests in $packages: run scripts/deps.sh test" >&2
  echo "(or scripts/web_test_packages.sh) once, with the network." >&2
  exit 1
fi
rm -rf "$scratch"
mkdir -p "$scratch"
export DRAYVANE_SITE=$site DRAYVANE_REPLAY=$replay DRAYVANE_GOLDEN=$golden
export DRAYVANE_TEST_PACKAGES=$packages DRAYVANE_SCRATCH=$scratch
status=0
# Term first: puppeteer then closes the browser; a kill ten seconds later.
# Both files in one shell under the deadline: the term reaches the whole group.
timeout --kill-after=10 "$deadline" bash -c \
  'status=0; for file; do node --test-reporter=tap "$file" || status=$?; done; exit $status' \
  run "${tests[@]/#/$here/}" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "The browser tests did not finish within their deadline of $deadline s" >&2
fi
if [ "$status" -eq 0 ]; then
  rm -rf "$scratch"
else
  rm -rf "$scratch"/chromium-profile-*
  echo "What the failed run left: $scratch" >&2
fi
exit "$status"
