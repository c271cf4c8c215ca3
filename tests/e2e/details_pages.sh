#!/bin/bash
# Opens the Details dialog of a directory entry (New Message, Choose Names, Properties...) under Xvfb,
# switches its pages with their mnemonics and checks, on screenshots of the dialog, that each page
# looks the same the second time it is shown as the first (a page switch leaves no pixels of the
# other page and no missing borders) and that the two pages differ.
# Usage: details_pages.sh TELVANE HOME_DIR SHOT_DIR
set -u
TELVANE=$1
SCRATCH=$2
SHOTS=$3

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in xdotool import compare; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH" "$SHOTS"
export HOME=$SCRATCH XDG_CONFIG_HOME=$SCRATCH/.config XDG_DATA_HOME=$SCRATCH/.local/share \
  XDG_STATE_HOME=$SCRATCH/.local/state XDG_RUNTIME_DIR=$SCRATCH/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
LOG=$SCRATCH/debug.txt

. "$(dirname "$0")/xvfb.sh"
start_xvfb 1280x800x24
TELVANE_PID=
cleanup() {
  [ -n "$TELVANE_PID" ] && kill $TELVANE_PID 2>/dev/null
  kill $XVFB 2>/dev/null
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- debug output"; cat "$LOG"; exit 1; }

# The first visible window of the program titled exactly $1, waited for.
window_named() {
  local found=
  for i in $(seq 1 100); do
    found=$(xdotool search --onlyvisible --pid $TELVANE_PID --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 $TELVANE_PID 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

"$TELVANE" --debug 2>"$LOG" &
TELVANE_PID=$!
# The main window's caption may carry the name of the folder its store browser shows.
WIN=$(window_named 'Telvane( - .*)?') || fail "no window titled Telvane"
sleep 1
xdotool windowfocus --sync "$WIN" 2>/dev/null
xdotool key --window "$WIN" ctrl+n
window_named 'Telvane - New Message' >/dev/null || fail "Ctrl+N opened no new message"
sleep 0.5
xdotool key ctrl+a
CHOOSE=$(window_named 'Choose Names') || fail "Ctrl+A opened no Choose Names dialog"
sleep 0.5
# The directory's first entry (the user's own mailbox), selected with the keyboard: Tab from the
# find field to the list, then Home.
xdotool key Tab Home
sleep 0.3
xdotool key alt+p
DLG=
for i in $(seq 1 100); do
  for w in $(xdotool search --onlyvisible --pid $TELVANE_PID 2>/dev/null); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in
    Telvane* | "Choose Names" | "") ;;
    *) DLG=$w ;;
    esac
  done
  [ -n "$DLG" ] && break
  sleep 0.2
done
[ -n "$DLG" ] || fail "Properties... opened no Details dialog"
sleep 0.8

shot() { # name
  sleep 0.8
  # Cut from the screen, so that what is shown is what is checked.
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOTS/$1.png" ||
    fail "no screenshot of the dialog"
}
differ() { # a b: the number of pixels that differ
  compare -metric AE "$SHOTS/$1.png" "$SHOTS/$2.png" null: 2>&1 | sed 's/ .*//'
}
shot general1
xdotool key alt+h
shot phone1
xdotool key alt+g
shot general2
xdotool key alt+h
shot phone2

[ "$(differ general1 phone1)" != 0 ] || fail "the Phone/Organization page looks like the General page"
for page in general phone; do
  n=$(differ ${page}1 ${page}2)
  [ "$n" = 0 ] || fail "the $page page differs in $n pixels after a page switch (see $SHOTS)"
done

xdotool key Escape
sleep 0.5
echo "PASS"
