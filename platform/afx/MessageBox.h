// AfxMessageBox: the application's message box, owned by its active window and titled with the
// application's name; also what CException::ReportError shows.
#pragma once

#include "win/Win32.h"

// Shows lpszText; nType is the MB_ style (0 is MB_OK). Returns the button chosen (IDOK ...).
int AfxMessageBox(LPCSTR lpszText, UINT nType = 0 /* MB_OK */, UINT nIDHelp = 0);
// Shows string resource nIDPrompt (an empty text when it is missing).
int AfxMessageBox(UINT nIDPrompt, UINT nType = 0 /* MB_OK */, UINT nIDHelp = (UINT)-1);
