#!/bin/bash
# Address book: View > Address Book, File > New Recipient in the personal address book (entry type,
# then name and address in the entry's details); a new message addressed with part of the new name
# has it resolved by Message > Check Names, and the saved message's recipient carries the new
# entry's address.
# Usage: address_book.sh TELVANE ADMIN SCRATCH
TELVANE=$1
ADMIN=$2
. "$(dirname "$0")/lib.sh"
e2e_begin "$3" 1600x1000x24 tesseract

"$ADMIN" profile create erin --display-name "Erin Ellis" --default >/dev/null || fail "no profile"
start_telvane erin
WIN=$(wait_ready erin)
place "$WIN" 0 0 1500 950

menu erin "$WIN" v "&View" a
wait_until 20 find_window erin '^Telvane - Personal Address Book$' ||
  fail "View > Address Book opened no browser on the personal address book"
# New Recipient... has no mnemonic: it is the second item of the File menu.
menu erin "$WIN" f "&File" Down
keys Return
KIND=$(window_of erin '^New Entry$')
focus "$KIND"
shot new-entry-kind "$KIND" >/dev/null
# The first kind (a mail user with an SMTP address) is chosen; its details come next.
keys Return
other_entry_window() { find_window erin '^New Entry$' | grep -vx "$KIND"; }
wait_until 20 other_entry_window || fail "no details dialog for the new entry"
DETAILS=$(other_entry_window)
focus "$DETAILS"
keys alt+d
type_text "Dora Dunmore"
keys alt+e
type_text "dora.dunmore@example.org"
shot new-entry-details "$DETAILS" >/dev/null
keys Return
wait_until 20 sh -c "! xdotool search --onlyvisible --name '^New Entry\$' >/dev/null" ||
  fail "the new entry's details did not close"
# Window > Tile lays the browsers out whole inside the frame.
menu erin "$WIN" w "&Window" t
SHOT=$(shot address-book "$WIN")
# The active window comes first: the address book's browser, at the top.
crop_part "$SHOT" "$ARTEFACTS/address-book-top.png" 0 0 100 36
expect_text "$ARTEFACTS/address-book-top.png" "Personal Address Book" "Dora Dunmore" "dora.dunmore@example.org"

# The address book's frame gives the keys to its panes first, so File > New comes from the menu.
menu erin "$WIN" f "&File" n
window_of erin '^Telvane - New Message$' >/dev/null
keys alt+t
type_text "Dunmore"
keys alt+s
SUBJECT="Depot visit"
type_text "$SUBJECT"
window_of erin "^Telvane - $SUBJECT\$" >/dev/null
menu erin "$WIN" m "&Message" c
menu erin "$WIN" w "&Window" t
SHOT=$(shot checked-names "$WIN")
# The message window is the first of the tiled windows: its heading fields sit at the top left.
crop_part "$SHOT" "$ARTEFACTS/checked-names-heading.png" 0 0 40 30
expect_text "$ARTEFACTS/checked-names-heading.png" "TO:" "Dora Dunmore" "$SUBJECT"
# Saved, the message (in the Inbox, where new messages are made) names the entry's address.
menu erin "$WIN" f "&File" s
wait_until 20 folder_has erin Inbox "\"subject\": \"$SUBJECT\"" || fail "the message was not saved"
SHOWN=$("$ADMIN" show --profile erin --folder Inbox --index 1 --format text 2>&1)
[[ $SHOWN == *"Dora Dunmore"* && $SHOWN == *"dora.dunmore@example.org"* ]] ||
  fail "the saved message's recipient is not the new entry: $SHOWN"
echo "PASS"
