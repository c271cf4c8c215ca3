// Test support for the toolkit's font and print dialogs: the modal hook receives a stand-in window
// for each; these calls set what the user would choose, and WM_COMMAND IDOK or IDCANCEL sent to the
// stand-in ends the dialog as its OK or Cancel button would.
#pragma once

#include "win/Font.h"
#include "win/WindowTypes.h"

namespace tlv::win {

// The font dialog behind hwndDialog shows lplf as its choice (heights in screen pixels, as the
// dialog returns them). FALSE when hwndDialog is not a running font dialog.
BOOL SetToolkitDialogFont(HWND hwndDialog, const LOGFONT* lplf);
// The print dialog behind hwndDialog prints to the PDF file lpszPath once accepted. FALSE when
// hwndDialog is not a running print dialog.
BOOL SetToolkitDialogPrintFile(HWND hwndDialog, LPCSTR lpszPath);

} // namespace tlv::win
