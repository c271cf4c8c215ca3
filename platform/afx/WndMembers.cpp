// CWnd's window functions as members: state, text, geometry, painting, scroll bars, messages,
// focus and relations, each over the windowing layer's call of the same name.
#include "afx/Wnd.h"

#include "afx/DC.h"
#include "afx/Diagnostics.h"
#include "afx/GdiObject.h"
#include "afx/WinApp.h"
#include "afx/detail/Handles_p.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// CenterWindow passes a null pointer here when there is no alternate owner and tests the result
// for null.
HWND HandleOf(const CWnd* pWnd)
{
    return tlv::afx::detail::HwndOf(pWnd);
}

} // namespace

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

namespace {

// Removes bits before adding, so a bit named in both masks ends up set: style 5 with 4 removed and
// 2 added becomes 3. When nothing changes it returns FALSE early, and nFlags is then not applied
// either.
BOOL ModifyLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    auto style = static_cast<DWORD>(::GetWindowLongPtr(hWnd, nIndex));
    DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle)
        return FALSE;
    ::SetWindowLongPtr(hWnd, nIndex, static_cast<LONG_PTR>(newStyle));
    // Windows caches frame data, so a style that alters the border shows only after a SetWindowPos
    // with SWP_FRAMECHANGED in nFlags. The zero position and size are ignored because of the fixed
    // flags.
    if (nFlags != 0)
        ::SetWindowPos(
            hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

// Returns the previous ID, not the new one.
int CWnd::SetDlgCtrlID(int nID)
{
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWLP_ID, nID));
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    ::SetWindowText(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    // The reported length may exceed the real one but is never too small for the text. The count
    // given to GetWindowText includes the terminator, hence nLen + 1.
    int nLen = ::GetWindowTextLength(m_hWnd);
    ::GetWindowText(m_hWnd, rString.GetBufferSetLength(nLen), nLen + 1);
    // Sets the string's length again from the terminator, which drops the surplus when the text
    // was shorter than nLen.
    rString.ReleaseBuffer();
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

// A null pFont selects the system font. The window does not take ownership of the font, so the GDI
// font has to outlive its use by the window.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

// The result tells whether the window was visible before, not whether the call succeeded.
BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

// Nonzero means the window was disabled before the call.
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    return ::IsChild(m_hWnd, HandleOf(pWnd));
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

// Turns edges into a size: (10, 20, 110, 70) becomes position 10, 20 with width 100 and height 50.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    MoveWindow(
        lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, HandleOf(pWndInsertAfter), x, y, cx, cy, nFlags);
}

// The caller sets lpwndpl->length to the structure's size before the call.
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    return ::GetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    return ::SetWindowPlacement(m_hWnd, lpwndpl);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}

// Picks a window to centre over, brings all rectangles into the coordinates SetWindowPos expects,
// then centres and clamps. The order of choice is the alternate owner, the parent or owner, the
// main window for an unowned pop-up, and finally the whole area.
void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    ASSERT(m_hWnd != nullptr);
    bool child = GetStyle() & WS_CHILD;
    HWND hWndCenter = HandleOf(pAlternateOwner);
    if (!hWndCenter) {
        // For a pop-up ::GetParent gives the owner, so this serves both kinds of window.
        hWndCenter = ::GetParent(m_hWnd);
        if (!hWndCenter && !child) {
            // The main window must not be centred over itself.
            CWnd* pMain = AfxGetMainWnd();
            if (pMain && pMain->m_hWnd != m_hWnd)
                hWndCenter = pMain->m_hWnd;
        }
    }
    // A pop-up is not centred over a hidden or minimized owner.
    if (hWndCenter && !child && (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter)))
        hWndCenter = nullptr;

    CRect rcWindow;
    GetWindowRect(rcWindow);
    CRect rcArea;
    CRect rcCenter;
    if (child) {
        // A child is positioned in its parent's client coordinates, so the window's own rectangle
        // and a centre window other than the parent are mapped from the screen to the parent.
        HWND hWndParent = ::GetParent(m_hWnd);
        ::GetClientRect(hWndParent, rcArea);
        if (hWndCenter == hWndParent || !hWndCenter)
            rcCenter = rcArea;
        else {
            ::GetWindowRect(hWndCenter, rcCenter);
            ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
        }
        ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rcWindow), 2);
    } else {
        // A pop-up is positioned in screen coordinates, so nothing is mapped. The area is the
        // primary monitor, which starts at 0, 0.
        rcArea.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
        if (hWndCenter)
            ::GetWindowRect(hWndCenter, rcCenter);
        else
            rcCenter = rcArea;
    }

    // With a centre rectangle from 100 to 500 and a window 200 wide, x is 300 - 100 = 200.
    int x = (rcCenter.left + rcCenter.right) / 2 - rcWindow.Width() / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - rcWindow.Height() / 2;
    // Keep the window inside the area where it fits; the top-left corner stays visible otherwise.
    x = std::max(
        static_cast<int>(rcArea.left), std::min(x, static_cast<int>(rcArea.right) - rcWindow.Width()));
    // The outer max decides when the window is too tall: for an area 600 high and a window 700
    // high, min gives at most -100 and max brings it back to 0.
    y = std::max(
        static_cast<int>(rcArea.top), std::min(y, static_cast<int>(rcArea.bottom) - rcWindow.Height()));
    // SWP_NOSIZE makes the call ignore the -1 sizes.
    SetWindowPos(nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// A RECT is laid out as two points, so each corner is converted in place. With the client origin
// at screen 100, 50, the rectangle (0, 0, 20, 10) becomes (100, 50, 120, 60).
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    ::MapWindowPoints(m_hWnd, HandleOf(pwndTo), lpPoint, nCount);
}

