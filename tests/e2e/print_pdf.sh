#!/bin/bash
# Printing: a message in the Inbox, opened from the store browser and printed with File > Print
# (Ctrl+P) to a PDF file named in the Print dialog; pdftotext finds its heading, subject and body.
# Usage: print_pdf.sh TELVANE ADMIN SCRATCH
TELVANE=$1
ADMIN=$2
. "$(dirname "$0")/lib.sh"
e2e_begin "$3" 1280x900x24 pdftotext

SUBJECT="Minutes of the planning meeting"
BODY="The budget for the new depot was agreed."
"$ADMIN" profile create carol --display-name "Carol Clark" --default >/dev/null || fail "no profile"
"$ADMIN" send --profile carol --to "Carol Clark" --subject "$SUBJECT" --body "$BODY" >/dev/null &&
  "$ADMIN" fetch --profile carol >/dev/null || fail "the message was not delivered"
folder_has carol Inbox "\"subject\": \"$SUBJECT\"" || fail "the message is not in the Inbox"

start_telvane carol
WIN=$(wait_ready carol)
select_inbox carol "$WIN"
open_first_message carol "$WIN" "$SUBJECT"
menu carol "$WIN" f "&File" p
PRINT=$(window_of carol '^Print$')
focus "$PRINT"
PDF=$ARTEFACTS/message.pdf
# With no printer installed the dialog offers printing to a PDF file; Alt+F reaches the file's name.
keys alt+f ctrl+a
type_text "$PDF"
shot print-dialog "$PRINT" >/dev/null
keys Return
wait_until 30 sh -c "! xdotool search --onlyvisible --name '^Print\$' >/dev/null" || fail "the Print dialog stayed open"
pdf_complete() { pdftotext "$PDF" - >/dev/null 2>&1; }
wait_until 30 pdf_complete || fail "no readable PDF at $PDF"
TEXT=$(pdftotext -layout "$PDF" - | tr -s ' \n' ' ')
for want in "From: Carol Clark" "Subject:" "$SUBJECT" "$BODY"; do
  [[ $TEXT == *"$want"* ]] || fail "the printed PDF lacks '$want' (it reads: $TEXT)"
done
# The window is still there after printing, and the program ends cleanly.
find_window carol "^Telvane - $SUBJECT\$" >/dev/null || fail "the message window went away"
menu carol "$WIN" f "&File" x
wait_exit carol 30
RC=$?
[ $RC -eq 0 ] || fail "exit code after File > Exit: $RC"
echo "PASS (printed: $PDF)"
