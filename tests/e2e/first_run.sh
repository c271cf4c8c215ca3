#!/bin/bash
# First run: telvane on a HOME without any settings makes its default profile and opens the main
# window with a store browser on it. The window's title is checked, and the tree's folder names and
# the message list's default column headings are read off a screenshot, which is kept.
# Usage: first_run.sh TELVANE ADMIN SCRATCH
TELVANE=$1
ADMIN=$2
. "$(dirname "$0")/lib.sh"
e2e_begin "$3" 1920x1080x24 tesseract

[ -z "$("$ADMIN" profile list 2>/dev/null)" ] || fail "the scratch HOME already has profiles"
start_telvane user
WIN=$(wait_ready user)
TITLE=$(xdotool getwindowname "$WIN")
# The store browser shows the top of the store, captioned with that folder's name.
[ "$TITLE" = "Telvane - IPM_SUBTREE" ] || fail "main window title: '$TITLE'"

SHOT=$(shot first-run "$WIN")
# The top of the frame holds the browser's headings and the whole tree of a new store.
crop_part "$SHOT" "$ARTEFACTS/first-run-top.png" 0 0 100 25
expect_text "$ARTEFACTS/first-run-top.png" Folder "Personal Folders" "Deleted Mail" Inbox Outbox "Sent Mail" \
  From Subject Date Size

# The profile made is the default one, and the program's store holds the standard folders.
PROFILE=$("$ADMIN" profile list | sed -n 's/ (default)$//p')
[ "$(printf '%s\n' "$PROFILE" | grep -c .)" -eq 1 ] || fail "default profiles after the first run: '$PROFILE'"
FOLDERS=$("$ADMIN" folders --profile "$PROFILE" --format text | grep -v '^ ' | sed 's/  (.*)$//' | tr '\n' '|')
[ "$FOLDERS" = "Deleted Mail|Inbox|Outbox|Sent Mail|" ] || fail "standard folders: $FOLDERS"

focus "$WIN"
menu user "$WIN" f "&File" x
wait_exit user 20
RC=$?
[ $RC -eq 0 ] || fail "exit code after File > Exit: $RC"
echo "PASS (screenshot: $SHOT)"
