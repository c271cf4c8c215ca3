// The GDI object wrappers: attachment, the handle map (temporary wrappers are made of the class
// that matches the object's type) and the Create functions of each kind.
#include "afx/GdiObject.h"

#include "afx/DC.h"
#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"
#include "afx/ResourceHandle.h"
#include "afx/detail/HandleMap_p.h"

// Ties each C++ wrapper to one GDI handle and decides who deletes it. The Create and Load
// functions take a raw handle from GDI and hand it to Attach, which registers the pair in a single
// map shared by all the kinds; FromHandle goes the other way, from a handle to a wrapper.
// DeleteObject, which the destructor also calls, undoes the pairing through Detach and then frees
// the handle unless m_bShared marks it as the system's. Attach and Detach both clear that flag, so
// the order around them matters.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNCREATE(CFont, CGdiObject)
IMPLEMENT_DYNCREATE(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CBrush, CGdiObject)
IMPLEMENT_DYNCREATE(CPen, CGdiObject)
IMPLEMENT_DYNCREATE(CRgn, CGdiObject)

namespace {

tlv::afx::detail::HandleMap<HGDIOBJ, CGdiObject>& GdiMap()
{
    // Built on first use. The callback empties a wrapper, so a destructor that runs afterwards
    // finds no handle and leaves the GDI object alone.
    static tlv::afx::detail::HandleMap<HGDIOBJ, CGdiObject> map(
        [](CGdiObject* p) { p->m_hObject = nullptr; });
    return map;
}

// The typed FromHandle functions downcast without a check, so the class chosen here must match the
// object's type. The handle is stored directly, not through Attach.
CGdiObject* NewWrapperFor(HGDIOBJ hObject)
{
    CGdiObject* p = nullptr;
    switch (::GetObjectType(hObject)) {
    case OBJ_FONT:
        p = new CFont;
        break;
    case OBJ_BITMAP:
        p = new CBitmap;
        break;
    case OBJ_BRUSH:
        p = new CBrush;
        break;
    case OBJ_PEN:
        p = new CPen;
        break;
    case OBJ_REGION:
        p = new CRgn;
        break;
    default:
        p = new CGdiObject;
        break;
    }
    p->m_hObject = hObject;
    return p;
}

} // namespace

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    // Reading the pointer through a volatile local stops the compiler from dropping the null test
    // on the grounds that this cannot be null.
    const CGdiObject* volatile self = this;
    return self ? self->m_hObject : nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return GdiMap().FromHandle(hObject, &NewWrapperFor);
}

// A pointer FromHandle returned for a handle with no attached wrapper must not be kept past this
// call.
void CGdiObject::DeleteTempMap()
{
    GdiMap().DeleteTemp();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    ASSERT(m_hObject == nullptr);
    if (!GdiMap().Attach(m_hObject, hObject, this))
        return FALSE;
    // A newly attached handle counts as owned, so callers that attach a system object set the flag
    // after Attach, not before.
    m_bShared = FALSE;
    return TRUE;
}

// Ownership passes to the caller: the GDI object lives on and this wrapper will no longer delete
// it.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = GdiMap().Detach(m_hObject, this);
    m_bShared = FALSE;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Saved first because Detach clears the flag; read afterwards, it would send stock objects to
    // ::DeleteObject.
    BOOL bShared = m_bShared;
    HGDIOBJ hObject = Detach();
    // A shared object is only detached, yet that still reports TRUE.
    return bShared ? TRUE : ::DeleteObject(hObject);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObject(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const
{
    return static_cast<UINT>(::GetObjectType(m_hObject));
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    BOOL bResult = Attach(::GetStockObject(nIndex));
    // Set from the result, so a failed attach does not leave the wrapper marked as shared.
    m_bShared = bResult;
    return bResult;
}

CFont* CFont::FromHandle(HFONT hFont)
{
    return static_cast<CFont*>(CGdiObject::FromHandle(hFont));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    return Attach(::CreateFontIndirect(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
    BYTE nPitchAndFamily, LPCSTR lpszFacename)
{
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
        cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    // Returns the number of bytes GDI stored, or 0 on failure, as do the other GetObject-based
    // getters.
    return GetObject(sizeof(LOGFONT), pLogFont);
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap));
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    return Attach(::LoadBitmap(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    // The number travels in the low word of the pointer, so it must fit in 16 bits.
    return LoadBitmap(MAKEINTRESOURCE(nIDResource));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap)
{
    return Attach(::CreateBitmapIndirect(lpBitmap));
}

// A memory DC that still has its initial bitmap selected gives a monochrome result; pass the DC of
// the target window or screen for colour.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    return GetObject(sizeof(BITMAP), pBitMap);
}

CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor))
        AfxThrowResourceException();
}

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    return Attach(::CreateHatchBrush(nIndex, crColor));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    ASSERT(pBitmap != nullptr);
    return Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject)));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
    return Attach(::CreateBrushIndirect(lpLogBrush));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    BOOL bResult = Attach(::GetSysColorBrush(nIndex));
    m_bShared = bResult;
    return bResult;
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const
{
    return GetObject(sizeof(LOGBRUSH), pLogBrush);
}

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (!CreatePen(nPenStyle, nWidth, crColor))
        AfxThrowResourceException();
}

CPen* CPen::FromHandle(HPEN hPen)
{
    return static_cast<CPen*>(CGdiObject::FromHandle(hPen));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen)
{
    return Attach(::CreatePenIndirect(lpLogPen));
}

int CPen::GetLogPen(LOGPEN* pLogPen) const
{
    return GetObject(sizeof(LOGPEN), pLogPen);
}

CRgn* CRgn::FromHandle(HRGN hRgn)
{
    return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn));
}

// The right and bottom edges lie outside the region: with 0, 0, 10, 10, PtInRegion accepts (9, 9)
// but not (10, 10).
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return Attach(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return Attach(::CreateRectRgnIndirect(lpRect));
}

// The result is written into the region this wrapper already holds, so one must have been created
// first. The return value is the kind of region produced, or ERROR.
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : nullptr,
        pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr, nCombineMode);
}

int CRgn::CopyRgn(CRgn* pRgnSrc)
{
    // Copies the shape, not the handle, so each wrapper keeps a region of its own to delete.
    return ::CombineRgn(*this, *pRgnSrc, nullptr, RGN_COPY);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    return ::GetRgnBox(*this, lpRect);
}

int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn(*this, x, y);
}

int CRgn::OffsetRgn(POINT point)
{
    return OffsetRgn(point.x, point.y);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::PtInRegion(POINT point) const
{
    return PtInRegion(point.x, point.y);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    // The new rectangle is copied into the existing region through a temporary one, so m_hObject
    // and its map entry stay unchanged.
    HRGN hRect = ::CreateRectRgn(x1, y1, x2, y2);
    ::CombineRgn(*this, hRect, nullptr, RGN_COPY);
    ::DeleteObject(hRect);
}

void CRgn::SetRectRgn(LPCRECT lpRect)
{
    SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}
