// CWnd, the class library's window object: the HWND it is attached to through the handle map,
// creation with the window hooked before its first message, subclassing, the window functions as
// members, and the default message handlers that message maps bind to.
#pragma once

#include "afx/CmdTarget.h"
#include "afx/GdiTypes.h"
#include "afx/String.h"

class CDC;
class CDataExchange;
class CFont;
class CMenu;
class CScrollBar;
class CFrameWnd;
struct CCreateContext;
struct COMPAREITEMSTRUCT;
struct DELETEITEMSTRUCT;
using LPCOMPAREITEMSTRUCT = COMPAREITEMSTRUCT*;
using LPDELETEITEMSTRUCT = DELETEITEMSTRUCT*;

// The window procedure of every window a CWnd is attached to by Create or subclassing: finds the
// CWnd in the handle map and calls its WindowProc.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// The class library's own window classes, registered on first use (AfxWndProc, CS_DBLCLKS):
// "AfxWnd" (no background), "AfxFrameOrView" (window-colour background, arrow cursor),
// "AfxMDIFrame" (application-workspace background), "AfxControlBar" (button-face background).
#define AFX_WND "AfxWnd"
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView"
#define AFX_WNDMDIFRAME "AfxMDIFrame"
#define AFX_WNDCONTROLBAR "AfxControlBar"
// Registers the class library's classes; TRUE when they exist afterwards.
BOOL AfxEnsureWndClasses();

