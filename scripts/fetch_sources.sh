#!/usr/bin/env bash
# Fetches and unpacks Debian's source packages of the libraries that Debian
# ships no build of for another target (Windows, the browser), into
# build/sources/<package>/. Usage: scripts/fetch_sources.sh PACKAGE...
# Already unpacked packages are kept; only the system's own Debian archive
# (its mirror, if it has one) is asked.
set -euo pipefail
cd "$(dirname "$0")/.."
# Where apt keeps its source entries (APT_CONFIG may point elsewhere).
eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
list=${list:-/etc/apt/sources.list}
parts=${parts:-/etc/apt/sources.list.d/}
entries=()
for file in "$list" "$parts"*.list "$parts"*.sources; do
  [ -f "$file" ] && entries+=("$file")
done

# source_entries: a deb-src entry (deb822) for each of the system's own
# `deb` entries of the release's main archive: the suite named after the
# release (bookworm, not bookworm-updates), component main, from whatever
# address the system uses and signed as it is signed there.
source_entries() {
  local release
  release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
  awk -v release="$release" '
    function main_suite(s) { return release != "" ? s == release : s !~ /[-\/]/ }
    function has_main(list,   n, i, c) {
      n = split(list, c, " ")
      for (i = 1; i <= n; i++) if (c[i] == "main") return 1
      return 0
    }
    function emit(uris, suites, signed, trusted,   n, i, s, suite) {
      n = split(suites, s, " ")
      for (i = 1; i <= n; i++) if (main_suite(s[i])) suite = s[i]
      if (suite == "" || uris == "") return
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n", uris, suite
      if (signed != "") printf "Signed-By: %s\n", signed
      if (trusted != "") printf "Trusted: %s\n", trusted
      print ""
    }
    # One-line entries: deb [option=value ...] URI SUITE COMPONENT...
    function one_line(   i, o, opt, signed, trusted) {
      i = 2
      if ($2 ~ /^\[/) {
        for (; i <= NF; i++) {
          o = $i; gsub(/[\[\]]/, "", o)
          if (o ~ /^signed-by=/) signed = substr(o, 11)
          if (o ~ /^trusted=/) trusted = substr(o, 9)
          if ($i ~ /\]$/) { i++; break }
        }
      }
      if (i + 2 > NF) return
      comps = ""
      for (o = i + 2; o <= NF; o++) comps = comps " " $o
      if (has_main(comps)) emit($i, $(i + 1), signed, trusted)
    }
    # deb822 stanzas, field by field; a value may go on over indented lines.
    function stanza_end() {
      if (f["types"] ~ /(^| )deb( |$)/ && tolower(f["enabled"]) != "no" && has_main(f["components"]))
        emit(f["uris"], f["suites"], f["signed-by"], f["trusted"])
      delete f; field = ""
    }
    FNR == 1 { if (deb822) stanza_end(); deb822 = FILENAME ~ /\.sources$/ }
    /^[[:space:]]*#/ { next }
    !deb822 { sub(/#.*/, ""); if ($1 == "deb") one_line(); next }
    /^[[:space:]]*$/ { stanza_end(); next }
    /^[[:space:]]/ { if (field != "") f[field] = f[field] "\n" $0; next }
    {
      field = tolower(substr($0, 1, index($0, ":") - 1))
      value = substr($0, index($0, ":") + 1); sub(/^[[:space:]]+/, "", value); sub(/[[:space:]]+$/, "", value)
      f[field] = value
    }
    END { if (deb822) stanza_end() }
  ' "$@"
}

# apt needs a source entry; one is added only where the system has none.
if ! grep -qsE '^[[:space:]]*(deb-src|Types:.*deb-src)' /dev/null "${entries[@]}"; then
  derived=""
  [ ${#entries[@]} -gt 0 ] && derived=$(source_entries "${entries[@]}")
  if [ -z "$derived" ]; then
    echo "fetch_sources: none of apt's entries in $list or $parts names the release's main" \
      "archive (suite $(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-?}"), component main);" \
      "add a deb-src entry for it and try again" >&2
    exit 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "No deb-src entry for apt. Run this once, then try again:" >&2
    printf '  sudo tee %sdrayvane-src.sources >/dev/null <<END\n%s\nEND\n  sudo apt-get update\n' \
      "$parts" "$derived" >&2
    exit 1
  fi
  printf '%s\n' "$derived" >"${parts}drayvane-src.sources"
  apt-get update -qq -o DPkg::Lock::Timeout=900
fi
dest=build/sources
mkdir -p "$dest"
for package in "$@"; do
  [ -f "$dest/$package/.unpacked" ] && continue
  work=$(mktemp -d "$dest/.fetch-$package.XXXXXX")
  (cd "$work" && apt-get source -qq "$package" >/dev/null)
  tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$tree" ] || { echo "fetch_sources: no source tree for $package" >&2; exit 1; }
  rm -rf "${dest:?}/$package"
  mv "$tree" "$dest/$package"
  rm -rf "$work"
  touch "$dest/$package/.unpacked"
  echo "Unpacked Debian's $package into $dest/$package"
done
