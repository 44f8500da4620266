#!/usr/bin/env bash
# The test slots' displays: slots that ask at the same moment each get an Xvfb of their own, a slot asking again
# keeps its own, and a slot whose recorded Xvfb has gone, its number since taken by another slot's, gets a new one.
set -euo pipefail
script=$1
work=$(mktemp -d)
stop() {
  local f n pid
  for f in "$work"/*/xvfb.display; do
    [ -f "$f" ] && read -r n pid <"$f" && [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

for slot in 0 1 2 3; do
  "$script" "$work/$slot" >"$work/$slot.number" &
done
wait
numbers=$(cat "$work"/*.number)
[ "$(sort -u <<<"$numbers" | wc -l)" -eq 4 ] || fail "four slots share displays: $(tr '\n' ' ' <<<"$numbers")"
[ "$("$script" "$work/0")" = "$(cat "$work/0.number")" ] || fail "slot 0 asked again got another display"

# Slot 0's Xvfb gone and its number now another slot's: the number alone must not send slot 0 there.
read -r n0 pid0 <"$work/0/xvfb.display"
kill "$pid0"
read -r n1 pid1 <"$work/1/xvfb.display"
echo "$n1 $pid0" >"$work/0/xvfb.display"
again=$("$script" "$work/0")
[ "$again" != "$n1" ] || fail "slot 0 was sent to slot 1's display $n1"
xdpyinfo -display ":$again" >/dev/null 2>&1 || fail "slot 0's new display $again does not answer"
echo "four slots on displays $(tr '\n' ' ' <<<"$numbers"); slot 0 again on :$again"

# A number whose server was killed (its lock and socket left behind) is free again: skipping such numbers, every
# killed run would use some up for good. The highest free number, which slots starting meanwhile reach last.
for stale in $(seq 190 -1 90); do
  [ -e "/tmp/.X$stale-lock" ] || [ -e "/tmp/.X11-unix/X$stale" ] || break
done
dead=$(sh -c 'echo $$')  # a process that has ended
printf '%10d\n' "$dead" >"/tmp/.X$stale-lock"
mkdir -p /tmp/.X11-unix && touch "/tmp/.X11-unix/X$stale"
got=$(HALVEX_XVFB_NUMBERS="$stale $stale" "$script" "$work/stale") || fail "the stale number $stale was not taken"
[ "$got" = "$stale" ] || fail "asked for $stale, got $got"
xdpyinfo -display ":$got" >/dev/null 2>&1 || fail "the display on the stale number $stale does not answer"
echo "the stale number $stale was taken again"
