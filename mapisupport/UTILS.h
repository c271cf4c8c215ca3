// Small utilities several modules share: freeing a MAPI row set with its rows, and trimming the
// blanks around a string in place.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

// Frees each row's value array, then the row set itself, each with MAPIFreeBuffer: the row set of
// IMAPITable::QueryRows, or one built the same way (every row's values a block of its own).
// prs must not be null.
void FreeRowSet(LPSRowSet prs);

// Removes the spaces (0x20 only; tabs and other white space stay) at both ends of str.
void TrimString(CString& str);
