// CFrameWnd: a frame window: its menu, accelerators and title from one resource id, the client
// (a view made from a CCreateContext) laid out below and between its control bars, the active
// view, command routing (active view, its document and template, the frame, the application),
// menu and control-bar item states through CCmdUI, the message bar's prompts, and closing with
// the documents' consent.
#pragma once

#include "afx/AfxRes.h"
#include "afx/FrameMessages.h"
#include "afx/Wnd.h"

class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

// Frame styles (the low word of the window style, as the frame classes read it).
#define FWS_ADDTOTITLE 0x00008000L // the caption shows the active document's title
#define FWS_PREFIXTITLE 0x00004000L // ... before the frame's own title
#define FWS_SNAPTOBARS 0x00002000L

// RepositionBars modes.
#define reposDefault 0
#define reposQuery 1 // only measure: the rectangle left (bStretch) or the bars' total size
#define reposExtra 2 // lpRectParam gives extra borders to take off the left-over window's area

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    // The default placement: the system chooses (CW_USEDEFAULT).
    static const CRect rectDefault;

    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Creates the frame with the menu resource lpszMenuName (if any) and the creation context
    // that OnCreateClient receives. The menu becomes the default menu (m_hMenuDefault).
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    // Creates the frame from resource nIDResource: its title is the string's part before the
    // first '\n', its menu and accelerator table carry the same id. Without a context the frame's
    // views get their initial update here.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    BOOL LoadAccelTable(LPCSTR lpszResourceName);

    // ---- Views, documents and frames ----
    CView* GetActiveView() const { return m_pViewActive; }
    // Makes pViewNew the active view: the old one gets OnActivateView(FALSE), the new one
    // (bNotify) OnActivateView(TRUE) and so the focus.
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    // The active view's document, or null.
    virtual CDocument* GetActiveDocument();
    // This frame; an MDI frame gives its active child frame.
    virtual CFrameWnd* GetActiveFrame();
    // A new view of pContext->m_pNewViewClass as child nID; null on failure.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // The active view (or the first pane) gets the initial update, the frame shows (ActivateFrame)
    // when bMakeVisible, and the frame numbers and titles of pDoc are refreshed.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    // Shows the frame: nCmdShow -1 shows a hidden frame normally and restores a minimized one.
    virtual void ActivateFrame(int nCmdShow = -1);
    // The caption: with FWS_ADDTOTITLE the frame's title and the active document's title
    // ("Title - Doc", or "Doc - Title" with FWS_PREFIXTITLE), the document's title followed by
    // ":n" when the document has several frames.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
    // Puts the menu for the active document on the menu bar (SDI frames: nothing to switch).
    virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
    // The menu the frame shows when no document asks for another.
    HMENU GetDefaultMenu() const { return m_hMenuDefault; }
    // The accelerators for the active document, else the frame's.
    virtual HACCEL GetDefaultAccelerator();

    // ---- Layout and control bars ----
    // Places the control bars and gives the rest to the client (child AFX_IDW_PANE_FIRST).
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // The child control bar with id nID (AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR ...), or null.
    CControlBar* GetControlBar(UINT nID);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // The status bar (child AFX_IDW_STATUS_BAR) of the top-level frame, or null.
    virtual CWnd* GetMessageBar();
    // Shows the text, or the prompt of string nID (its part before '\n'), in the message bar.
    void SetMessageText(LPCSTR lpszText);
    void SetMessageText(UINT nID);
    // The prompt for command nID: string nID up to its first '\n' (empty when missing).
    virtual void GetMessageString(UINT nID, CString& rMessage) const;

    // ---- Overrides ----
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The frame's accelerators for key messages.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Frames are made with new; the window's end deletes the object.
    void PostNcDestroy() override;
    // Creates the client: the view of pContext->m_pNewViewClass, if any.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    // TRUE: the frame is a CFrameWnd (a CWnd asking whether a window is a frame).
    virtual BOOL IsFrameWnd() const { return TRUE; }

    // ---- Message handlers ----
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    // Runs the update handler of every item of the popup (CCmdUI); with m_bAutoMenuEnable an item
    // whose command no target handles is disabled.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    // Shows the prompt of the highlighted item; the idle prompt when the menu closes.
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRecalcParent(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

    BOOL m_bAutoMenuEnable = TRUE; // disable menu items that no target handles
    int m_nWindow = -1; // the frame's number among the document's frames; 0 when it is the only one
    HMENU m_hMenuDefault = nullptr; // the frame's own menu (destroyed with the frame)
    HACCEL m_hAccelTable = nullptr; // the frame's accelerators (from resources; not freed)
    UINT m_nIDHelp = 0; // the resource id the frame was loaded from
    // The application's help mode (Shift+F1), kept by the top-level frame, in which windows take
    // no input (afx/FrameWndHelp.cpp).
    BOOL m_bHelpMode = FALSE;

    // ---- Help mode (afx/FrameWndHelp.cpp) ----
    // ID_CONTEXT_HELP: the top-level frame enters help mode: the help pointer over every window,
    // the help-mode prompt in the message bar. Then a menu command, an accelerator or a click on
    // a window of the frame leaves help mode and shows the help for it (WM_COMMANDHELP with
    // HID_BASE_COMMAND + the command, or the context WM_HELPHITTEST gives for the point, else
    // HID_BASE_RESOURCE + the resource of the frame around it); Escape or a right click only
    // leaves it.
    afx_msg void OnContextHelp();
    // Leaves help mode (nothing when not in it).
    void ExitHelpMode();
    // What help mode does with one message of the pump; TRUE when it was used up. Called for
    // every message while m_bHelpMode is set.
    BOOL ProcessHelpMsg(MSG& msg);
    // WM_COMMANDHELP: the application's help for lParam, or for the frame's resource
    // (HID_BASE_RESOURCE + m_nIDHelp) when lParam is 0; FALSE when the frame has no resource.
    afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    // In help mode a menu command or accelerator shows its help instead of running.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    RECT m_rectBorder {}; // extra space around the client that RecalcLayout leaves
    UINT m_nIDTracking = 0; // the prompt to show (set while a menu is open)
    UINT m_nIDLastMessage = 0; // the prompt shown
    BOOL m_bInRecalcLayout = FALSE;
    UINT m_nIdleFlags = 0;
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    friend class CView;
    friend class CDocument;

    // Create with a loaded menu (owned by the frame from now on, null for none).
    BOOL CreateWithMenu(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
        CWnd* pParentWnd, HMENU hMenu, DWORD dwExStyle, CCreateContext* pContext);
    // WM_CREATE's work: the client (OnCreateClient), the idle prompt, the first layout; -1 when
    // the client cannot be made.
    virtual int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    DECLARE_MESSAGE_MAP()
};

// The descendant of hWnd with control id nID, breadth-first at each level, children with the
// same id as their parent first (a splitter's first pane before the splitter); with bOnlyPerm
// only windows that have a CWnd. Null when there is none.
CWnd* AfxGetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm);
