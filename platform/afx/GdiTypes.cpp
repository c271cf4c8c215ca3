// CRect's intersection, union and subtraction, which treat empty rectangles as Windows does.
#include "afx/GdiTypes.h"

#include <algorithm>

// Computes rectangle results in local copies and writes to this object last, so an operand may be
// the object itself, as in the &= and |= operators. An empty result is stored as four zeros and
// reported as FALSE.
BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    CRect r(std::max(lpRect1->left, lpRect2->left), std::max(lpRect1->top, lpRect2->top),
        std::min(lpRect1->right, lpRect2->right), std::min(lpRect1->bottom, lpRect2->bottom));
    // Rectangles that only touch do not intersect: (0,0,10,10) and (10,0,20,10) give left 10 and
    // right 10, which is empty.
    if (r.IsRectEmpty() || CRect(lpRect1).IsRectEmpty() || CRect(lpRect2).IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2)
{
    CRect r1(lpRect1);
    CRect r2(lpRect2);
    if (r1.IsRectEmpty()) {
        if (r2.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r2;
        return TRUE;
    }
    if (r2.IsRectEmpty()) {
        *this = r1;
        return TRUE;
    }
    SetRect(std::min(r1.left, r2.left), std::min(r1.top, r2.top), std::max(r1.right, r2.right),
        std::max(r1.bottom, r2.bottom));
    return TRUE;
}

BOOL CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2)
{
    CRect r(lpRectSrc1);
    CRect cut;
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    if (!cut.IntersectRect(lpRectSrc1, lpRectSrc2)) {
        *this = r;
        return TRUE;
    }
    // Only a cut spanning the whole width or height leaves a rectangle.
    if (cut.left == r.left && cut.right == r.right) {
        // Taking (0,0,10,4) from (0,0,10,10) moves top to 4. A band such as (0,3,10,6) touches
        // neither edge, so r stays whole.
        if (cut.top == r.top)
            r.top = cut.bottom;
        else if (cut.bottom == r.bottom)
            r.bottom = cut.top;
    } else if (cut.top == r.top && cut.bottom == r.bottom) {
        if (cut.left == r.left)
            r.left = cut.right;
        else if (cut.right == r.right)
            r.right = cut.left;
    }
    // Reached with an empty r when the cut covers everything: top moves down to bottom.
    if (r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}
