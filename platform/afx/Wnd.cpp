// CWnd's core: the window procedure that hands messages to the attached object, creation hooked
// so that the object is attached before the first message, subclassing, message-map dispatch and
// the default procedure.
#include "afx/Wnd.h"

#include "afx/CmdUI.h"
#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"
#include "afx/WinApp.h"
#include "afx/detail/Handles_p.h"
#include "afx/detail/WndCreate_p.h"

#include <new>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CTLCOLOR()
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

namespace {

// The object CreateEx is creating; the creation hook attaches it to the first new window.
CWnd* g_pWndInit = nullptr;
// The message being handled (what Default() passes on).
MSG g_msgCurrent {};
tlv::win::CreateHook g_previousCreateHook = nullptr;

void CreateHookProc(HWND hWnd, const CREATESTRUCT* pcs)
{
    if (CWnd* pWnd = g_pWndInit) {
        g_pWndInit = nullptr;
        pWnd->Attach(hWnd);
        auto* slot = pWnd->GetSuperWndProcAddr();
        auto old = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
        if (old != &AfxWndProc)
            *slot = old;
    }
    if (g_previousCreateHook)
        g_previousCreateHook(hWnd, pcs);
}

// The end of a window's life for its object: the main window's loss ends the pump, then the
// object is detached and told (it may delete itself).
void FinishNcDestroy(CWnd* pWnd)
{
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == pWnd) {
        pApp->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    pWnd->Detach();
    pWnd->PostNcDestroy();
}

// Reports an exception that a handler let escape; it must not unwind into the toolkit.
LRESULT ReportHandlerException(CException* e, const MSG& msg)
{
    LRESULT lResult = 0;
    if (CWinApp* pApp = AfxGetApp())
        lResult = pApp->ProcessWndProcException(e, &msg);
    else
        e->ReportError();
    e->Delete();
    return lResult;
}

LRESULT CallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    MSG saved = g_msgCurrent;
    g_msgCurrent = MSG { hWnd, nMsg, wParam, lParam, 0, { 0, 0 } };
    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        lResult = ReportHandlerException(e, g_msgCurrent);
    } catch (const std::bad_alloc&) {
        lResult = ReportHandlerException(new CMemoryException, g_msgCurrent);
    }
    // A handler of WM_NCDESTROY that did not call CWnd::OnNcDestroy leaves the object attached.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
        FinishNcDestroy(pWnd);
    g_msgCurrent = saved;
    return lResult;
}

// The state of a menu or accelerator command as its update handlers give it.
class CTestCmdUI : public CCmdUI {
public:
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override { }
    void SetRadio(BOOL) override { }
    void SetText(LPCSTR) override { }
};

} // namespace

void tlv::afx::detail::HookWindowCreate(CWnd* pWnd)
{
    static const bool installed = [] {
        g_previousCreateHook = tlv::win::SetCreateHook(&CreateHookProc);
        return true;
    }();
    (void)installed;
    g_pWndInit = pWnd;
}

void tlv::afx::detail::UnhookWindowCreate(CWnd* pWnd)
{
    if (g_pWndInit == pWnd)
        g_pWndInit = nullptr;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    return CallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

CScrollBar* AfxScrollBarFromHandle(HWND hWndScrollBar)
{
    // CScrollBar derives from CWnd alone, so the object address is the CWnd's.
    return reinterpret_cast<CScrollBar*>(CWnd::FromHandle(hWndScrollBar));
}

CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        TRACE("Warning: destroying a window from its object's destructor\n");
        DestroyWindow();
    }
}

const MSG* CWnd::GetCurrentMessage()
{
    return &g_msgCurrent;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    ASSERT(m_hWnd == nullptr);
    CREATESTRUCT cs { lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
        static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle };
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    tlv::afx::detail::HookWindowCreate(this);
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
        cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    tlv::afx::detail::UnhookWindowCreate(this); // the class was unknown: no window was made
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, tlv::afx::detail::HwndOf(pParentWnd),
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
    CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    ASSERT(pParentWnd != nullptr);
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr) {
        VERIFY(AfxEnsureWndClasses());
        cs.lpszClass = AFX_WND;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    HWND hWnd = m_hWnd;
    if (!hWnd)
        return FALSE;
    // A permanent object is detached by WM_NCDESTROY and may be deleted by PostNcDestroy, so it
    // is not touched afterwards; any other one just forgets the handle.
    bool permanent = FromHandlePermanent(hWnd) == this;
    BOOL bResult = ::DestroyWindow(hWnd);
    if (!permanent)
        m_hWnd = nullptr;
    return bResult;
}

void CWnd::PostNcDestroy() { }

void CWnd::PreSubclassWindow() { }

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    WNDPROC* slot = GetSuperWndProcAddr();
    // A class-wide slot keeps the procedure of the first window subclassed.
    if (old != &AfxWndProc && (slot == &m_pfnSuper || *slot == nullptr))
        *slot = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    ASSERT(pParent != nullptr);
    HWND hWndControl = ::GetDlgItem(tlv::afx::detail::HwndOf(pParent), static_cast<int>(nID));
    return hWndControl ? SubclassWindow(hWndControl) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    ASSERT(m_hWnd != nullptr);
    WNDPROC* slot = GetSuperWndProcAddr();
    if (*slot)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*slot));
    m_pfnSuper = nullptr;
    return Detach();
}

WNDPROC* CWnd::GetSuperWndProcAddr()
{
    return &m_pfnSuper;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WNDPROC super = *GetSuperWndProcAddr())
        return ::CallWindowProc(super, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(g_msgCurrent.message, g_msgCurrent.wParam, g_msgCurrent.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 0;
        return TRUE;
    }

    UINT nLookup = message;
    int nCode = 0;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        nLookup = WM_CTLCOLOR;
        nCode = static_cast<int>(message - WM_CTLCOLORMSGBOX);
    }
    const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(nLookup);
    if (!pEntry)
        return FALSE;
    AFX_MSGPARAMS params;
    params.message = message;
    params.wParam = wParam;
    params.lParam = lParam;
    params.nCode = nCode;
    pEntry->pfn(this, params);
    lResult = params.lResult;
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);

    if (hWndCtrl == nullptr) {
        // A menu item or accelerator: a command its update handler disables is dropped, as the
        // state may have changed since the menu was shown.
        if (nID == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        nCode = CN_COMMAND;
    } else {
        if (CWnd* pChild = FromHandlePermanent(hWndCtrl);
            pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (CWnd* pWnd = FromHandlePermanent(hWnd); pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

void CWnd::OnNcDestroy()
{
    Default();
    FinishNcDestroy(this);
}
