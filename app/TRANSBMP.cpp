// CTransparentBitmap: builds the two-colour image strip from a bitmap resource and a mask of its
// transparent colour.
#include "app/TRANSBMP.h"

namespace {

// Where the mask is 1 the selected brush is painted, where it is 0 the destination stays (DSPDxax).
constexpr DWORD kRopMaskedPattern = 0x00E20746;

} // namespace

BOOL CTransparentBitmap::Prepare(CDC* pDC, CBrush* pbr1, CBrush* pbr2)
{
    CBitmap bmImage;
    if (!bmImage.LoadBitmap(static_cast<UINT>(m_nIDResource)))
        return FALSE;
    BITMAP bm {};
    bmImage.GetObject(sizeof(bm), &bm);
    const int w = bm.bmWidth;
    const int h = bm.bmHeight;

    DeleteObject();
    if (!CreateCompatibleBitmap(pDC, w, 2 * h))
        return FALSE;

    CDC dcImage;
    CDC dcTarget;
    CDC dcMask;
    if (!dcImage.CreateCompatibleDC(pDC) || !dcTarget.CreateCompatibleDC(pDC)
        || !dcMask.CreateCompatibleDC(pDC))
        return FALSE;
    CBitmap bmMask;
    if (!bmMask.CreateBitmap(w, h, 1, 1, nullptr))
        return FALSE;

    CBitmap* pOldImage = dcImage.SelectObject(&bmImage);
    CBitmap* pOldTarget = dcTarget.SelectObject(this);
    CBitmap* pOldMask = dcMask.SelectObject(&bmMask);

    dcTarget.BitBlt(0, 0, w, h, &dcImage, 0, 0, SRCCOPY);
    dcTarget.BitBlt(0, h, w, h, &dcImage, 0, 0, SRCCOPY);

    // Copying colour to monochrome makes the background colour 1 and everything else 0.
    COLORREF crOldImageBk = dcImage.SetBkColor(dcImage.GetPixel(0, 0));
    dcMask.BitBlt(0, 0, w, h, &dcImage, 0, 0, SRCCOPY);
    dcImage.SetBkColor(crOldImageBk);

    // The mask goes back to colour as black (0) and white (1) before the raster operation.
    COLORREF crOldText = dcTarget.SetTextColor(RGB(0, 0, 0));
    COLORREF crOldBk = dcTarget.SetBkColor(RGB(255, 255, 255));
    CBrush* pOldBrush = dcTarget.SelectObject(pbr1);
    dcTarget.BitBlt(0, 0, w, h, &dcMask, 0, 0, kRopMaskedPattern);
    dcTarget.SelectObject(pbr2);
    dcTarget.BitBlt(0, h, w, h, &dcMask, 0, 0, kRopMaskedPattern);
    dcTarget.SelectObject(pOldBrush);
    dcTarget.SetTextColor(crOldText);
    dcTarget.SetBkColor(crOldBk);

    dcMask.SelectObject(pOldMask);
    dcTarget.SelectObject(pOldTarget);
    dcImage.SelectObject(pOldImage);
    return TRUE;
}
