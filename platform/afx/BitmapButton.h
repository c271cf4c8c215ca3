// CBitmapButton: an owner-drawn push button showing one of up to four bitmaps (up, down, focused,
// disabled) from the resource module.
#pragma once

#include "afx/Button.h"
#include "afx/GdiObject.h"

class CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton() = default;

    // Loads the bitmaps; the up image is required, the others may be null (the up image is used).
    BOOL LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel = nullptr,
        LPCSTR lpszBitmapResourceFocus = nullptr, LPCSTR lpszBitmapResourceDisabled = nullptr);
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
        UINT nIDBitmapResourceDisabled = 0);
    // Subclasses the dialog's button nID, loads the bitmaps named after its text with the letters
    // U, D, F and X appended (up, down, focused, disabled) and sizes the button to them.
    BOOL AutoLoad(UINT nID, CWnd* pParent);
    // Resizes the button to its up bitmap.
    void SizeToContent();

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
};
