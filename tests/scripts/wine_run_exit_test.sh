#!/usr/bin/env bash
# wine-run hands on the exit code and the arguments of a build's program: when the program's Unix side is slow to
# leave (Wine's server then kills it), when its arguments hold spaces and quotes; a code other than 0 is also told
# on the error output; and a program whose run is killed (a test's time limit) ends with it.
set -euo pipefail
wine_run=$1 probe=$2
work=$(mktemp -d)
waiting=
token="wait-$$-$RANDOM"  # names this run's waiting program among others on the machine
stop() {
  [ -n "$waiting" ] && kill -9 "$waiting" 2>/dev/null || true
  pkill -9 -f "exit_probe.exe wait $token" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

status=0
"$wine_run" "$probe" 3 "two words" 'a "quoted" word' 'back\slash' >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 3 ] || fail "the program ended with 3, wine-run with $status: $(cat "$work/out" "$work/err")"
expected=$'[two words]\n[a "quoted" word]\n[back\\slash]'
[ "$(tr -d '\r' <"$work/out")" = "$expected" ] || fail "the arguments came as: $(cat "$work/out")"
# A program that ends badly says so even when it wrote nothing itself.
grep -q "exit_probe.exe.* ended with exit code 3 " "$work/err" || fail "no word of the exit code: $(cat "$work/err")"

cc -shared -fPIC -o "$work/slow_exit.so" "$(dirname "$0")/slow_exit.c"
status=0
LD_PRELOAD="$work/slow_exit.so" "$wine_run" "$probe" 5 >"$work/out" 2>&1 || status=$?
[ "$status" = 5 ] || fail "a program slow to leave ended with 5, wine-run with $status: $(cat "$work/out")"

"$wine_run" "$probe" wait "$token" >"$work/wait.out" 2>&1 &
waiting=$!
for _ in $(seq 1 600); do grep -q waiting "$work/wait.out" && break; sleep 0.1; done
grep -q waiting "$work/wait.out" || fail "the waiting program did not start: $(cat "$work/wait.out")"
kill -9 "$waiting"
wait "$waiting" 2>/dev/null || true
waiting=
for _ in $(seq 1 100); do pgrep -f "exit_probe.exe wait $token" >/dev/null || break; sleep 0.1; done
! pgrep -f "exit_probe.exe wait $token" >/dev/null || fail "the program outlived its killed run by 10 s"
echo "exit codes and arguments handed on; a killed run ends its program"