// A class name for windows with the given class style, cursor, background and icon, registered
// on first use with those values; the same arguments give the same name. The text stays valid for
// the whole run.
LPCSTR AfxRegisterWndClass(
    UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    // Destroys a window still attached (DestroyWindow); a window that outlives its object must be
    // detached first.
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    operator HWND() const { return m_hWnd; }
    // m_hWnd, or null when called through a null CWnd pointer (a common idiom of callers).
    HWND GetSafeHwnd() const;
    BOOL operator==(const CWnd& wnd) const { return m_hWnd == wnd.m_hWnd; }
    BOOL operator!=(const CWnd& wnd) const { return m_hWnd != wnd.m_hWnd; }

    // ---- The handle map ----
    // The CWnd attached to hWnd; for a window without one, a temporary CWnd that lives until the
    // next idle pass (AfxDeleteTempMaps). Null for a null handle.
    static CWnd* FromHandle(HWND hWnd);
    // The CWnd attached to hWnd with Attach, Create or subclassing, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Frees the temporary CWnd objects made by FromHandle.
    static void DeleteTempMap();
    // Attaches an existing window to this object (which must have none); FALSE when hWndNew is
    // null or already has a CWnd.
    BOOL Attach(HWND hWndNew);
    // Removes the attachment and returns the handle; the window goes on existing.
    HWND Detach();

    // Attaches the window and routes its messages through AfxWndProc, keeping its previous
    // procedure as the one Default() and DefWindowProc call.
    BOOL SubclassWindow(HWND hWnd);
    // SubclassWindow on pParent's child with id nID.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Puts the previous procedure back and detaches; returns the handle.
    HWND UnsubclassWindow();

    // ---- Creation and destruction ----
    // Creates a child window (WS_CHILD is added) of class lpszClassName (null: "AfxWnd") with
    // id nID. The window is attached before it receives its first message (WM_NCCREATE).
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    // Creates any window; PreCreateWindow may change the CREATESTRUCT first. nIDorHMenu is the
    // child id of child windows and the menu of others.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
        int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // Creates this object's window as a modeless dialog from the dialog resource
    // lpszTemplateName (a name or MAKEINTRESOURCE id) of the resource module, owned by (or, for a
    // WS_CHILD template, child of) pParentWnd. The object is attached before the window's first
    // message, as with CreateEx, whatever class the object is (a form-like view, not only a
    // CDialog). FALSE when the template is missing or the dialog cannot be made; an object whose
    // window was made and destroyed during creation has had its PostNcDestroy.
    BOOL CreateDlg(LPCSTR lpszTemplateName, CWnd* pParentWnd);
    // Applies the dialog initialisation data (RT_DLGINIT) of lpszResourceName to the controls. The
    // resource compiler writes no such data, so there is nothing to apply: TRUE.
    BOOL ExecuteDlgInit(LPCSTR lpszResourceName);

    // ---- Overridables ----
    // Called by CreateEx before the window is made; FALSE stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after WM_NCDESTROY once the window is detached; frame windows delete themselves here.
    virtual void PostNcDestroy();
    // Called with every input message before it is translated and dispatched, for this window and
    // each of its parents in turn; TRUE means the message was handled and is not dispatched.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The window's procedure: OnWndMsg, then DefWindowProc for what the map does not handle.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Dispatches through the message map (and OnCommand for WM_COMMAND); TRUE when handled, with
    // the result in *pResult.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The previous procedure of a subclassed window (*GetSuperWndProcAddr()), else ::DefWindowProc.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Where the procedure that DefWindowProc calls is kept: the object's own slot by default. A
    // class whose windows all share one underlying procedure may return the address of a static.
    virtual WNDPROC* GetSuperWndProcAddr();
    // WM_COMMAND: a menu or accelerator command (ignored while its update handler disables it),
    // or a control notification, which the control's OnChildNotify may take first; then
    // OnCmdMsg(id, code). TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A message a parent got about this control (WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM,
    // WM_COMPAREITEM, WM_DELETEITEM, WM_CTLCOLORxxx), offered to the control first. TRUE when the
    // control handled it (result in *pResult when not null).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Calls the default procedure with the message being handled now (its original parameters).
    LRESULT Default();
    // The message AfxWndProc is handling now (the innermost one while sends nest).
    static const MSG* GetCurrentMessage();
    // Called by SubclassWindow before the window's procedure is replaced.
    virtual void PreSubclassWindow();

    // Calls PreTranslateMessage of pMsg's window and of its parents up to hWndStop (included);
    // TRUE when one of them handled the message.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

    // ---- Window state ----
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes the style bits: removes dwRemove and adds dwAdd; TRUE when the style changed.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);

    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const; // null when the window uses the system font

    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsChild(const CWnd* pWnd) const;

    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    void BringWindowToTop();
    // Centres the window over pAlternateOwner (null: its parent for a child, its owner or the
    // main window for a pop-up, else the screen), kept inside the screen.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);

    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;

    // ---- Painting ----
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hrgnUpdate = nullptr,
        UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    // A DC on the client area (temporary CDC, freed on idle); give it back with ReleaseDC.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
    void EndPaint(LPPAINTSTRUCT lpPaint);
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();

    // ---- Scroll bars of the window (nBar SB_VERT or SB_HORZ) ----
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);

    // ---- Messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Sends the message to every child (and with bDeep to their children); with bOnlyPerm only to
    // windows that have a CWnd, through its WindowProc.
    void SendMessageToDescendants(
        UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE, BOOL bOnlyPerm = FALSE) const;
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // ---- Focus, capture, activation ----
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    static BOOL ReleaseCapture();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();

    // ---- Relations ----
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetOwner() const;
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    // The nearest ancestor that is a frame window (its CWnd is a CFrameWnd); null when there is
    // none. GetTopLevelFrame: this window or the outermost such frame.
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    // The outermost non-child ancestor (this window when it is not a child).
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    static CWnd* GetDesktopWindow();
    static CWnd* WindowFromPoint(POINT point);
    CWnd* ChildWindowFromPoint(POINT point) const;

    // ---- Dialog-item helpers ----
    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    UINT IsDlgButtonChecked(int nIDButton) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;

    // ---- Dialog data exchange (dialogs, form views) ----
    // Runs DoDataExchange: bSaveAndValidate TRUE moves control values into members (validating),
    // FALSE moves members into the controls. FALSE when a validation failed: the user has been
    // told and the focus is on the control at fault.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Calls the DDX_ and DDV_ functions for this window's controls; the base does nothing.
    virtual void DoDataExchange(CDataExchange* pDX);
    // The dialog keyboard interface (Tab, arrows, Enter, Escape, mnemonics) for a message meant for
    // this window or its controls; TRUE when the message was handled (and must not be dispatched).
    BOOL IsDialogMessage(LPMSG lpMsg);

    // ---- Menus ----
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();

    // ---- Control-bar layout (afx/ControlBar.h) ----
    // Lays out the child control bars with ids nIDFirst..nIDLast (WM_SIZEPARENT, in z-order) in
    // lpRectClient (null: the client area) and gives what is left to the child nIDLeftOver.
    // nFlag reposQuery only measures into lpRectParam; reposExtra takes lpRectParam's sides off the
    // left-over area. bStretch: bars span the whole side.
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = 0,
        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);

    // A message box owned by this window; lpszCaption null gives the application's name.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = 0 /* MB_OK */);

    // ---- Default message handlers: each passes the message to Default() unless noted ----
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    // Detaches the object and calls PostNcDestroy after the default processing.
    afx_msg void OnNcDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnClose();
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnInitMenu(CMenu* pMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    // The four owner-draw handlers first offer the request to the control's OnChildNotify
    // (CListBox::DrawItem and the like), then call Default().
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg int OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    afx_msg void OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT lpDeleteItemStruct);
    // Offered to the control first as well; nCtlColor is a CTLCOLOR_ value.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnFontChange();
    afx_msg void OnSysColorChange();
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnCancelMode();
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnChildActivate();
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);

protected:
    // The procedure the window had before subclassing, called by DefWindowProc.
    WNDPROC m_pfnSuper = nullptr;

    DECLARE_MESSAGE_MAP()
};

// Frees the temporary objects made by the FromHandle functions (windows, DCs, GDI objects,
// menus); the application's idle pass calls it. Nothing is freed while the maps are locked.
void AfxDeleteTempMaps();
// Keeps the temporary objects alive (nesting) while code that may hold them is still running, as
// during idle passes of a modal loop started from a handler. Unlock returns TRUE when the last
// lock went.
void AfxLockTempMaps();
BOOL AfxUnlockTempMaps();

// The window messages' ON_ macros.
#include "afx/WndMessages.h"
