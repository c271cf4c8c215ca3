// CDC: attachment, the DC handle map, and the drawing, attribute, mapping, clipping and text
// functions over the windowing layer's DC calls; the window DC classes.
#include "afx/DC.h"

#include "afx/Diagnostics.h"
#include "afx/Exceptions.h"
#include "afx/Wnd.h"
#include "afx/detail/HandleMap_p.h"
#include "afx/detail/Handles_p.h"

// Wraps GDI device contexts in objects and forwards their calls to the windowing layer. Each
// object carries two handles: m_hDC takes drawing and state changes, while m_hAttribDC answers
// queries such as text colour, text measurement and coordinate conversion; Attach makes both the
// same. The map behind DCMap ties handles to objects, and FromHandle goes through it to wrap a
// handle that came from elsewhere. CreateCompatibleDC marks the object as owner, which makes
// DeleteDC destroy the handle instead of just letting go of it. The window DC classes acquire
// their handle in the constructor and give it back in the destructor, before the base destructor
// runs.
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// The one map for all DC wrappers, built on first use. The function given to it clears both
// handles of a wrapper; ~CDC then finds no handle and neither detaches nor deletes a DC that the
// wrapper never owned.
tlv::afx::detail::HandleMap<HDC, CDC>& DCMap()
{
    static tlv::afx::detail::HandleMap<HDC, CDC> map([](CDC* p) {
        p->m_hDC = nullptr;
        p->m_hAttribDC = nullptr;
    });
    return map;
}

// Lets callers pass a null CDC pointer on as a null handle, which some GDI calls accept with a
// meaning of its own.
HDC HandleOf(const CDC* pDC)
{
    return pDC ? pDC->m_hDC : nullptr;
}

// The same for pens, brushes and other GDI objects. For a CDC pointer both overloads match equally
// well, and the non-template one above is chosen.
template<typename T> HGDIOBJ HandleOf(const T* pObject)
{
    return pObject ? pObject->m_hObject : nullptr;
}

} // namespace

// An owned DC is destroyed; a merely attached one is only taken out of the map and stays valid for
// whoever created it.
CDC::~CDC()
{
    if (m_bOwnsDC)
        DeleteDC();
    else if (m_hDC)
        Detach();
}

HDC CDC::GetSafeHdc() const
{
    // The volatile copy makes the compiler really test the pointer; it could otherwise drop the
    // test, since this may be assumed non-null.
    const CDC* volatile self = this;
    return self ? self->m_hDC : nullptr;
}

CDC* CDC::FromHandle(HDC hDC)
{
    // The function builds a wrapper for a handle. It fills both handles directly instead of
    // calling Attach and leaves m_bOwnsDC alone, so the wrapper does not take the DC over.
    return DCMap().FromHandle(hDC, [](HDC h) {
        auto* p = new CDC;
        p->m_hDC = h;
        p->m_hAttribDC = h;
        return p;
    });
}

void CDC::DeleteTempMap()
{
    DCMap().DeleteTemp();
}

BOOL CDC::Attach(HDC hDC)
{
    // An object holds one DC at a time; detach or delete the old one first, or its handle would be
    // lost.
    ASSERT(m_hDC == nullptr);
    if (!DCMap().Attach(m_hDC, hDC, this))
        return FALSE;
    // The map is given m_hDC to fill, so just the attribute handle remains to be set. Queries and
    // drawing now address the same DC.
    m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hDC = DCMap().Detach(m_hDC, this);
    m_hAttribDC = nullptr;
    // Ownership ends with the attachment: the caller receives the handle and, if it was an owned
    // one, must delete it.
    m_bOwnsDC = FALSE;
    return hDC;
}

// With a null pDC the memory DC is made compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    if (!Attach(::CreateCompatibleDC(HandleOf(pDC))))
        return FALSE;
    // Set only after Attach succeeded, so that DeleteDC never destroys a handle this object did
    // not take.
    m_bOwnsDC = TRUE;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Read before Detach, which resets the flag. Detaching comes before the deletion so that the
    // map no longer lists the handle once the system is free to reuse its value.
    BOOL bOwns = m_bOwnsDC;
    HDC hDC = Detach();
    // For a DC that is not owned, TRUE means only that it was detached.
    return bOwns ? ::DeleteDC(hDC) : TRUE;
}

