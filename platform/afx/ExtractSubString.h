// AfxExtractSubString: the n-th field of a string whose fields are separated by one character, as
// document strings ("\nMessage\nMessage Document") and command prompts ("Prompt\nTip") are.
#pragma once

#include "afx/String.h"

// rString becomes field iSubString (0-based) of lpszFullString; FALSE (and an empty string) when
// there are fewer fields.
BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep = '\n');
