// The class library's window classes: the fixed ones its windows use ("AfxWnd", frames and views,
// the MDI frame, control bars) and the generated ones of AfxRegisterWndClass.
#include "afx/Wnd.h"

#include "afx/Exceptions.h"
#include "afx/WinApp.h"

#include <cstdio>
#include <set>
#include <string>

namespace {

BOOL RegisterIfMissing(LPCSTR lpszClassName, UINT nStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    WNDCLASS wc {};
    if (::GetClassInfo(AfxGetInstanceHandle(), lpszClassName, &wc))
        return TRUE;
    wc.style = nStyle;
    // Windows of these classes are subclassed with AfxWndProc when their object creates them;
    // without an object they behave as plain default windows.
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = lpszClassName;
    return ::RegisterClass(&wc) != 0;
}

HBRUSH ColorBrush(int nIndex)
{
    return reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(nIndex + 1));
}

} // namespace

BOOL AfxEnsureWndClasses()
{
    HCURSOR hArrow = ::LoadCursor(nullptr, IDC_ARROW);
    BOOL bResult = RegisterIfMissing(AFX_WND, CS_DBLCLKS, hArrow, nullptr, nullptr);
    bResult &= RegisterIfMissing(
        AFX_WNDFRAMEORVIEW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, hArrow, ColorBrush(COLOR_WINDOW), nullptr);
    bResult
        &= RegisterIfMissing(AFX_WNDMDIFRAME, CS_DBLCLKS, hArrow, ColorBrush(COLOR_APPWORKSPACE), nullptr);
    bResult &= RegisterIfMissing(AFX_WNDCONTROLBAR, CS_DBLCLKS, hArrow, ColorBrush(COLOR_BTNFACE), nullptr);
    return bResult;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // The names live as long as the program: window classes keep being looked up by them.
    static std::set<std::string> s_names;
    char name[128];
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()),
        nClassStyle, static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
        static_cast<void*>(hIcon));
    LPCSTR lpszName = s_names.emplace(name).first->c_str();
    if (!RegisterIfMissing(lpszName, nClassStyle, hCursor, hbrBackground, hIcon))
        AfxThrowResourceException();
    return lpszName;
}
