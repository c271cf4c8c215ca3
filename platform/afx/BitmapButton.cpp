// CBitmapButton: loading its four bitmaps, sizing the button to them and drawing the one that
// matches the button's state.
#include "afx/BitmapButton.h"

#include "afx/DC.h"
#include "afx/Diagnostics.h"

// Paints an owner-drawn button from bitmaps held as members. LoadBitmaps fills them, called
// directly or through AutoLoad, which also attaches to a dialog's control and resizes it; DrawItem
// then picks one at each paint. The up image must be loaded before SizeToContent or DrawItem runs,
// since both assert it, while the others may stay empty.
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {

void LoadOptional(CBitmap& bitmap, LPCSTR lpszName)
{
    // The old image goes even when no new name is given, so loading a second set leaves no picture
    // of the first behind.
    bitmap.DeleteObject();
    if (lpszName)
        bitmap.LoadBitmap(lpszName);
}

} // namespace

BOOL CBitmapButton::LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel,
    LPCSTR lpszBitmapResourceFocus, LPCSTR lpszBitmapResourceDisabled)
{
    m_bitmap.DeleteObject();
    if (!m_bitmap.LoadBitmap(lpszBitmapResource)) {
        TRACE("Failed to load the bitmap of a bitmap button\n");
        return FALSE;
    }
    LoadOptional(m_bitmapSel, lpszBitmapResourceSel);
    LoadOptional(m_bitmapFocus, lpszBitmapResourceFocus);
    LoadOptional(m_bitmapDisabled, lpszBitmapResourceDisabled);
    return TRUE;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel,
    UINT nIDBitmapResourceFocus, UINT nIDBitmapResourceDisabled)
{
    // Zero becomes a null name, which LoadOptional skips.
    auto name = [](UINT nID) { return nID ? MAKEINTRESOURCE(nID) : nullptr; };
    return LoadBitmaps(name(nIDBitmapResource), name(nIDBitmapResourceSel), name(nIDBitmapResourceFocus),
        name(nIDBitmapResourceDisabled));
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent)
{
    if (!SubclassDlgItem(nID, pParent))
        return FALSE;
    CString name;
    GetWindowText(name);
    if (name.IsEmpty())
        return FALSE;
    // A button with the text "OK" asks for OKU, OKD, OKF and OKX; of these, only a missing OKU
    // makes the call fail.
    if (!LoadBitmaps(name + "U", name + "D", name + "F", name + "X"))
        return FALSE;
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent()
{
    ASSERT(m_bitmap.m_hObject != nullptr);
    BITMAP bm {};
    if (!m_bitmap.GetBitmap(&bm))
        return;
    SetWindowPos(nullptr, -1, -1, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    ASSERT(m_bitmap.m_hObject != nullptr);
    CBitmap* pBitmap = &m_bitmap;
    UINT state = lpDIS->itemState;
    // Pressed goes before focused and focused before disabled. A state without its own bitmap
    // falls through to the next test, so a pressed, focused button with no down image shows the
    // focus image.
    if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject)
        pBitmap = &m_bitmapSel;
    else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject)
        pBitmap = &m_bitmapFocus;
    else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
        pBitmap = &m_bitmapDisabled;

    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = memDC.SelectObject(pBitmap);
    if (!pOld)
        return;
    CRect rect(lpDIS->rcItem);
    pDC->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, 0, 0, SRCCOPY);
    // GDI lets a bitmap be selected into only one memory DC at a time, so it is taken out again
    // for the next paint.
    memDC.SelectObject(pOld);
}
