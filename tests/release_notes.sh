#!/usr/bin/env bash
# The release notes of CHANGELOG.md as the packages get them: only `## VERSION - DATE` headings
# are releases, items continued on indented lines are joined, semicolons, backticks and XML's
# special characters survive in their form, Debian's lines stay within 80 columns with the right
# day of the week, and a version without notes in the changelog stops the configuration.
set -euo pipefail
build=$1 source=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat > "$dir/CHANGELOG.md" <<'MD'
# Changelog

## Unreleased

- not released yet

## 1.1.0 - 2027-02-28

- Keys changed with `--bind`; M mutes; a note long enough to be wrapped on the way into the Debian changelog's lines,
  continued here.
- Bombs & <soldiers> "march"

## 1.0.0 - 2026-12-13

- The whole game.
MD
cat > "$dir/notes.cmake" <<CMAKE
cmake_minimum_required(VERSION 3.25)
set(PROJECT_VERSION \${VERSION})
include($source/cmake/release_notes.cmake)
stonestomp_release_notes($dir/CHANGELOG.md stonestomp "A B <a@b.org>")
file(WRITE $dir/debian "\${STONESTOMP_DEBIAN_CHANGELOG}")
file(WRITE $dir/appstream "\${STONESTOMP_APPSTREAM_RELEASES}")
file(WRITE $dir/date "\${STONESTOMP_RELEASE_DATE}")
CMAKE
cmake -DVERSION=1.0.0 -P "$dir/notes.cmake" || fail "the notes were not read"

cat > "$dir/want-debian" <<'TXT'
stonestomp (1.1.0) unstable; urgency=medium

  * Keys changed with --bind; M mutes; a note long enough to be wrapped on the
    way into the Debian changelog's lines, continued here.
  * Bombs & <soldiers> "march"

 -- A B <a@b.org>  Sun, 28 Feb 2027 00:00:00 +0000

stonestomp (1.0.0) unstable; urgency=medium

  * The whole game.

 -- A B <a@b.org>  Sun, 13 Dec 2026 00:00:00 +0000
TXT
diff "$dir/want-debian" "$dir/debian" || fail "the Debian changelog"
[[ "$(date -u -d 2027-02-28 +%a) $(date -u -d 2026-12-13 +%a)" == "Sun Sun" ]] || fail "the fixture's days"
grep -qF '<release version="1.1.0" date="2027-02-28">' "$dir/appstream" || fail "release 1.1.0"
grep -qF '<li>Bombs &amp; &lt;soldiers&gt; "march"</li>' "$dir/appstream" || fail "XML characters"
grep -qF '<li>Keys changed with --bind; M mutes; a note long enough' "$dir/appstream" || fail "semicolons"
grep -q 'not released' "$dir/appstream" "$dir/debian" && fail "the Unreleased notes were taken"
[[ $(cat "$dir/date") == 2026-12-13 ]] || fail "the date of 1.0.0: $(cat "$dir/date")"

if cmake -DVERSION=2.0.0 -P "$dir/notes.cmake" 2>"$dir/err"; then fail "a version with no notes was taken"; fi
grep -q 'has no heading `## 2.0.0 - YYYY-MM-DD`' "$dir/err" || fail "the missing version was not named: $(cat "$dir/err")"
echo ok
