// Memory of the messaging calls: MAPIAllocateBuffer blocks with MAPIAllocateMore blocks linked to
// them (freeing the first frees them all), and the helpers that copy property values and row sets
// deeply and free row sets and address lists.
#pragma once

#include "mapi/MapiCodes.h"
#include "mapi/MapiTypes.h"

// out *lppBuffer: a new block of cbSize bytes, aligned for any property value.
SCODE MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer);
// out *lppBuffer: a block freed together with lpObject (a block from MAPIAllocateBuffer or More).
SCODE MAPIAllocateMore(ULONG cbSize, LPVOID lpObject, LPVOID* lppBuffer);
// Frees a MAPIAllocateBuffer block and every block linked to it; NULL is allowed. Returns 0.
ULONG MAPIFreeBuffer(LPVOID lpBuffer);

// Copies the value lpSPropValueSrc into lpSPropValueDest; its data go into blocks linked to lpvObject.
SCODE PropCopyMore(LPSPropValue lpSPropValueDest, LPSPropValue lpSPropValueSrc, LPVOID lpvObject);
// out *pcb: bytes needed to copy cValues values into one block with ScCopyProps.
SCODE ScCountProps(int cValues, LPSPropValue lpPropArray, ULONG* pcb);
// Copies cValues values and their data into lpvDst (ScCountProps bytes). out *pcb (optional): bytes used.
SCODE ScCopyProps(int cValues, LPSPropValue lpPropArray, LPVOID lpvDst, ULONG* pcb);
// out *lppPropArray: a new block holding a deep copy of the values.
SCODE ScDupPropset(int cValues, LPSPropValue lpPropArray, LPVOID lpvReserved, LPSPropValue* lppPropArray);
// out *lppRows: a deep copy of the row set, each row a block of its own, as tables return them.
SCODE ScDupRowSet(LPSRowSet lpRows, LPSRowSet* lppRows);
// out *lppTags: a copy of the tag array in a new block.
SCODE ScDupPropTagArray(LPSPropTagArray lpTags, LPSPropTagArray* lppTags);

// Copies a string (NULL as "") or bytes into a block linked to lpParent, for filling values.
SCODE ScCopyStringMore(LPCSTR lpszSrc, LPVOID lpParent, LPSTR* lppszDst);
SCODE ScCopyBinaryMore(const void* pb, ULONG cb, LPVOID lpParent, SBinary* lpDst);

// Frees every row's values, then the row set; NULL is allowed.
void FreeProws(LPSRowSet lpRows);
// Frees every entry's values, then the list; NULL is allowed.
void FreePadrlist(LPADRLIST lpAdrList);

// The value with the tag ulPropTag (a PT_UNSPECIFIED tag matches by identifier), or NULL.
LPSPropValue PpropFindProp(LPSPropValue lpPropArray, ULONG cValues, ULONG ulPropTag);
// Orders two values of one type: negative, 0 or positive. Strings compare by bytes, binaries by
// bytes then length.
LONG LPropCompareProp(LPSPropValue lpSPropValueA, LPSPropValue lpSPropValueB);
// TRUE when two tag arrays name the same tags in the same order.
BOOL FPropTagArraysEqual(LPSPropTagArray a, LPSPropTagArray b);

// Gets or sets one property of an object. out *lppProp: the value (MAPI_E_NOT_FOUND when absent).
HRESULT HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp);
HRESULT HrSetOneProp(LPMAPIPROP lpMapiProp, LPSPropValue lpProp);
// Reads every row of a table (from the beginning) into one row set. lpPropTags, lpRestriction and
// lpSortOrderSet may be NULL; crowsMax 0 means no limit.
HRESULT HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags, LPSRestriction lpRestriction,
    LPSSortOrderSet lpSortOrderSet, LONG crowsMax, LPSRowSet* lppRows);
