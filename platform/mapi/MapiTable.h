// Tables and notifications: IMAPIAdviseSink, the callback the program implements, and IMAPITable,
// a cursor over ordered rows with columns, sorting, restriction, seeking and bookmarks.
#pragma once

#include "mapi/MapiProp.h"

struct IMAPIAdviseSink : IUnknown {
    // Called only from the session pump (HrDispatchNotifications), on the thread that calls it.
    STDMETHOD_(ULONG, OnNotify)(ULONG cNotif, LPNOTIFICATION lpNotifications) PURE;

protected:
    ~IMAPIAdviseSink() = default;
};

struct IMAPITable : IUnknown {
    STDMETHOD(GetLastError)(HRESULT hResult, ULONG ulFlags, LPMAPIERROR* lppMAPIError) PURE;
    // ulEventMask fnevTableModified. out *lpulConnection: non-zero connection number for Unadvise.
    STDMETHOD(Advise)(ULONG ulEventMask, LPMAPIADVISESINK lpAdviseSink, ULONG* lpulConnection) PURE;
    STDMETHOD(Unadvise)(ULONG ulConnection) PURE;
    STDMETHOD(GetStatus)(ULONG* lpulTableStatus, ULONG* lpulTableType) PURE;
    STDMETHOD(SetColumns)(LPSPropTagArray lpPropTagArray, ULONG ulFlags) PURE;
    // out *lpPropTagArray: the current columns (TBL_ALL_COLUMNS: every column available).
    STDMETHOD(QueryColumns)(ULONG ulFlags, LPSPropTagArray* lpPropTagArray) PURE;
    STDMETHOD(GetRowCount)(ULONG ulFlags, ULONG* lpulCount) PURE;
    // Moves the cursor lRowCount rows from bkOrigin. A move outside the table stops on the first or
    // last row and fails with MAPI_E_NOT_FOUND; out *lplRowsSought (optional): the offset from
    // bkOrigin of the row reached, in both cases.
    STDMETHOD(SeekRow)(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought) PURE;
    // Moves the cursor to the fraction ulNumerator/ulDenominator of the table (1/1: past the end).
    STDMETHOD(SeekRowApprox)(ULONG ulNumerator, ULONG ulDenominator) PURE;
    // out: the cursor's row index and the fraction it stands at (the denominator is never 0).
    STDMETHOD(QueryPosition)(ULONG* lpulRow, ULONG* lpulNumerator, ULONG* lpulDenominator) PURE;
    // Moves the cursor to the first row from bkOrigin (DIR_BACKWARD: backwards) that matches.
    STDMETHOD(FindRow)(LPSRestriction lpRestriction, BOOKMARK bkOrigin, ULONG ulFlags) PURE;
    STDMETHOD(Restrict)(LPSRestriction lpRestriction, ULONG ulFlags) PURE;
    // out *lpbkPosition: a bookmark on the cursor's row; it follows the row, and moves to the next
    // row when that row is deleted. After SortTable or Restrict a bookmark whose row is no longer
    // in the table moves to the first row.
    STDMETHOD(CreateBookmark)(BOOKMARK* lpbkPosition) PURE;
    STDMETHOD(FreeBookmark)(BOOKMARK bkPosition) PURE;
    STDMETHOD(SortTable)(LPSSortOrderSet lpSortCriteria, ULONG ulFlags) PURE;
    STDMETHOD(QuerySortOrder)(LPSSortOrderSet* lppSortCriteria) PURE;
    // out *lppRows: up to |lRowCount| rows from the cursor (backwards when negative); the cursor
    // moves past them unless TBL_NOADVANCE. Free with FreeProws.
    STDMETHOD(QueryRows)(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows) PURE;
    STDMETHOD(Abort)() PURE;
    STDMETHOD(ExpandRow)
    (ULONG cbInstanceKey, LPBYTE pbInstanceKey, ULONG ulRowCount, ULONG ulFlags, LPSRowSet* lppRows,
        ULONG* lpulMoreRows) PURE;
    STDMETHOD(CollapseRow)
    (ULONG cbInstanceKey, LPBYTE pbInstanceKey, ULONG ulFlags, ULONG* lpulRowCount) PURE;
    STDMETHOD(WaitForCompletion)(ULONG ulFlags, ULONG ulTimeout, ULONG* lpulTableStatus) PURE;
    STDMETHOD(GetCollapseState)
    (ULONG ulFlags, ULONG cbInstanceKey, LPBYTE lpbInstanceKey, ULONG* lpcbCollapseState,
        LPBYTE* lppbCollapseState) PURE;
    STDMETHOD(SetCollapseState)
    (ULONG ulFlags, ULONG cbCollapseState, LPBYTE pbCollapseState, BOOKMARK* lpbkLocation) PURE;

protected:
    ~IMAPITable() = default;
};
