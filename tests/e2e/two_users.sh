#!/bin/bash
# Two users on one post office, each with telvane open. The first writes to the second with the
# keyboard (File > New, recipient, subject, body, report requests on the Reports page, a copy in
# Sent Mail asked for in Message Options) and sends. The message shows up bold in the second user's
# open Inbox; opening it sends the receipt (after the user agrees), and the row is no longer bold.
# The first user gets the delivery report and the receipt, and keeps the copy.
# Usage: two_users.sh TELVANE ADMIN SCRATCH
TELVANE=$1
ADMIN=$2
. "$(dirname "$0")/lib.sh"
e2e_begin "$3" 1920x1000x24 tesseract

PO=$HOME/postoffice
"$ADMIN" postoffice create "$PO" >/dev/null || fail "no post office"
"$ADMIN" profile create alice --display-name "Alice Adams" --post-office "$PO" --default >/dev/null &&
  "$ADMIN" profile create bob --display-name "Bob Brown" --post-office "$PO" >/dev/null || fail "no profiles"

start_telvane alice alice
start_telvane bob bob
A=$(wait_ready alice)
B=$(wait_ready bob)
place "$A" 0 0 950 990
place "$B" 960 0 950 990

# Bob's store browser shows his Inbox (the second row of the tree).
select_inbox bob "$B"

# Alice writes: the new message's body has the keyboard first; the mnemonics reach the fields.
SUBJECT="Quarterly figures"
menu alice "$A" f "&File" n
window_of alice '^Telvane - New Message$' >/dev/null
type_text "The figures for the third quarter are ready."
keys alt+t
type_text "Bob Brown"
keys alt+s
type_text "$SUBJECT"
window_of alice "^Telvane - $SUBJECT\$" >/dev/null
# Tab from the subject reaches the page tabs; Right shows the Reports page. Its labels' mnemonics
# reach the first box of their rows. The read-receipt request is the box labelled "Non-Receipt"
# (the one labelled "Receipt" asks for a report when the message is deleted unread).
keys Tab Right
keys alt+d space
keys alt+r Tab space
shot alice-reports "$A" >/dev/null
menu alice "$A" m "&Message" o
window_of alice '^Message Options$' >/dev/null
# A check box's mnemonic ticks it.
keys alt+a
shot alice-options >/dev/null
keys Return
wait_until 20 sh -c "! xdotool search --onlyvisible --name '^Message Options\$' >/dev/null" ||
  fail "Message Options did not close"
menu alice "$A" m "&Message" s
wait_until 30 find_window alice '^Telvane - IPM_SUBTREE$' || fail "the message window did not close on Send"

# The message reaches Bob's store, then his open list, bold: unread.
wait_until 60 folder_has bob Inbox "\"subject\": \"$SUBJECT\"" || fail "Bob's Inbox did not get the message"
bob_list() { # file
  shot "$1" "$B" >/dev/null
  crop_part "$ARTEFACTS/$1.png" "$ARTEFACTS/$1-list.png" 38 0 59 45
}
list_shows_it() {
  bob_list bob-inbox-unread
  readable "$ARTEFACTS/bob-inbox-unread-list.png" "$SUBJECT" "Alice Adams"
}
wait_until 60 list_shows_it ||
  fail "Bob's open Inbox list does not show the message (read: $(cat "$ARTEFACTS/bob-inbox-unread-list.png.txt"))"
BOLD=$(selection_pixels "$ARTEFACTS/bob-inbox-unread-list.png")

# Bob opens it from the list and agrees to the receipt.
open_first_message bob "$B" "$SUBJECT"
RECEIPT=$(window_of bob '^Read Receipt$')
focus "$RECEIPT"
keys Return
window_of bob "^Telvane - $SUBJECT\$" >/dev/null
wait_until 30 folder_has bob Inbox '"read": true' || fail "the message is not read in Bob's store"
menu bob "$B" f "&File" c
wait_until 20 find_window bob '^Telvane - Inbox$' || fail "Bob's message window did not close"

# Alice's Inbox gets the delivery report and the receipt; her Sent Mail holds the copy.
wait_until 60 folder_has alice Inbox '"class": "REPORT.IPM.Note.DR"' || fail "no delivery report for Alice"
wait_until 60 folder_has alice Inbox '"class": "REPORT.IPM.Note.IPNRN"' || fail "no receipt for Alice"
folder_has alice Inbox "\"subject\": \"Read: $SUBJECT\"" || fail "the receipt does not name the message"
folder_has alice "Sent Mail" "\"subject\": \"$SUBJECT\"" || fail "no copy in Alice's Sent Mail"
folder_has alice Outbox '"count": 0' || fail "Alice's Outbox is not empty"

# The same row, read now, drawn in the regular weight: its text covers less of the selection.
focus "$A"
bob_list bob-inbox-read
PLAIN=$(selection_pixels "$ARTEFACTS/bob-inbox-read-list.png")
[ "$BOLD" -gt 1000 ] && [ "$PLAIN" -gt 1000 ] || fail "no selected row in Bob's list ($BOLD, $PLAIN pixels)"
[ $((PLAIN - BOLD)) -gt 50 ] || fail "the unread row was not bold ($BOLD against $PLAIN pixels of the selection)"
echo "PASS (the unread row left $BOLD pixels of the selection, the read one $PLAIN)"