// Passing exactly two points makes the system treat them as a rectangle and keep left and right in
// order when a window is mirrored.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    ::MapWindowPoints(m_hWnd, HandleOf(pwndTo), reinterpret_cast<LPPOINT>(lpRect), 2);
}

// The null rectangle marks the whole client area. Painting waits for the next WM_PAINT;
// UpdateWindow forces it at once.
void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase)
{
    return ::GetUpdateRect(m_hWnd, lpRect, bErase);
}

// The device context has to be given back through ReleaseDC on the same window.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

// A null pDC gives 0. The handle stays in pDC->m_hDC after the release, so the object must not be
// drawn with afterwards.
int CWnd::ReleaseDC(CDC* pDC)
{
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

// Belongs in WM_PAINT handling, and EndPaint must follow with the same structure.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
    ::EndPaint(m_hWnd, lpPaint);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

BOOL CWnd::LockWindowUpdate()
{
    return ::LockWindowUpdate(m_hWnd);
}

// Windows allows one locked window at a time, and null unlocks whichever that is, so m_hWnd plays
// no part.
void CWnd::UnlockWindowUpdate()
{
    ::LockWindowUpdate(nullptr);
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}

int CWnd::GetScrollPos(int nBar) const
{
    return ::GetScrollPos(m_hWnd, nBar);
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const
{
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags)
{
    return ::EnableScrollBar(m_hWnd, static_cast<UINT>(nSBFlags), nArrowFlags);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

// Returns before the message is handled, so anything wParam or lParam points to must still exist
// when it is.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

namespace {

// Visits each child and, with bDeep, its subtree before the next sibling. With bOnlyPerm, children
// without an attached CWnd are skipped as receivers, but their own children are still searched.
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    // The children are listed first: a handler may create or destroy windows.
    std::vector<HWND> children;
    for (HWND h = ::GetWindow(hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    for (HWND hChild : children) {
        // A handler run for an earlier sibling may have destroyed this one.
        if (!::IsWindow(hChild))
            continue;
        // Attached windows get the message straight through AfxWndProc here, not through the
        // window procedure as SendMessage would do.
        if (!bOnlyPerm)
            ::SendMessage(hChild, message, wParam, lParam);
        else if (CWnd::FromHandlePermanent(hChild))
            AfxWndProc(hChild, message, wParam, lParam);
        // Checked again because the child may have been destroyed while handling the message just
        // delivered.
        if (bDeep && ::IsWindow(hChild))
            SendToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

} // namespace

void CWnd::SendMessageToDescendants(
    UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) const
{
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// With a null lpfnTimer the ticks arrive as WM_TIMER messages. Setting an ID already in use on
// this window replaces that timer.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

// Returns the window that had the focus before. Like other FromHandle results it may be a
// temporary object that DeleteTempMap discards, so keep the HWND if it is needed later.
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

BOOL CWnd::ReleaseCapture()
{
    return ::ReleaseCapture();
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

// For a pop-up window this is the owner, since ::GetParent answers with either.
CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    return FromHandle(::SetParent(m_hWnd, HandleOf(pWndNewParent)));
}

// Child windows have no owner in this sense; GetParent is the call for them.
CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

CWnd* CWnd::GetTopWindow() const
{
    return FromHandle(::GetTopWindow(m_hWnd));
}

CWnd* CWnd::GetNextWindow(UINT nFlag) const
{
    return FromHandle(::GetWindow(m_hWnd, nFlag));
}

namespace {

// The class record of the frame window class, once some module defines it.
const CRuntimeClass* FrameWndClass()
{
    return CRuntimeClass::FromName("CFrameWnd");
}

CWnd* FindParentFrame(HWND hWnd)
{
    // Looked up on each call because the frame class may be registered later; until then no window
    // counts as a frame.
    const CRuntimeClass* pFrameClass = FrameWndClass();
    if (!pFrameClass)
        return nullptr;
    // Starts at the parent, so the window itself is never the answer. The walk also passes from a
    // pop-up to its owner, so a dialog owned by a frame finds that frame.
    for (HWND h = ::GetParent(hWnd); h; h = ::GetParent(h))
        if (CWnd* pWnd = CWnd::FromHandlePermanent(h); pWnd && pWnd->IsKindOf(pFrameClass))
            return pWnd;
    return nullptr;
}

} // namespace

// CFrameWnd derives from CWnd alone, so a frame's CWnd address is its CFrameWnd address.
CFrameWnd* CWnd::GetParentFrame() const
{
    return m_hWnd ? reinterpret_cast<CFrameWnd*>(FindParentFrame(m_hWnd)) : nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (!m_hWnd)
        return nullptr;
    const CRuntimeClass* pFrameClass = FrameWndClass();
    // A frame starts with itself here, unlike in GetParentFrame, so an outermost frame returns
    // itself.
    CWnd* pFrame = pFrameClass && IsKindOf(pFrameClass) ? const_cast<CWnd*>(this) : FindParentFrame(m_hWnd);
    // Climbs from frame to frame until none lies outside: from a view inside an MDI child, first
    // the child frame, then the main frame.
    while (pFrame) {
        CWnd* pOuter = FindParentFrame(pFrame->m_hWnd);
        if (!pOuter)
            break;
        pFrame = pOuter;
    }
    return reinterpret_cast<CFrameWnd*>(pFrame);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd;
    // Stops at the first window without WS_CHILD and so does not go on to a pop-up's owner, as
    // GetTopLevelOwner does.
    while (hWnd && (::GetWindowLongPtr(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    return FromHandle(hWnd);
}

CWnd* CWnd::GetTopLevelOwner() const
{
    HWND hWnd = m_hWnd;
    // Follows parents and owners alike until there is none, so a dialog's control leads past the
    // dialog to the window that owns it.
    for (HWND hOwner; hWnd && (hOwner = ::GetParent(hWnd)) != nullptr;)
        hWnd = hOwner;
    return FromHandle(hWnd);
}

CWnd* CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}

CWnd* CWnd::WindowFromPoint(POINT point)
{
    return FromHandle(::WindowFromPoint(point));
}

// The point is in client coordinates and only direct children are tested. A point inside the
// window but outside its children gives the window itself.
CWnd* CWnd::ChildWindowFromPoint(POINT point) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, point));
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString)
{
    ::SetWindowText(::GetDlgItem(m_hWnd, nID), lpszString);
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const
{
    return ::GetWindowText(::GetDlgItem(m_hWnd, nID), lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first so that a missing control leaves an empty string, not the caller's old text.
    rString.Empty();
    HWND hWndItem = ::GetDlgItem(m_hWnd, nID);
    if (!hWndItem)
        return 0;
    FromHandle(hWndItem)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    CString text;
    // The same bits print differently: 0xFFFFFFFF gives "-1" when signed and "4294967295" when
    // not.
    if (bSigned)
        text.Format("%d", static_cast<int>(nValue));
    else
        text.Format("%u", nValue);
    SetDlgItemText(nID, text);
}

// Returns 0 both for a failed conversion and for a real zero; only *lpTrans tells them apart. It
// is set to FALSE first, so each early return reports failure.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    if (lpTrans)
        *lpTrans = FALSE;
    CString text;
    if (!::GetDlgItem(m_hWnd, nID))
        return 0;
    GetDlgItemText(nID, text);
    text.TrimLeft();
    text.TrimRight();
    LPCSTR psz = text;
    // strtoll turns empty text into 0 with nothing left over, which the later checks would accept.
    // The minus test also rejects "-0" for an unsigned value.
    if (*psz == '\0' || (!bSigned && *psz == '-'))
        return 0;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(psz, &end, 10);
    // The whole text must be a number: "12a" stops at the "a", and a lone "-" converts nothing, so
    // end stays on it.
    if (*end != '\0' || errno == ERANGE)
        return 0;
    // Parsing in 64 bits lets values beyond 32 bits be seen and refused: 4294967295 passes as
    // unsigned but not as signed.
    if (bSigned ? (value < INT_MIN || value > INT_MAX) : (value < 0 || value > UINT_MAX))
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    // A negative number comes back as its unsigned bit pattern, -1 as 4294967295, so signed
    // callers cast the result to int.
    return static_cast<UINT>(value);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, HandleOf(pWndCtl), bPrevious));
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, HandleOf(pWndCtl), bPrevious));
}

// Nonzero means the message has been processed, and the caller must not translate or dispatch it
// again.
BOOL CWnd::IsDialogMessage(LPMSG lpMsg)
{
    return ::IsDialogMessage(m_hWnd, lpMsg);
}