// Splits queries from drawing, for example to measure on one device and draw on another. The map
// is not involved and ownership does not change.
void CDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
}

void CDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
}

void CDC::ReleaseAttribDC()
{
    m_hAttribDC = nullptr;
}

// Drops the handle without telling the map or releasing the DC.
void CDC::ReleaseOutputDC()
{
    m_hDC = nullptr;
}

CWnd* CDC::GetWindow() const
{
    return nullptr;
}

// Returns the object selected before. Keep it and select it back before the new pen is destroyed,
// since GDI does not delete an object that is selected into a DC. The brush, font and bitmap
// overloads follow the same rule.
CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, HandleOf(pPen))));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, HandleOf(pBrush))));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, HandleOf(pFont))));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, HandleOf(pBitmap))));
}

// A region becomes the clipping region, so the result is the region's complexity code, not a
// previous object; null removes the clipping.
int CDC::SelectObject(CRgn* pRgn)
{
    return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    HGDIOBJ hOld = ::SelectObject(m_hDC, HandleOf(pObject));
    // HGDI_ERROR is a failure code, not a handle, and must not be wrapped as an object.
    return hOld == HGDI_ERROR ? nullptr : CGdiObject::FromHandle(hOld);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ hObject = ::GetStockObject(nIndex);
    // An index that names no stock object gives null, and the DC keeps its current selection.
    if (!hObject)
        return nullptr;
    HGDIOBJ hOld = ::SelectObject(m_hDC, hObject);
    return hOld == HGDI_ERROR ? nullptr : CGdiObject::FromHandle(hOld);
}

CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

// nSavedDC is a value from SaveDC, or a negative number counted back from the latest save: -1
// undoes the last SaveDC. States saved after the restored one are discarded.
BOOL CDC::RestoreDC(int nSavedDC)
{
    return ::RestoreDC(m_hDC, nSavedDC);
}

// Asks the attribute DC, so with split handles the capabilities are those of the device being
// measured, not the one drawn on.
int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hAttribDC, nIndex);
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return ::SetTextColor(m_hDC, crColor);
}

COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hAttribDC);
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return ::SetBkColor(m_hDC, crColor);
}

COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hAttribDC);
}

int CDC::SetBkMode(int nBkMode)
{
    return ::SetBkMode(m_hDC, nBkMode);
}

int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hAttribDC);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return ::SetTextAlign(m_hDC, nFlags);
}

UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hAttribDC);
}

int CDC::SetROP2(int nDrawMode)
{
    return ::SetROP2(m_hDC, nDrawMode);
}

int CDC::GetROP2() const
{
    return ::GetROP2(m_hAttribDC);
}

int CDC::SetPolyFillMode(int nPolyFillMode)
{
    return ::SetPolyFillMode(m_hDC, nPolyFillMode);
}

int CDC::SetStretchBltMode(int nStretchMode)
{
    return ::SetStretchBltMode(m_hDC, nStretchMode);
}

int CDC::SetMapMode(int nMapMode)
{
    return ::SetMapMode(m_hDC, nMapMode);
}

int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hAttribDC);
}

// Reads the output DC, unlike the colour and mapping getters, because clipping limits what is
// drawn there.
int CDC::GetClipBox(LPRECT lpRect) const
{
    return ::GetClipBox(m_hDC, lpRect);
}

// GDI copies the region, so pRgn may be changed or deleted afterwards without affecting the
// clipping. Null removes the clipping region.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    return ::SelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr);
}

// nMode says how the region combines with the current clipping; null is accepted only with
// RGN_COPY, where it resets the clipping.
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    return ::ExtSelectClipRgn(m_hDC, pRgn ? static_cast<HRGN>(pRgn->m_hObject) : nullptr, nMode);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    return ::IntersectClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
}

