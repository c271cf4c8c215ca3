// CPoint, CSize and CRect: POINT, SIZE and RECT with the arithmetic and rectangle helpers of the
// class library. Each is layout-compatible with its Win32 structure, so a CRect* is an LPRECT.
#pragma once

#include "win/Win32.h"

#include <utility>

// Adds constructors, operators and helpers to the Win32 POINT, SIZE and RECT without adding data
// or virtual functions, which is what keeps the layouts identical. The types convert into each
// other: a point minus a point is a size, and a point or size added to a rectangle moves it. CSize
// and CRect are declared ahead because CPoint's operators return them, and those operators are
// defined at the end, once both classes are complete. CRect stores edges as given and does not
// reorder them unless NormalizeRect is called.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint()
        : POINT { 0, 0 }
    {
    }
    CPoint(int initX, int initY)
        : POINT { initX, initY }
    {
    }
    // Not explicit, so a POINT filled in by a Win32 call can be used wherever a CPoint is
    // expected.
    CPoint(POINT initPt)
        : POINT(initPt)
    {
    }
    CPoint(SIZE initSize)
        : POINT { initSize.cx, initSize.cy }
    {
    }
    // x from the low word, y from the high word (signed), as mouse messages pack them.
    explicit CPoint(DWORD dwPoint)
        : POINT { SHORT(LOWORD(dwPoint)), SHORT(HIWORD(dwPoint)) }
    {
    }

    void Offset(int xOffset, int yOffset)
    {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }

    BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size) { Offset(size); }
    void operator-=(SIZE size) { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(-point.x, -point.y); }

    inline CPoint operator+(SIZE size) const;
    inline CPoint operator-(SIZE size) const;
    inline CPoint operator-() const;
    inline CPoint operator+(POINT point) const;
    // The one subtraction that yields a CSize: (7,9) - (2,3) is the size (5,6). Subtracting a SIZE
    // yields a moved point.
    inline CSize operator-(POINT point) const; // the distance between two points
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public SIZE {
public:
    CSize()
        : SIZE { 0, 0 }
    {
    }
    CSize(int initCX, int initCY)
        : SIZE { initCX, initCY }
    {
    }
    CSize(SIZE initSize)
        : SIZE(initSize)
    {
    }
    CSize(POINT initPt)
        : SIZE { initPt.x, initPt.y }
    {
    }
    // The SHORT casts keep the sign of each half: 0xFFFE0003 gives cx 3 and cy -2. Being explicit,
    // it stops a plain integer from turning into a size unnoticed.
    explicit CSize(DWORD dwSize)
        : SIZE { SHORT(LOWORD(dwSize)), SHORT(HIWORD(dwSize)) }
    {
    }

    BOOL operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    BOOL operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size)
    {
        cx += size.cx;
        cy += size.cy;
    }
    void operator-=(SIZE size)
    {
        cx -= size.cx;
        cy -= size.cy;
    }
    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    // A size combined with a point gives a point, not a size.
    CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
    CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
};

// Right and bottom lie just outside the area, so the width is right - left with no 1 added, and
// neighbouring rectangles can share an edge value without overlapping.
class CRect : public RECT {
public:
    CRect()
        : RECT { 0, 0, 0, 0 }
    {
    }
    CRect(int l, int t, int r, int b)
        : RECT { l, t, r, b }
    {
    }
    CRect(const RECT& srcRect)
        : RECT(srcRect)
    {
    }
    // Copies through the pointer at once, so it must not be null; later changes to the source have
    // no effect here.
    CRect(LPCRECT lpSrcRect)
        : RECT(*lpSrcRect)
    {
    }
    // Point (10,20) with size (30,40) gives (10,20,40,60).
    CRect(POINT point, SIZE size)
        : RECT { point.x, point.y, point.x + size.cx, point.y + size.cy }
    {
    }
    CRect(POINT topLeft, POINT bottomRight)
        : RECT { topLeft.x, topLeft.y, bottomRight.x, bottomRight.y }
    {
    }

