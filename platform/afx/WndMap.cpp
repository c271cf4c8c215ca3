// The window handle map: the CWnd attached to each HWND, and the temporary CWnd objects that
// FromHandle makes for windows without one.
#include "afx/Wnd.h"

#include "afx/DC.h"
#include "afx/Diagnostics.h"
#include "afx/GdiObject.h"
#include "afx/Menu.h"
#include "afx/detail/HandleMap_p.h"

namespace {

tlv::afx::detail::HandleMap<HWND, CWnd>& WndMap()
{
    static tlv::afx::detail::HandleMap<HWND, CWnd> map([](CWnd* p) { p->m_hWnd = nullptr; });
    return map;
}

} // namespace

CWnd* CWnd::FromHandle(HWND hWnd)
{
    return WndMap().FromHandle(hWnd, [](HWND h) {
        auto* p = new CWnd;
        p->m_hWnd = h;
        return p;
    });
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? WndMap().LookupPermanent(hWnd) : nullptr;
}

void CWnd::DeleteTempMap()
{
    WndMap().DeleteTemp();
}

BOOL CWnd::Attach(HWND hWndNew)
{
    ASSERT(m_hWnd == nullptr);
    if (FromHandlePermanent(hWndNew))
        return FALSE;
    return WndMap().Attach(m_hWnd, hWndNew, this) ? TRUE : FALSE;
}

HWND CWnd::Detach()
{
    return WndMap().Detach(m_hWnd, this);
}

HWND CWnd::GetSafeHwnd() const
{
    // Callers write pWnd->GetSafeHwnd() with pWnd possibly null; reading `this` through a volatile
    // keeps the compiler from assuming it is never null.
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
}

namespace {

int g_nTempMapLocks = 0;

} // namespace

void AfxLockTempMaps()
{
    ++g_nTempMapLocks;
}

BOOL AfxUnlockTempMaps()
{
    ASSERT(g_nTempMapLocks > 0);
    if (g_nTempMapLocks > 0)
        --g_nTempMapLocks;
    return g_nTempMapLocks == 0;
}

void AfxDeleteTempMaps()
{
    if (g_nTempMapLocks > 0)
        return;
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
}