int CDC::ExcludeClipRect(LPCRECT lpRect)
{
    return ::ExcludeClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::OffsetClipRgn(int x, int y)
{
    return ::OffsetClipRgn(m_hDC, x, y);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}

BOOL CDC::PtVisible(POINT point) const
{
    return ::PtVisible(m_hDC, point.x, point.y);
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    return ::RectVisible(m_hDC, lpRect);
}

BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::LineTo(POINT point)
{
    return ::LineTo(m_hDC, point.x, point.y);
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    return ::Polyline(m_hDC, lpPoints, nCount);
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    return ::Polygon(m_hDC, lpPoints, nCount);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Ellipse(LPCRECT lpRect)
{
    return ::Ellipse(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}

COLORREF CDC::SetPixel(POINT point, COLORREF crColor)
{
    return ::SetPixel(m_hDC, point.x, point.y, crColor);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::GetPixel(POINT point) const
{
    return ::GetPixel(m_hDC, point.x, point.y);
}

// pSrcDC may be null for raster operations that use no source, such as PATCOPY or BLACKNESS.
BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, HandleOf(pSrcDC), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
    int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(
        m_hDC, x, y, nWidth, nHeight, HandleOf(pSrcDC), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString, int nCount)
{
    return ::TextOut(m_hDC, x, y, lpszString, nCount);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    // Passes the stored length instead of searching for a terminator, so the call ends up in the
    // pointer overload above.
    return TextOut(x, y, str, str.GetLength());
}

BOOL CDC::ExtTextOut(
    int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString, UINT nCount, int* lpDxWidths)
{
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, int* lpDxWidths)
{
    return ExtTextOut(x, y, nOptions, lpRect, str, static_cast<UINT>(str.GetLength()), lpDxWidths);
}

int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(str, str.GetLength(), lpRect, nFormat);
}

// Measures with the font of the attribute DC; GetOutputTextMetrics uses the one of the output DC.
// The two differ only while the handles are split.
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return ::GetTextMetrics(m_hAttribDC, lpMetrics);
}

BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return ::GetTextMetrics(m_hDC, lpMetrics);
}

BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, int* lpBuffer) const
{
    return ::GetCharWidth(m_hAttribDC, nFirstChar, nLastChar, lpBuffer);
}

namespace {

using PointFn = BOOL (*)(HDC, int, int, LPPOINT);
using SizeFn = BOOL (*)(HDC, int, int, LPSIZE);

// Adapts GDI functions that report the former value through a pointer into ones that return it.
// The BOOL result is dropped, so on failure the caller gets the point as its default constructor
// left it.
CPoint CallPoint(PointFn fn, HDC hDC, int x, int y)
{
    CPoint previous;
    fn(hDC, x, y, &previous);
    return previous;
}

// The counterpart of CallPoint for functions that report a size, with the same silence on failure.
CSize CallSize(SizeFn fn, HDC hDC, int cx, int cy)
{
    CSize previous;
    fn(hDC, cx, cy, &previous);
    return previous;
}

} // namespace

CPoint CDC::SetBrushOrg(int x, int y)
{
    return CallPoint(&::SetBrushOrgEx, m_hDC, x, y);
}

CPoint CDC::SetBrushOrg(POINT point)
{
    return SetBrushOrg(point.x, point.y);
}

// Returns the former origin, which a caller can pass back later to undo the change.
CPoint CDC::SetViewportOrg(int x, int y)
{
    return CallPoint(&::SetViewportOrgEx, m_hDC, x, y);
}

CPoint CDC::SetViewportOrg(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}

CPoint CDC::GetViewportOrg() const
{
    CPoint point;
    ::GetViewportOrgEx(m_hAttribDC, &point);
    return point;
}

CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    return CallPoint(&::OffsetViewportOrgEx, m_hDC, nWidth, nHeight);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    return CallPoint(&::SetWindowOrgEx, m_hDC, x, y);
}

CPoint CDC::SetWindowOrg(POINT point)
{
    return SetWindowOrg(point.x, point.y);
}

CPoint CDC::GetWindowOrg() const
{
    CPoint point;
    ::GetWindowOrgEx(m_hAttribDC, &point);
    return point;
}

CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    return CallPoint(&::OffsetWindowOrgEx, m_hDC, nWidth, nHeight);
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    return CallSize(&::SetViewportExtEx, m_hDC, cx, cy);
}

CSize CDC::SetViewportExt(SIZE size)
{
    return SetViewportExt(size.cx, size.cy);
}

CSize CDC::GetViewportExt() const
{
    CSize size;
    ::GetViewportExtEx(m_hAttribDC, &size);
    return size;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    return CallSize(&::SetWindowExtEx, m_hDC, cx, cy);
}

CSize CDC::SetWindowExt(SIZE size)
{
    return SetWindowExt(size.cx, size.cy);
}