    // Negative when right is less than left; call NormalizeRect first if the edges may be swapped.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Relies on RECT storing left, top, right, bottom in that order, with each pair laid out like
    // a POINT. The result refers to the rectangle itself, so writing to it moves that corner while
    // the opposite one stays.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, while -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty: no area (width or height <= 0). Null: all four coordinates 0.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The left and top edges are inside, the right and bottom edges outside.
    BOOL PtInRect(POINT point) const
    {
        // With swapped or equal edges no point passes this test.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    void SetRect(int x1, int y1, int x2, int y2)
    {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    void SetRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // The cast selects RECT's own assignment. Without it the line would call CRect's operator= for
    // a RECT, which calls CopyRect again and would never end.
    void CopyRect(LPCRECT lpSrcRect) { *static_cast<RECT*>(this) = *lpSrcRect; }
    BOOL EqualRect(LPCRECT lpRect) const
    {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right
            && bottom == lpRect->bottom;
    }

    // Each edge moves outward, so the size grows by twice the amounts: (10,10,20,20) inflated by 2
    // and 3 becomes (8,7,22,23).
    void InflateRect(int x, int y)
    {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // The members of lpRect are amounts for the four edges, not a position.
    void InflateRect(LPCRECT lpRect)
    {
        left -= lpRect->left;
        top -= lpRect->top;
        right += lpRect->right;
        bottom += lpRect->bottom;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops at zero: a width of 10 deflated by 6 on each side becomes -2, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT lpRect)
    {
        left += lpRect->left;
        top += lpRect->top;
        right -= lpRect->right;
        bottom -= lpRect->bottom;
    }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int x, int y)
    {
        left += x;
        top += y;
        right += x;
        bottom += y;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }

    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect()
    {
        // The axes are treated separately: (20,5,10,15) becomes (10,5,20,15). PtInRect and
        // IsRectEmpty expect edges in this order.
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // Set this to the intersection; an empty result sets all four to 0 and returns FALSE.
    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2);
    // Set this to the smallest rectangle holding both; empty inputs are ignored. FALSE when the
    // result is empty.
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2);
    // Set this to the part of lpRectSrc1 outside lpRectSrc2, when that part is a rectangle
    // (otherwise lpRectSrc1). FALSE when the result is empty.
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2);

    // Serves a plain RECT; assigning one CRect to another uses the implicit copy assignment.
    void operator=(const RECT& srcRect) { CopyRect(&srcRect); }
    BOOL operator==(const RECT& rect) const { return EqualRect(&rect); }
    BOOL operator!=(const RECT& rect) const { return !EqualRect(&rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    // A rectangle operand grows the edges, unlike a point or size operand, which moves the whole
    // rectangle. The -= operators differ in the same way.
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    // Passing this as an operand works because IntersectRect reads both inputs before it writes;
    // UnionRect copies them first.
    void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
    void operator|=(const RECT& rect) { UnionRect(this, &rect); }

    CRect operator+(POINT pt) const
    {
        CRect rect(*this);
        rect.OffsetRect(pt);
        return rect;
    }
    CRect operator-(POINT pt) const
    {
        CRect rect(*this);
        rect.OffsetRect(-pt.x, -pt.y);
        return rect;
    }
    CRect operator+(SIZE size) const
    {
        CRect rect(*this);
        rect.OffsetRect(size);
        return rect;
    }
    CRect operator-(SIZE size) const
    {
        CRect rect(*this);
        rect.OffsetRect(-size.cx, -size.cy);
        return rect;
    }
    // Grows a copy edge by edge: (10,10,20,20) + (1,2,3,4) is (9,8,23,24).
    CRect operator+(LPCRECT lpRect) const
    {
        CRect rect(*this);
        rect.InflateRect(lpRect);
        return rect;
    }
    CRect operator-(LPCRECT lpRect) const
    {
        CRect rect(*this);
        rect.DeflateRect(lpRect);
        return rect;
    }
    // Without an overlap the result is all zeros, since the BOOL from IntersectRect is dropped
    // here.
    CRect operator&(const RECT& rect2) const
    {
        CRect rect;
        rect.IntersectRect(this, &rect2);
        return rect;
    }
    // If one side is empty the result is the other side, so a union can be built up from a default
    // CRect.
    CRect operator|(const RECT& rect2) const
    {
        CRect rect;
        rect.UnionRect(this, &rect2);
        return rect;
    }
};

inline CPoint CPoint::operator+(SIZE size) const
{
    return CPoint(x + size.cx, y + size.cy);
}
inline CPoint CPoint::operator-(SIZE size) const
{
    return CPoint(x - size.cx, y - size.cy);
}
inline CPoint CPoint::operator-() const
{
    return CPoint(-x, -y);
}
inline CPoint CPoint::operator+(POINT point) const
{
    return CPoint(x + point.x, y + point.y);
}
inline CSize CPoint::operator-(POINT point) const
{
    return CSize(x - point.x, y - point.y);
}
// Moves a copy of *lpRect by this point; lpRect must not be null.
inline CRect CPoint::operator+(const RECT* lpRect) const
{
    return CRect(lpRect) + *this;
}
// Despite the operand order, the point is subtracted from the rectangle: (1,2) - (10,10,20,20)
// gives (9,8,19,18).
inline CRect CPoint::operator-(const RECT* lpRect) const
{
    return CRect(lpRect) - *this;
}
