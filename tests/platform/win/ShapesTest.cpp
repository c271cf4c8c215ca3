// Tests of lines, shapes, frames, the focus rectangle and single pixels, by the pixels they touch.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Draws on small images through a device context and then looks at single pixels, so edges that
// are off by one show. Tests of a single drawing start on white and count or locate the changed
// pixels. Tests of inverting drawing start on a patterned image, keep a copy and expect the second
// drawing to bring it back exactly. Colours are compared as 0xRRGGBB without alpha, whereas RGB()
// values have red in the low byte.
const QRgb kWhite = 0xFFFFFF;
const QRgb kBlack = 0x000000;

// An image with a different colour in every pixel, so that any change shows.
void Checker(QImage& image)
{
    // The multipliers are odd, so red differs in each column and green in each row, even after
    // wrapping: row 13 gives 377, which is cut to 121.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 13 & 0xFF, y * 29 & 0xFF, (x ^ y) * 7 & 0xFF));
}

} // namespace

TEST(Shapes, FocusRectTwiceLeavesNoTrace)
{
    // Besides a plain box there is one a single column wide and one a single row high. Opposite
    // edges fall together in these, and a pixel inverted for both would cancel out. The last box
    // lies partly outside the image.
    const RECT cases[] = { { 2, 2, 18, 12 }, { 5, 3, 6, 10 }, { 0, 0, 20, 1 }, { -3, -3, 7, 7 } };
    for (const RECT& r : cases) {
        ImageDC dc(20, 14);
        Checker(dc.image);
        // A deep copy, so that drawing on the image cannot change the reference.
        const QImage before = dc.image.copy();
        ASSERT_TRUE(DrawFocusRect(dc.hdc, &r));
        // Only border pixels change, and every other one of them.
        int changed = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x) {
                if (dc.image.pixel(x, y) == before.pixel(x, y))
                    continue;
                ++changed;
                // Right and bottom are exclusive, so the last column is r.right - 1. The second
                // half of the test rejects pixels that are in line with an edge but outside the
                // box.
                const bool border = (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1)
                    && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                EXPECT_TRUE(border) << x << "," << y;
            }
        EXPECT_GT(changed, 0);
        ASSERT_TRUE(DrawFocusRect(dc.hdc, &r));
        EXPECT_EQ(dc.image, before) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(Shapes, RectangleOutlineAndInterior)
{
    struct Case {
        const char* name;
        int pen;
        QRect outline; // the pixels the shape touches
    };
    // With a pen the shape from 2,3 to 10,8 covers columns 2 to 9 and rows 3 to 7, which is 8 by
    // 5. Without one it loses the last column and row and is 7 by 4.
    const Case cases[] = {
        { "black pen", BLACK_PEN, QRect(2, 3, 8, 5) },
        { "null pen", NULL_PEN, QRect(2, 3, 7, 4) },
    };
    for (const Case& c : cases) {
        ImageDC dc(14, 12);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ oldBrush = SelectObject(dc.hdc, red);
        HGDIOBJ oldPen = SelectObject(dc.hdc, GetStockObject(c.pen));
        ASSERT_TRUE(Rectangle(dc.hdc, 2, 3, 10, 8)) << c.name;
        // The old pen and brush go back first, because a brush must not be deleted while it is
        // selected.
        SelectObject(dc.hdc, oldPen);
        SelectObject(dc.hdc, oldBrush);
        DeleteObject(red);
        EXPECT_EQ(InkBox(dc.image, kWhite), c.outline) << c.name;
        const bool outlined = c.pen == BLACK_PEN;
        EXPECT_EQ(dc.At(2, 3), outlined ? kBlack : 0xFF0000u) << c.name;
        // This is the corner that only the outline reaches: black with the pen, still white
        // without it.
        EXPECT_EQ(dc.At(9, 7), outlined ? kBlack : kWhite) << c.name;
        EXPECT_EQ(dc.At(5, 5), 0xFF0000u) << c.name;
    }
}

TEST(Shapes, LinesExcludeTheirEndPoint)
{
    struct Case {
        const char* name;
        POINT from;
        POINT to;
        int pixels;
    };
    // A line from 1 to 9 paints 1 to 8, so the count is the distance. The vertical case runs
    // upwards and leaves out row 2, its end and not its lowest row.
    const Case cases[] = {
        { "horizontal", { 1, 1 }, { 9, 1 }, 8 },
        { "vertical", { 3, 9 }, { 3, 2 }, 7 },
        { "diagonal", { 0, 0 }, { 6, 6 }, 6 },
    };
    for (const Case& c : cases) {
        ImageDC dc(12, 12);
        MoveToEx(dc.hdc, c.from.x, c.from.y, nullptr);
        ASSERT_TRUE(LineTo(dc.hdc, c.to.x, c.to.y));
        int ink = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                ink += dc.At(x, y) == kBlack;
        EXPECT_EQ(ink, c.pixels) << c.name;
        EXPECT_EQ(dc.At(c.from.x, c.from.y), kBlack) << c.name;
        EXPECT_EQ(dc.At(c.to.x, c.to.y), kWhite) << c.name;
        // The current position moves to the end point although that pixel is not drawn. A
        // following LineTo starts there and paints it, so joined lines have no gap or doubled
        // pixel.
        POINT cp {};
        GetCurrentPositionEx(dc.hdc, &cp);
        EXPECT_EQ(cp.x, c.to.x);
        EXPECT_EQ(cp.y, c.to.y);
    }
}

TEST(Shapes, DottedPenLeavesGapsInTheBackgroundMode)
{
    struct Case {
        const char* name;
        int bkMode;
        QRgb gap;
    };
    const Case cases[] = { { "transparent", TRANSPARENT, kWhite }, { "opaque", OPAQUE, 0x0000FFu } };
    for (const Case& c : cases) {
        ImageDC dc(30, 3);
        HPEN dot = CreatePen(PS_DOT, 0, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc.hdc, dot);
        SetBkMode(dc.hdc, c.bkMode);
        // Blue differs from both the white image and the black pen. The gaps are white if the
        // background mode leaves them alone and blue if it fills them.
        SetBkColor(dc.hdc, RGB(0, 0, 255));
        MoveToEx(dc.hdc, 0, 1, nullptr);
        LineTo(dc.hdc, 30, 1);
        SelectObject(dc.hdc, old);
        DeleteObject(dot);
        int on = 0;
        int off = 0;
        for (int x = 0; x < 30; ++x) {
            on += dc.At(x, 1) == kBlack;
            off += dc.At(x, 1) == c.gap;
        }
        EXPECT_GT(on, 0) << c.name;
        EXPECT_GT(off, 0) << c.name;
        // The sum of 30 means no pixel has a third colour, such as a blend at the end of a dot.
        EXPECT_EQ(on + off, 30) << c.name;
    }
}

TEST(Shapes, XorPenTwiceRestores)
{
    ImageDC dc(16, 16);
    Checker(dc.image);
    const QImage before = dc.image.copy();
    // XOR with the same colour undoes itself. The red at 2,2 is 0x1A: it becomes 0x40 with 0x5A
    // and 0x1A again on the second pass. This needs both passes to touch the same pixels.
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0x5A, 0xA5, 0x0F));
    HGDIOBJ old = SelectObject(dc.hdc, pen);
    SetROP2(dc.hdc, R2_XORPEN);
    for (int pass = 0; pass < 2; ++pass) {
        // Needed in each pass, as LineTo has left the current position at 13,9.
        MoveToEx(dc.hdc, 2, 2, nullptr);
        LineTo(dc.hdc, 13, 9);
        if (pass == 0) {
            EXPECT_NE(dc.image, before);
        }
    }
    EXPECT_EQ(dc.image, before);
    SelectObject(dc.hdc, old);
    DeleteObject(pen);
}

