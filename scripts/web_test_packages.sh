#!/usr/bin/env bash
# Installs the browser tests' npm packages (tests/web/package-lock.json) into
# build/web-test-node/, npm's cache beside them, so that the tests themselves
# need no network and write nothing into the source tree.
# Usage: scripts/web_test_packages.sh [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
into=${1:-$root/build/web-test-node}
mkdir -p "$into"
lock=$root/tests/web/package-lock.json
# Installed already from this very lock file: nothing to do.
if [ -f "$into/node_modules/.package-lock.json" ] && cmp -s "$lock" "$into/package-lock.json"; then
  exit 0
fi
cp "$root/tests/web/package.json" "$lock" "$into/"
# puppeteer-core never fetches a browser: the system's Chromium is used.
(cd "$into" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error \
  --cache "$into/npm-cache")
echo "The browser tests' packages are in $into"