CSize CDC::GetWindowExt() const
{
    CSize size;
    ::GetWindowExtEx(m_hAttribDC, &size);
    return size;
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    ::LPtoDP(m_hAttribDC, lpPoints, nCount);
}

// A RECT is laid out as two points, left/top and right/bottom, hence the count of 2. The result is
// not normalized: under a mapping mode whose y axis points up, top can end up greater than bottom.
void CDC::LPtoDP(LPRECT lpRect) const
{
    ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::LPtoDP(LPSIZE lpSize) const
{
    // A size converts as the distance between two converted points.
    POINT points[2] = { { 0, 0 }, { lpSize->cx, lpSize->cy } };
    ::LPtoDP(m_hAttribDC, points, 2);
    // Subtracting cancels the origins. With a viewport origin of (10, 10) and a scale of 2, the
    // size 5 x 3 converts through the points (10, 10) and (20, 16) to 10 x 6. An axis that flips
    // direction gives a negative extent.
    lpSize->cx = points[1].x - points[0].x;
    lpSize->cy = points[1].y - points[0].y;
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    ::DPtoLP(m_hAttribDC, lpPoints, nCount);
}

void CDC::DPtoLP(LPRECT lpRect) const
{
    ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CDC::DPtoLP(LPSIZE lpSize) const
{
    POINT points[2] = { { 0, 0 }, { lpSize->cx, lpSize->cy } };
    ::DPtoLP(m_hAttribDC, points, 2);
    // The difference again removes the origins, so only scale and direction affect the size.
    lpSize->cx = points[1].x - points[0].x;
    lpSize->cy = points[1].y - points[0].y;
}

// Sets the start point for LineTo on the output DC and returns the former position.
CPoint CDC::MoveTo(int x, int y)
{
    CPoint previous;
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}

CPoint CDC::GetCurrentPosition() const
{
    CPoint point;
    ::GetCurrentPositionEx(m_hAttribDC, &point);
    return point;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FrameRect(m_hDC, lpRect, pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

void CDC::InvertRect(LPCRECT lpRect)
{
    ::InvertRect(m_hDC, lpRect);
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}

// Fills by drawing an empty string with an opaque background, which needs no brush to be created
// and freed. The DC's background colour remains clr afterwards, so code that draws opaque text
// next must set its own.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Turns a size into edges: x 0, y 10, cx 100, cy 1 becomes the rectangle (0, 10, 100, 11), a
    // line one pixel high in device units.
    CRect rect(x, y, x + cx, y + cy);
    FillSolidRect(&rect, clr);
}

// Measures with the font selected in the attribute DC, so select the font before measuring;
// GetOutputTextExtent does the same on the output DC.
CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    CSize size;
    ::GetTextExtentPoint32(m_hAttribDC, lpszString, nCount, &size);
    return size;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str, str.GetLength());
}

CSize CDC::GetOutputTextExtent(LPCSTR lpszString, int nCount) const
{
    CSize size;
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &size);
    return size;
}

// For use while handling WM_PAINT only: BeginPaint validates the update region and fills m_ps,
// which EndPaint needs again in the destructor.
CPaintDC::CPaintDC(CWnd* pWnd)
    : m_hWnd(tlv::afx::detail::HwndOf(pWnd))
{
    ASSERT(m_hWnd != nullptr);
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        ::EndPaint(m_hWnd, &m_ps);
        // Follows EndPaint, which has already released the DC; detaching keeps the base destructor
        // from dealing with a dead handle.
        Detach();
    }
}

// A null window handle makes GetDC return the DC of the whole screen, so unlike CPaintDC there is
// no assertion here.
CClientDC::CClientDC(CWnd* pWnd)
    : m_hWnd(tlv::afx::detail::HwndOf(pWnd))
{
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

CClientDC::~CClientDC()
{
    // Detach hands over the handle and clears the map entry first, then ReleaseDC returns the DC.
    // It needs the same window handle that GetDC was given, which is why m_hWnd is kept.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

// Covers the entire window with caption, borders and scroll bars; coordinates start at the
// window's corner, not the client area's.
CWindowDC::CWindowDC(CWnd* pWnd)
    : m_hWnd(tlv::afx::detail::HwndOf(pWnd))
{
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

CWindowDC::~CWindowDC()
{
    // A DC from GetWindowDC is also returned with ReleaseDC; DeleteDC would be the wrong call for
    // it.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}
