#!/usr/bin/env bash
# A program run through wine-run that starts its prefix's Wine session gives its output back when it ends, though
# the session lives on for another program: the session's server and services must not hold the first one's
# output open (CTest waits for a test's output to close, so that test would run until the session ended).
set -euo pipefail
wine_run=$1
cache=${HALVEX_CACHE_DIR:-$HOME/.cache/halvex}/session-test
mkdir -p "$cache"
# Runs of this test from two checkouts at once would end each other's sessions: they take turns. flock -o keeps
# the lock out of the Wine processes that outlive the test.
if [ -z "${SESSION_TEST_TURN:-}" ]; then
  SESSION_TEST_TURN=1 exec flock -o "$cache/test.lock" bash "$0" "$@"
fi
export HALVEX_CACHE_DIR=$cache
export WINEPREFIX=$HALVEX_CACHE_DIR/wineprefix
work=$(mktemp -d)
keeper=
started=$SECONDS
stop() {
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
fail() {
  echo "FAILED: $* ($((SECONDS - started)) s into the test)" >&2
  echo "the first program's output: $(cat "$work/first.out" 2>/dev/null || true)" >&2
  echo "Wine and display processes:" >&2
  ps -eo pid,ppid,etimes,stat,args | grep -E '[w]ine|[.]exe|[X]vfb|[x]vfb-wm-state' | sed 's/^/  /' >&2 || true
  exit 1
}

"$wine_run" cmd /c exit >/dev/null 2>&1  # makes the prefix the first time
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# The first program starts the session; the keeper joins it as soon as it has printed and keeps it for the rest of
# the test. Starting a session takes seconds, and a minute or more on a machine loaded by the other tests: the
# waits are long, and end as soon as the programs get there.
within() {  # within SECONDS CONDITION...: waits until the condition holds, false if it never did
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.1; done
}
printed_or_ended() { [ -s "$work/first.out" ] || [ -e "$work/first.status" ]; }
(
  ( "$wine_run" cmd /c echo first 2>&1; echo "$?" >"$work/first.status" ) | cat >"$work/first.out"
  touch "$work/first.closed"
) &
within 240 printed_or_ended || fail "the first program neither printed nor ended"
within 1 test -s "$work/first.out" ||
  fail "the first program printed nothing, and ended with $(cat "$work/first.status")"
"$wine_run" cmd /c "ping -n 600 127.0.0.1 >NUL" >/dev/null 2>&1 &
keeper=$!
within 120 test -e "$work/first.status" || fail "the first program did not end after it printed"
# Nothing but the session could hold its output now, and the keeper holds the session.
within 30 test -e "$work/first.closed" || fail "the first program's output stayed open after it ended"
kill -0 "$keeper" 2>/dev/null || fail "the keeper ended before the first program's output closed"
echo "the first program's output closed while the session lived on"
