// CWnd::RepositionBars: the layout of a window's control bars (WM_SIZEPARENT to each, in z-order)
// and of the child that takes the area left over.
#include "afx/FrameWnd.h"

#include "afx/FrameMessages.h"

// Lays out a window's children by sending the bars in an id range one shared layout record, then
// gives what remains of its rectangle to the left-over child. The record's hDWP carries the mode:
// null means a query, for which AfxRepositionWindow returns without moving anything and
// RepositionBars just reports the result.
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    if (!lpLayout || !lpLayout->hDWP || !hWnd)
        return;
    // The rectangle is in the parent's client coordinates, as the window's own position is.
    HWND hWndParent = ::GetParent(hWnd);
    RECT rectOld;
    ::GetWindowRect(hWnd, &rectOld);
    ::ScreenToClient(hWndParent, reinterpret_cast<POINT*>(&rectOld.left));
    ::ScreenToClient(hWndParent, reinterpret_cast<POINT*>(&rectOld.right));
    // A window already in place is left alone, which spares a move and a repaint.
    if (rectOld.left == lpRect->left && rectOld.top == lpRect->top && rectOld.right == lpRect->right
        && rectOld.bottom == lpRect->bottom)
        return;
    ::MoveWindow(
        hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, TRUE);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
    LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout;
    layout.bStretch = bStretch;
    layout.sizeTotal.cx = layout.sizeTotal.cy = 0;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // Any non-null value asks the bars to move; the windows move at once.
    layout.hDWP = nFlag == reposQuery ? nullptr : reinterpret_cast<HANDLE>(this);

    HWND hWndLeftOver = nullptr;
    // The z-order decides which bar is served first, and each bar gets the record as the ones
    // before it left it.
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        UINT nIDC = UINT(::GetDlgCtrlID(hWndChild));
        // This id is tested before the range, so the left-over child is not laid out as a bar even
        // if its id lies inside it.
        if (nIDC == nIDLeftOver)
            hWndLeftOver = hWndChild;
        else if (nIDC >= nIDFirst && nIDC <= nIDLast && CWnd::FromHandlePermanent(hWndChild))
            ::SendMessage(hWndChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (nFlag == reposQuery) {
        if (lpRectParam) {
            if (bStretch) {
                *lpRectParam = layout.rect;
            } else {
                // Without stretching, the answer is a size placed at the origin, not a position in
                // the client area.
                lpRectParam->left = lpRectParam->top = 0;
                lpRectParam->right = layout.sizeTotal.cx;
                lpRectParam->bottom = layout.sizeTotal.cy;
            }
        }
        return;
    }
    if (nIDLeftOver != 0 && hWndLeftOver) {
        if (nFlag == reposExtra && lpRectParam) {
            // Here lpRectParam holds four margins: left 2 and right 3 turn an area from 0 to 200
            // into 2 to 197.
            layout.rect.left += lpRectParam->left;
            layout.rect.top += lpRectParam->top;
            layout.rect.right -= lpRectParam->right;
            layout.rect.bottom -= lpRectParam->bottom;
        }
        // Bars and margins can use up more than the client area has; the child then gets zero
        // size, not a negative one.
        if (layout.rect.right < layout.rect.left)
            layout.rect.right = layout.rect.left;
        if (layout.rect.bottom < layout.rect.top)
            layout.rect.bottom = layout.rect.top;
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }
}
