#!/usr/bin/env bash
# A program run through wine-run that starts its prefix's Wine session gives its output back when it ends, though
# the session lives on for another program: the session's server and services must not hold the first one's
# output open (CTest waits for a test's output to close, so that test would run until the session ended).
set -euo pipefail
wine_run=$1
export HALVEX_CACHE_DIR=${HALVEX_CACHE_DIR:-$HOME/.cache/halvex}/session-test
export WINEPREFIX=$HALVEX_CACHE_DIR/wineprefix
work=$(mktemp -d)
keeper=
stop() {
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

"$wine_run" cmd /c exit >/dev/null 2>&1  # makes the prefix the first time
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# The first program starts the session; the keeper joins it at once and keeps it for a minute.
( "$wine_run" cmd /c echo first 2>&1 | cat >"$work/first.out"; touch "$work/first.closed" ) &
for _ in $(seq 1 600); do [ -s "$work/first.out" ] && break; sleep 0.1; done
[ -s "$work/first.out" ] || fail "the first program printed nothing"
"$wine_run" cmd /c "ping -n 60 127.0.0.1 >NUL" >/dev/null 2>&1 &
keeper=$!
for _ in $(seq 1 600); do [ -e "$work/first.closed" ] && break; sleep 0.1; done
[ -e "$work/first.closed" ] || fail "the first program's output stayed open for a minute after it printed"
kill -0 "$keeper" 2>/dev/null || fail "the keeper ended before the first program's output closed"
echo "the first program's output closed while the session lived on"
