#!/bin/bash
# Checks scripts/run-telvane, which `make run` calls: with a display it only runs the program;
# without one it runs it on a virtual X server, saves a screenshot, says where, and leaves no X
# server behind; a program that ends before showing a window gives its exit code back.
# Usage: run_without_display.sh RUN_SCRIPT TELVANE. Exits 77 (skipped) only when Xvfb is missing.
set -u
RUN=$1
TELVANE=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/telvane-run.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT

# With a display, the program is run as it is, arguments and all, and nothing else is started.
for display in "DISPLAY=:99" "WAYLAND_DISPLAY=wayland-9"; do
  OUT=$(env -u DISPLAY -u WAYLAND_DISPLAY "$display" "$RUN" /bin/echo started with "two words" 2>&1) ||
    fail "$display: exit $?"
  [ "$OUT" = "started with two words" ] || fail "$display: the script said '$OUT'"
done

# Without a display: a program that ends at once gives back its exit code.
OUT=$(env -u DISPLAY -u WAYLAND_DISPLAY "$RUN" /bin/false </dev/null 2>&1)
RC=$?
[ $RC -eq 1 ] || fail "exit code $RC for a program that failed at once: $OUT"
[[ $OUT == *"ended with exit code 1 before showing a window"* ]] || fail "no word of the early end: $OUT"

# Without a display, the real program: a screenshot where the script says, and no server left.
SHOT=$WORK/shot.png
OUT=$(env -u DISPLAY -u WAYLAND_DISPLAY TELVANE_RUN_SECONDS=1 TELVANE_SCREENSHOT="$SHOT" "$RUN" "$TELVANE" </dev/null 2>&1)
RC=$?
[ $RC -eq 0 ] || fail "exit code $RC: $OUT"
[[ $OUT == *"screenshot saved to $SHOT"* ]] || fail "the script did not say where the screenshot is: $OUT"
SIZE=$(identify -format '%wx%h' "$SHOT" 2>&1) || fail "no screenshot image: $SIZE"
[ "$SIZE" = "1280x800" ] || fail "the screenshot is $SIZE"
N=$(printf '%s\n' "$OUT" | sed -n 's/.*virtual X server :\([0-9]*\).*/\1/p')
[ -n "$N" ] || fail "the script did not name its X server: $OUT"
[ -e "/tmp/.X$N-lock" ] && fail "the X server :$N is still running"
echo "PASS"
