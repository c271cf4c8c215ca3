#!/bin/bash
# Opens the Details dialog of a directory entry (New Message, Choose Names, Properties...) under Xvfb,
# switches its pages with their mnemonics and checks, on screenshots of the dialog, that each page
# looks the same the second time it is shown as the first (a page switch leaves no pixels of the
# other page and no missing borders) and that the two pages differ.
# Usage: details_pages.sh TELVANE SCRATCH SHOT_DIR
set -u
TELVANE=$1
SCRATCH=$2
SHOTS=$3
. "$(dirname "$0")/lib.sh"
e2e_begin "$SCRATCH" 1280x800x24 compare
mkdir -p "$SHOTS"

start_telvane user
WIN=$(wait_ready user)
focus "$WIN"
keys ctrl+n
window_of user '^Telvane - New Message$' >/dev/null
keys ctrl+a
CHOOSE=$(window_of user '^Choose Names$')
focus "$CHOOSE"
# The directory's first entry (the user's own mailbox), selected with the keyboard: Tab from the
# find field to the list, then Home.
keys Tab Home alt+p
DLG=
details_dialog() {
  local w title
  while read -r w title; do
    case "$title" in
    Telvane* | "Choose Names" | "") ;;
    *) echo "$w" ;;
    esac
  done < <(windows_of user) | grep .
}
wait_until 20 details_dialog || fail "Properties... opened no Details dialog"
DLG=$(details_dialog | head -1)
focus "$DLG"

dialog_shot() { # name
  sleep 0.8
  # Cut from the screen, so that what is shown is what is checked.
  eval "$(xdotool getwindowgeometry --shell "$DLG")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SHOTS/$1.png" ||
    fail "no screenshot of the dialog"
}
differ() { # a b: the number of pixels that differ
  compare -metric AE "$SHOTS/$1.png" "$SHOTS/$2.png" null: 2>&1 | sed 's/ .*//'
}
dialog_shot general1
xdotool key alt+h
dialog_shot phone1
xdotool key alt+g
dialog_shot general2
xdotool key alt+h
dialog_shot phone2

[ "$(differ general1 phone1)" != 0 ] || fail "the Phone/Organization page looks like the General page"
for page in general phone; do
  n=$(differ ${page}1 ${page}2)
  [ "$n" = 0 ] || fail "the $page page differs in $n pixels after a page switch (see $SHOTS)"
done

xdotool key Escape
sleep 0.5
echo "PASS"
