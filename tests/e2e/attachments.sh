#!/bin/bash
# Attachments: the sender attaches a file with Edit > Insert File and sends; the recipient opens the
# message and saves the attachment under a name of their own with Message > Save Attachments. The
# saved file has the sent file's bytes.
# Usage: attachments.sh TELVANE ADMIN SCRATCH
TELVANE=$1
ADMIN=$2
. "$(dirname "$0")/lib.sh"
e2e_begin "$3" 1920x1000x24

PO=$HOME/postoffice
"$ADMIN" postoffice create "$PO" >/dev/null || fail "no post office"
"$ADMIN" profile create alice --display-name "Alice Adams" --post-office "$PO" --default >/dev/null &&
  "$ADMIN" profile create bob --display-name "Bob Brown" --post-office "$PO" >/dev/null || fail "no profiles"
# A file of every byte value, line ends of both kinds and a run of zeros, followed by random bytes:
# larger than one buffer of any copy on the way.
SENT=$ARTEFACTS/site-plan.bin
{
  for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done
  printf 'a\r\nb\nc\r'
  head -c 4096 /dev/zero
  head -c 300000 /dev/urandom
} >"$SENT"

# Each program starts in a folder of its own: the file dialogs open there.
DOWNLOADS=$SCRATCH/downloads
mkdir -p "$DOWNLOADS"
start_telvane alice alice
CWD=$DOWNLOADS start_telvane bob bob
A=$(wait_ready alice)
B=$(wait_ready bob)
place "$A" 0 0 950 990
place "$B" 960 0 950 990

SUBJECT="Site plan"
menu alice "$A" f "&File" n
window_of alice '^Telvane - New Message$' >/dev/null
type_text "The plan is attached."
keys alt+t
type_text "Bob Brown"
keys alt+s
type_text "$SUBJECT"
window_of alice "^Telvane - $SUBJECT\$" >/dev/null
menu alice "$A" e "&Edit" f
INSERT=$(window_of alice '^Insert File$')
focus "$INSERT"
type_text "$SENT"
keys Return
wait_until 20 sh -c "! xdotool search --onlyvisible --name '^Insert File\$' >/dev/null" ||
  fail "Insert File did not close"
menu alice "$A" m "&Message" s
wait_until 30 find_window alice '^Telvane - IPM_SUBTREE$' || fail "the message window did not close on Send"

wait_until 60 folder_has bob Inbox "\"subject\": \"$SUBJECT\"" || fail "Bob's Inbox did not get the message"
folder_has bob Inbox '"hasAttachments": true' || fail "the message arrived without its attachment"

select_inbox bob "$B"
open_first_message bob "$B" "$SUBJECT"
# Save Attachments... has no mnemonic: it is the fourth item of the Message menu.
menu bob "$B" m "&Message" Down
keys Down Down Return
SAVE=$(window_of bob '^Save Attachments$')
focus "$SAVE"
SHOT=$(shot save-attachments "$SAVE")
# The list holds the attachment under its file name, offered as the name to save; the folder is the
# one the program started in.
expect_text "$SHOT" "site-plan.bin" "downloads"
keys alt+n ctrl+a
type_text "received-plan.bin"
keys Return
SAVED=$DOWNLOADS/received-plan.bin
saved_whole() { [ -f "$SAVED" ] && [ "$(stat -c %s "$SAVED")" -eq "$(stat -c %s "$SENT")" ]; }
wait_until 30 saved_whole || fail "no file of the attachment's size at $SAVED ($(ls -l "$DOWNLOADS"))"
cmp "$SENT" "$SAVED" || fail "the saved attachment differs from the file sent"
# Close ends the dialog; the message window stays.
keys Escape
wait_until 20 sh -c "! xdotool search --onlyvisible --name '^Save Attachments\$' >/dev/null" ||
  fail "Save Attachments did not close"
find_window bob "^Telvane - $SUBJECT\$" >/dev/null || fail "the message window went away"
echo "PASS ($(stat -c %s "$SAVED") bytes alike)"