TEST(Shapes, FrameAndInvert)
{
    ImageDC dc(10, 10);
    const RECT r { 1, 2, 7, 8 };
    ASSERT_NE(FrameRect(dc.hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The rectangle covers columns 1 to 6 and rows 2 to 7, and the frame is one pixel
            // thick inside it.
            const bool inside = x >= 1 && x < 7 && y >= 2 && y < 8;
            const bool edge = inside && (x == 1 || x == 6 || y == 2 || y == 7);
            EXPECT_EQ(dc.At(x, y), edge ? kBlack : kWhite) << x << "," << y;
        }
    // Inverting works on what is there: the black frame turns white, its white interior black, and
    // the pixels outside stay as they were.
    ASSERT_TRUE(InvertRect(dc.hdc, &r));
    EXPECT_EQ(dc.At(1, 2), kWhite);
    EXPECT_EQ(dc.At(3, 4), kBlack);
    EXPECT_EQ(dc.At(0, 0), kWhite);
}

TEST(Shapes, EllipseFillsItsBox)
{
    ImageDC dc(20, 20);
    ASSERT_TRUE(Ellipse(dc.hdc, 2, 4, 18, 14));
    // The box is 16 by 10, so the ellipse has to touch all four sides without passing the
    // exclusive right and bottom.
    EXPECT_EQ(InkBox(dc.image, kWhite), QRect(2, 4, 16, 10));
    // The sloping side runs along x + y = 19. The point 4,4 lies inside it and 15,15 outside.
    // Polygon joins the last point to the first by itself.
    const POINT triangle[] = { { 2, 2 }, { 17, 2 }, { 2, 17 } };
    ImageDC poly(20, 20);
    SelectObject(poly.hdc, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(Polygon(poly.hdc, triangle, 3));
    EXPECT_EQ(poly.At(4, 4), kBlack);
    EXPECT_EQ(poly.At(15, 15), kWhite);
}

TEST(Pixels, SetAndGetWithinTheClip)
{
    ImageDC dc(8, 8);
    EXPECT_EQ(SetPixel(dc.hdc, 3, 4, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc.hdc, 3, 4), RGB(10, 20, 30));
    EXPECT_EQ(dc.At(3, 4), qRgb(10, 20, 30) & 0xFFFFFF);
    IntersectClipRect(dc.hdc, 0, 0, 2, 2);
    // The pixel exists and was set above, but it now lies outside the clip of 2 by 2, and that
    // alone makes it unreadable.
    EXPECT_EQ(GetPixel(dc.hdc, 3, 4), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc.hdc, 5, 5, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(dc.At(5, 5), kWhite);
    // A monochrome bitmap takes the nearer of black and white.
    MemoryDC mono(CreateBitmap(2, 1, 1, 1, nullptr));
    // The result is the colour actually stored, not the one asked for.
    EXPECT_EQ(SetPixel(mono.hdc, 0, 0, RGB(200, 220, 180)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(mono.hdc, 1, 0, RGB(40, 90, 20)), RGB(0, 0, 0));
}

TEST(Shapes, HugeCoordinatesOnlyTouchTheImage)
{
    ImageDC dc(16, 8);
    Checker(dc.image);
    const QImage before = dc.image.copy();
    // Both widths fit in an int, at 2000000000, but far exceed the image. Only the top edge is in
    // sight, and both drawings must place its dots on the same pixels to cancel out.
    const RECT huge { -1000000000, 3, 1000000000, 1000000000 };
    ASSERT_TRUE(DrawFocusRect(dc.hdc, &huge));
    EXPECT_NE(dc.image, before); // the top edge crosses the image at row 3
    ASSERT_TRUE(DrawFocusRect(dc.hdc, &huge));
    EXPECT_EQ(dc.image, before);

    MoveToEx(dc.hdc, -1000000000, 5, nullptr);
    ASSERT_TRUE(LineTo(dc.hdc, 1000000000, 5));
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(dc.At(x, 5), kBlack) << x;
    // The row above is unchanged, so the long line is still one pixel thick. The mask removes the
    // alpha that pixel() includes.
    EXPECT_EQ(dc.At(0, 4), before.pixel(0, 4) & 0xFFFFFF);
}
