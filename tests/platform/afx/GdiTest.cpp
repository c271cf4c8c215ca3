// Tests of the GDI wrappers: CRect's set operations with empty rectangles, SelectObject handing
// back the previously selected object as its own class, temporary wrappers that never delete the
// object they wrap, and drawing through a CDC onto a memory bitmap.
#include "AfxTestSupport.h"

namespace {

TEST(GdiTest, RectangleOperations)
{
    struct Case {
        const char* name;
        CRect a;
        CRect b;
        CRect intersection;
        BOOL intersects;
        CRect unionRect;
        CRect subtraction;
    };
    const Case cases[] = {
        { "overlap", { 0, 0, 10, 10 }, { 5, 5, 15, 15 }, { 5, 5, 10, 10 }, TRUE, { 0, 0, 15, 15 },
            { 0, 0, 10, 10 } },
        { "disjoint", { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, { 0, 0, 0, 0 }, FALSE, { 0, 0, 30, 30 },
            { 0, 0, 10, 10 } },
        { "touching edges do not intersect", { 0, 0, 10, 10 }, { 10, 0, 20, 10 }, { 0, 0, 0, 0 }, FALSE,
            { 0, 0, 20, 10 }, { 0, 0, 10, 10 } },
        { "empty second operand", { 0, 0, 10, 10 }, { 3, 3, 3, 8 }, { 0, 0, 0, 0 }, FALSE, { 0, 0, 10, 10 },
            { 0, 0, 10, 10 } },
        { "cut across the whole width", { 0, 0, 10, 10 }, { -5, 0, 15, 4 }, { 0, 0, 10, 4 }, TRUE,
            { -5, 0, 15, 10 }, { 0, 4, 10, 10 } },
    };
    for (const Case& c : cases) {
        // The same r receives all three results, so each operation has to overwrite what the one
        // before left, including with an empty rectangle.
        CRect r;
        EXPECT_EQ(r.IntersectRect(c.a, c.b), c.intersects) << c.name;
        EXPECT_EQ(r, c.intersection) << c.name;
        // An empty operand does not stretch the union: { 3, 3, 3, 8 } has no width, so the result
        // is the first rectangle alone.
        r.UnionRect(c.a, c.b);
        EXPECT_EQ(r, c.unionRect) << c.name;
        // Something is cut off only where b spans a's full width or height. The corner overlap
        // leaves a whole, while { -5, 0, 15, 4 } covers the full width and leaves { 0, 4, 10, 10
        // }.
        r.SubtractRect(c.a, c.b);
        EXPECT_EQ(r, c.subtraction) << c.name;
    }

    // Left exceeds right and top exceeds bottom, so the rectangle counts as empty until
    // NormalizeRect swaps both pairs.
    CRect r(10, 20, 5, 8);
    EXPECT_TRUE(r.IsRectEmpty());
    r.NormalizeRect();
    EXPECT_EQ(r, CRect(5, 8, 10, 20));
    EXPECT_EQ(r.Size(), CSize(5, 12));
    EXPECT_TRUE(r.PtInRect(CPoint(5, 8)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 8))) << "the right edge is outside";
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(4, 6, 11, 22));
    // The four-value form moves each edge inward by its own amount: 4 + 1, 6 + 2, 11 - 3 and 22 -
    // 4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(5, 8, 8, 18));
    r.OffsetRect(CPoint(-5, -8));
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(r.BottomRight(), CPoint(3, 10));
    EXPECT_EQ(CPoint(7, 9) - CPoint(2, 4), CSize(5, 5));
    // The low word is x, and 0xFFFF read as a signed 16-bit number is -1.
    EXPECT_EQ(CPoint(MAKELONG(0xFFFF, 3)), CPoint(-1, 3)) << "packed coordinates are signed";
}

TEST(GdiTest, SelectObjectReturnsThePreviousObjectAsItsClass)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 32, nullptr));
    // A memory DC starts with a tiny monochrome bitmap, so a real one has to be selected before
    // drawing can show anything.
    CBitmap* pOldBitmap = dc.SelectObject(&bitmap);
    ASSERT_NE(pOldBitmap, nullptr);
    EXPECT_TRUE(pOldBitmap->IsKindOf(RUNTIME_CLASS(CBitmap)));
    EXPECT_EQ(dc.GetCurrentBitmap(), &bitmap) << "the permanent wrapper comes back";

    CBrush brush(RGB(255, 0, 0));
    CBrush* pOldBrush = dc.SelectObject(&brush);
    ASSERT_NE(pOldBrush, nullptr);
    EXPECT_TRUE(pOldBrush->IsKindOf(RUNTIME_CLASS(CBrush)));
    // A stock object can be of several kinds, so the return type is the base class; the object
    // handed back is the pen that the black pen replaced.
    CGdiObject* pStock = dc.SelectStockObject(BLACK_PEN);
    ASSERT_NE(pStock, nullptr);
    EXPECT_TRUE(pStock->IsKindOf(RUNTIME_CLASS(CPen)));

    // Drawing through the wrapper reaches the bitmap.
    dc.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 255));
    // PATCOPY paints with the selected red brush over x and y from 2 to 4, so (3, 3) turns red and
    // (0, 0) keeps the blue.
    dc.PatBlt(2, 2, 3, 3, PATCOPY);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));

    // The temporary wrapper of the old brush goes on idle without deleting the stock brush.
    HGDIOBJ hOld = pOldBrush->m_hObject;
    // dc is declared first and so destroyed last. Putting the old objects back means that brush
    // and bitmap are no longer selected when their destructors delete them.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldBitmap);
    // This ends the temporary wrappers, so pOldBrush and pOldBitmap must not be used afterwards;
    // only the raw handle is.
    AfxDeleteTempMaps();
    EXPECT_NE(::GetObjectType(hOld), 0U) << "the wrapped object outlived its temporary wrapper";
}

TEST(GdiTest, WrappersDeleteWhatTheyCreatedAndDetachLeavesIt)
{
    HGDIOBJ hKept = nullptr;
    HGDIOBJ hDeleted = nullptr;
    {
        CPen kept(PS_SOLID, 1, RGB(1, 2, 3));
        // Detach passes ownership of the pen to the test, which deletes it after the check.
        hKept = kept.Detach();
        CPen deleted(PS_SOLID, 1, RGB(1, 2, 3));
        hDeleted = deleted.m_hObject;
        LOGPEN lp {};
        EXPECT_EQ(deleted.GetLogPen(&lp), static_cast<int>(sizeof lp));
        EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    }
    // GetObjectType returns 0 for a handle that no longer names an object, which tells the two
    // pens apart once their wrappers are gone.
    EXPECT_NE(::GetObjectType(hKept), 0U);
    EXPECT_EQ(::GetObjectType(hDeleted), 0U);
    ::DeleteObject(hKept);

    CFont font;
    ASSERT_TRUE(font.CreateFont(
        -13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif"));
    LOGFONT lf {};
    ASSERT_GT(font.GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif") << "the requested face, whatever the system shows";

    CBrush sys;
    ASSERT_TRUE(sys.CreateSysColorBrush(COLOR_WINDOW));
    HGDIOBJ hSys = sys.m_hObject;
    // The handle is saved beforehand, because the wrapper gives it up in this call.
    sys.DeleteObject();
    EXPECT_NE(::GetObjectType(hSys), 0U) << "the shared system brush is not deleted";
}

} // namespace
