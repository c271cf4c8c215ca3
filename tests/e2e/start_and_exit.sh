#!/bin/bash
# Starts telvane on a scratch HOME under Xvfb, waits for the main window, checks its title and that
# each menu of the menu bar opens with its Alt key (the program traces each opened menu's title),
# that a bare Alt and F10 open the menu bar and F1 reaches the program's help,
# takes a screenshot, exits through File > Exit and checks the exit code and, through telvane-admin,
# the store's folders.
# Usage: start_and_exit.sh TELVANE ADMIN HOME_DIR SCREENSHOT
set -u
TELVANE=$1
ADMIN=$2
SCRATCH=$3
SHOT=$4

command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in xdotool import sha256sum; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
export HOME=$SCRATCH XDG_CONFIG_HOME=$SCRATCH/.config XDG_DATA_HOME=$SCRATCH/.local/share \
  XDG_STATE_HOME=$SCRATCH/.local/state XDG_RUNTIME_DIR=$SCRATCH/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
LOG=$SCRATCH/debug.txt

. "$(dirname "$0")/xvfb.sh"
start_xvfb 1024x768x24
TELVANE_PID=
cleanup() {
  [ -n "$TELVANE_PID" ] && kill $TELVANE_PID 2>/dev/null
  kill $XVFB 2>/dev/null
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; echo "--- debug output"; cat "$LOG"; exit 1; }

"$TELVANE" --debug 2>"$LOG" &
TELVANE_PID=$!

WIN=
for i in $(seq 1 100); do
  WIN=$(xdotool search --onlyvisible --name '^Telvane( - .*)?$' 2>/dev/null | head -1)
  [ -n "$WIN" ] && break
  kill -0 $TELVANE_PID 2>/dev/null || fail "telvane ended before showing its window"
  sleep 0.2
done
[ -n "$WIN" ] || fail "no window titled Telvane"
TITLE=$(xdotool getwindowname "$WIN")
# The store browser opened at start adds its folder's name to the caption.
case "$TITLE" in
  Telvane | "Telvane - "*) ;;
  *) fail "window title is '$TITLE'" ;;
esac
sleep 1
xdotool windowfocus --sync "$WIN" 2>/dev/null

# Each menu of the bar, opened by its mnemonic and closed again. The program traces each menu
# that opens; waiting for the line keeps the keys in step with a slow machine.
opened_count() { grep -cF "Menu opened: $1" "$LOG"; }
open_menu() { # key title
  local before
  before=$(opened_count "$2")
  xdotool key --window "$WIN" "alt+$1"
  for i in $(seq 1 150); do
    [ "$(opened_count "$2")" -gt "$before" ] && return 0
    sleep 0.1
  done
  fail "Alt+$1 did not open the menu $2"
}
check_menu() { # key title
  open_menu "$1" "$2"
  [ "$2" = "&File" ] && sleep 0.3 && import -window root "$SHOT"
  xdotool key --window "$WIN" Escape
  sleep 0.3
}
check_menu f "&File"
check_menu e "&Edit"
check_menu v "&View"
check_menu m "&Message"
check_menu o "&Options"
check_menu w "&Window"
check_menu h "&Help"

# The menu titles opened are exactly the menu bar of the resources, in order (the debug menu has no
# mnemonic and a blank title, so the keyboard does not reach it).
OPENED=$(grep -o 'Menu opened: .*' "$LOG" | tr -d '\r' | sed 's/Menu opened: //' | tr '\n' '|')
[ "$OPENED" = "&File|&Edit|&View|&Message|&Options|&Window|&Help|" ] || fail "menus opened: $OPENED"

# A bare Alt press and F10 open the menu bar (its first menu), as on the classic desktop.
for key in alt F10; do
  before=$(opened_count "&File")
  xdotool key --window "$WIN" $key
  for i in $(seq 1 150); do
    [ "$(opened_count "&File")" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(opened_count "&File")" -gt "$before" ] || fail "$key did not open the menu bar"
  xdotool key --window "$WIN" Escape Escape
  sleep 0.3
done

# F1 reaches the program: its help answers (without a user guide, with its message box).
boxes() { xdotool search --onlyvisible --pid $TELVANE_PID 2>/dev/null | wc -l; }
before=$(boxes)
xdotool key --window "$WIN" F1
for i in $(seq 1 100); do
  [ "$(boxes)" -gt "$before" ] && break
  sleep 0.1
done
[ "$(boxes)" -gt "$before" ] || fail "F1 showed nothing"
sleep 0.3
xdotool key Return
for i in $(seq 1 100); do
  [ "$(boxes)" -le "$before" ] && break
  sleep 0.1
done
xdotool windowfocus --sync "$WIN" 2>/dev/null
sleep 0.3

# File > Exit.
open_menu f "&File"
sleep 0.2
xdotool key --window "$WIN" x
for i in $(seq 1 100); do
  kill -0 $TELVANE_PID 2>/dev/null || break
  sleep 0.1
done
kill -0 $TELVANE_PID 2>/dev/null && fail "telvane did not exit after File > Exit"
wait $TELVANE_PID
RC=$?
TELVANE_PID=
[ $RC -eq 0 ] || fail "exit code $RC"

# The default profile's store holds the standard folders under the IPM subtree, as telvane-admin
# lists them (by name). The tool makes any standard folder that is missing, so the store file must
# come out of the listing unchanged: the folders were the program's own.
PROFILE=$("$ADMIN" profile list | sed -n 's/ (default)$//p' | head -1)
[ -n "$PROFILE" ] || fail "no default profile after the first start"
STORE=$(find "$XDG_DATA_HOME/telvane/profiles" -name '*.tlvstore' | head -1)
[ -n "$STORE" ] || fail "no store file under $XDG_DATA_HOME/telvane/profiles"
BEFORE=$(sha256sum "$STORE")
LISTING=$("$ADMIN" folders --profile "$PROFILE" --format text 2>&1) || fail "telvane-admin folders: $LISTING"
FOLDERS=$(printf '%s\n' "$LISTING" | grep -v '^ ' | sed 's/  (.*)$//' | tr '\n' '|')
[ "$FOLDERS" = "Deleted Mail|Inbox|Outbox|Sent Mail|" ] || fail "standard folders: $FOLDERS"
[ "$(sha256sum "$STORE")" = "$BEFORE" ] || fail "telvane-admin had to make standard folders the program did not"
# A profile that does not exist brings up the logon dialog; cancelling it ends the program
# silently with exit code -1 (255 as the shell shows it).
: >"$LOG"
"$TELVANE" --debug No Such Profile 2>"$LOG" &
TELVANE_PID=$!
DLG=
for i in $(seq 1 100); do
  DLG=$(xdotool search --onlyvisible --pid $TELVANE_PID 2>/dev/null | head -1)
  [ -n "$DLG" ] && break
  kill -0 $TELVANE_PID 2>/dev/null || fail "telvane ended before the logon dialog"
  sleep 0.2
done
[ -n "$DLG" ] || fail "no logon dialog for an unknown profile"
sleep 0.5
xdotool windowfocus --sync "$DLG" 2>/dev/null
xdotool key Escape
for i in $(seq 1 100); do
  kill -0 $TELVANE_PID 2>/dev/null || break
  sleep 0.1
done
kill -0 $TELVANE_PID 2>/dev/null && fail "telvane did not end after the logon was cancelled"
wait $TELVANE_PID
RC=$?
TELVANE_PID=
[ $RC -eq 255 ] || fail "exit code after a cancelled logon: $RC"
xdotool search --name '^Telvane$' >/dev/null 2>&1 && fail "a main window appeared"

echo "PASS"
