// Tests of GDI objects and DC state: selection returns the previous object, descriptions read back,
// deletion waits for deselection, bitmaps belong to one DC, saved states come back, and clipping.
#include "GdiTestSupport.h"

#include "win/detail/Bitmap_p.h"

#include <cstring>
#include <gtest/gtest.h>

// Checks the life of GDI objects and the state a DC keeps about them: selection, description,
// deferred deletion, bitmap formats, saved states and clipping. ImageDC plays the window side,
// drawing on an image whose pixels the tests read back with At, while MemoryDC holds a bitmap it
// deletes itself. Most checks depend on order, because a selected object outlives DeleteObject
// until the last DC or saved state lets go of it. Tests therefore put the old object back before
// they expect a handle to be gone.
TEST(GdiObjects, SelectObjectReturnsThePreviousObject)
{
    struct Case {
        const char* name;
        HGDIOBJ first;
        HGDIOBJ second;
        HGDIOBJ initial;
    };
    MemoryDC dc(CreateBitmap(4, 4, 1, 32, nullptr));
    HBITMAP other = CreateBitmap(2, 2, 1, 1, nullptr);
    // The bitmap row uses the DC's own bitmap as both second and initial. The last selection in
    // the loop then selects dc.hbm over itself and must still return dc.hbm.
    const Case cases[] = {
        { "brush", CreateSolidBrush(RGB(1, 2, 3)), CreateHatchBrush(HS_CROSS, RGB(4, 5, 6)),
            GetStockObject(WHITE_BRUSH) },
        { "pen", CreatePen(PS_SOLID, 2, RGB(1, 2, 3)), CreatePen(PS_DOT, 0, 0), GetStockObject(BLACK_PEN) },
        { "font", MakeFont(-12, "Helv"), MakeFont(20, "Courier"), GetStockObject(SYSTEM_FONT) },
        { "bitmap", other, dc.hbm, dc.hbm },
    };
    for (const Case& c : cases) {
        // The kind is read from the handle, so one loop can ask GetCurrentObject for brushes,
        // pens, fonts and bitmaps alike.
        const UINT type = GetObjectType(c.first);
        EXPECT_EQ(GetCurrentObject(dc.hdc, type), c.initial) << c.name;
        EXPECT_EQ(SelectObject(dc.hdc, c.first), c.initial) << c.name;
        EXPECT_EQ(GetCurrentObject(dc.hdc, type), c.first) << c.name;
        EXPECT_EQ(SelectObject(dc.hdc, c.second), c.first) << c.name;
        // Restoring the initial object also releases the row's own objects, so the deletes below
        // take effect at once.
        EXPECT_EQ(SelectObject(dc.hdc, c.initial), c.second) << c.name;
        // Bitmaps are left out: dc.hbm belongs to the MemoryDC, which deletes it, and other is
        // deleted after the loop.
        if (c.first != other) {
            DeleteObject(c.first);
            DeleteObject(c.second);
        }
    }
    DeleteObject(other);
    EXPECT_EQ(SelectObject(dc.hdc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
}

TEST(GdiObjects, GetObjectDescribesEachKind)
{
    HBITMAP mono = CreateBitmap(17, 3, 1, 1, nullptr);
    BITMAP bm {};
    EXPECT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 17);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmWidthBytes, 4); // 17 bits padded to two 16-bit words
    // A null buffer asks how many bytes are needed; with a buffer the result is the number of
    // bytes stored.
    EXPECT_EQ(GetObject(mono, 0, nullptr), int(sizeof(BITMAP)));
    EXPECT_EQ(GetObject(mono, 4, &bm), 0); // too small a buffer
    DeleteObject(mono);

    // The braces zero the whole structure, including the part of lfFaceName behind the terminator.
    // The memcmp below compares those bytes too, so leftovers there would make equal fonts differ.
    LOGFONT lf {};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfUnderline = TRUE;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirect(&lf);
    LOGFONT back {};
    EXPECT_EQ(GetObject(font, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
    // The font draws bold.
    ImageDC dc(10, 10);
    HGDIOBJ old = SelectObject(dc.hdc, font);
    TEXTMETRIC tm {};
    GetTextMetrics(dc.hdc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_TRUE(tm.tmItalic);
    EXPECT_TRUE(tm.tmUnderlined);
    // The font is deselected first, since deleting it while the DC holds it would only mark it for
    // later.
    SelectObject(dc.hdc, old);
    DeleteObject(font);

    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(9, 8, 7));
    LOGBRUSH lb {};
    EXPECT_EQ(GetObject(hatch, sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(lb.lbColor, RGB(9, 8, 7));
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_DIAGCROSS));
    DeleteObject(hatch);

    HPEN pen = CreatePen(PS_DOT, 0, RGB(1, 1, 1));
    LOGPEN lp {};
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnColor, RGB(1, 1, 1));
    DeleteObject(pen);
}

TEST(GdiObjects, DeletionWaitsUntilTheObjectIsDeselected)
{
    ImageDC dc(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc.hdc, brush);
    // Deleting a selected brush reports success although the handle lives on until it is
    // deselected.
    EXPECT_TRUE(DeleteObject(brush));
    // Still selected, so still usable.
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
    EXPECT_TRUE(PatBlt(dc.hdc, 0, 0, 4, 4, PATCOPY));
    // At returns 0x00RRGGBB, while a COLORREF keeps red in its low byte, so RGB(0, 0, 255) reads
    // back as 0x0000FF.
    EXPECT_EQ(dc.At(1, 1), 0x0000FFu);
    // This drops the last hold on the brush and completes the deletion; from here the handle has
    // no type and a second delete fails.
    EXPECT_EQ(SelectObject(dc.hdc, old), brush);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_FALSE(DeleteObject(brush));
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), DWORD(OBJ_BRUSH));
}

TEST(GdiObjects, StockObjects)
{
    struct Case {
        int index;
        DWORD type;
    };
    const Case cases[] = {
        { WHITE_BRUSH, OBJ_BRUSH },
        { BLACK_BRUSH, OBJ_BRUSH },
        { GRAY_BRUSH, OBJ_BRUSH },
        { LTGRAY_BRUSH, OBJ_BRUSH },
        { NULL_BRUSH, OBJ_BRUSH },
        { HOLLOW_BRUSH, OBJ_BRUSH },
        { WHITE_PEN, OBJ_PEN },
        { BLACK_PEN, OBJ_PEN },
        { NULL_PEN, OBJ_PEN },
        { ANSI_FIXED_FONT, OBJ_FONT },
        { ANSI_VAR_FONT, OBJ_FONT },
        { SYSTEM_FONT, OBJ_FONT },
        { DEFAULT_GUI_FONT, OBJ_FONT },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetObjectType(GetStockObject(c.index)), c.type) << c.index;
        // Repeated calls must give the same handle, so callers can compare stock objects by
        // handle.
        EXPECT_EQ(GetStockObject(c.index), GetStockObject(c.index));
    }
    EXPECT_EQ(GetStockObject(9), nullptr);
    // A null brush paints nothing.
    ImageDC dc(4, 4);
    // The two fills get their brush in different ways, PatBlt from the DC and FillRect from its
    // argument, so the null brush is given to both. The pixel keeps the white that ImageDC filled
    // in.
    SelectObject(dc.hdc, GetStockObject(NULL_BRUSH));
    RECT r { 0, 0, 4, 4 };
    FillRect(dc.hdc, &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_TRUE(PatBlt(dc.hdc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(dc.At(2, 2), 0xFFFFFFu);
}

TEST(Bitmaps, CompatibleBitmapsFollowTheDC)
{
    ImageDC screen(4, 4);
    HDC memory = CreateCompatibleDC(screen.hdc);
    struct Case {
        const char* name;
        HDC hdc;
        int bits;
    };
    // A fresh memory DC holds a 1x1 monochrome bitmap, so its compatible bitmaps are monochrome.
    const Case cases[] = { { "window", screen.hdc, 32 }, { "fresh memory", memory, 1 } };
    for (const Case& c : cases) {
        HBITMAP hbm = CreateCompatibleBitmap(c.hdc, 5, 6);
        BITMAP bm {};
        GetObject(hbm, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, c.bits) << c.name;
        EXPECT_EQ(bm.bmWidth, 5) << c.name;
        DeleteObject(hbm);
    }
    DeleteDC(memory);
}

TEST(Bitmaps, ABitmapIsSelectedIntoOneDCAtATime)
{
    HBITMAP hbm = CreateBitmap(3, 3, 1, 32, nullptr);
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HGDIOBJ oldA = SelectObject(a, hbm);
    EXPECT_NE(oldA, nullptr);
    // Refused because a still holds the bitmap; putting a's old bitmap back is what lets b take
    // it.
    EXPECT_EQ(SelectObject(b, hbm), nullptr);
    SelectObject(a, oldA);
    EXPECT_NE(SelectObject(b, hbm), nullptr);
    // Window DCs take no bitmaps.
    ImageDC window(2, 2);
    EXPECT_EQ(SelectObject(window.hdc, hbm), nullptr);
    DeleteDC(a);
    DeleteDC(b); // deselects hbm
    HDC c = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(c, hbm), nullptr);
    DeleteDC(c);
    // With the last DC deleted nothing holds the bitmap, so this deletion is immediate and the
    // type reads 0.
    EXPECT_TRUE(DeleteObject(hbm));
    EXPECT_EQ(GetObjectType(hbm), 0u);
}

TEST(Bitmaps, BitsDecodeByDepth)
{
    // Two pixels per row, blue-green-red byte order, rows padded to 16 bits.
    const BYTE bits24[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    const BYTE bits32[] = { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0 };
    struct Case {
        const char* name;
        UINT bitCount;
        const BYTE* bits;
        LONG widthBytes;
    };
    // The row sizes are 2 * 3 = 6 bytes, already a multiple of two, and 2 * 4 = 8 bytes, so
    // neither needs padding.
    const Case cases[] = { { "24 bits", 24, bits24, 6 }, { "32 bits", 32, bits32, 8 } };
    for (const Case& c : cases) {
        for (bool indirect : { false, true }) {
            // Both ways of creation must decode alike. The cast is needed because bmBits is not a
            // pointer to const.
            BITMAP bm { 0, 2, 2, c.widthBytes, 1, WORD(c.bitCount), const_cast<BYTE*>(c.bits) };
            HBITMAP hbm = indirect ? CreateBitmapIndirect(&bm) : CreateBitmap(2, 2, 1, c.bitCount, c.bits);
            const QImage image = tlv::win::detail::ImageFromBitmap(hbm);
            ASSERT_FALSE(image.isNull()) << c.name;
            // The first pixel's bytes 1, 2, 3 are blue, green, red, hence qRgb(3, 2, 1). The last
            // pixel of the second row holds 10, 11, 12 and becomes qRgb(12, 11, 10), which also
            // proves that the row step is right.
            EXPECT_EQ(image.pixel(0, 0), qRgb(3, 2, 1)) << c.name;
            EXPECT_EQ(image.pixel(1, 1), qRgb(12, 11, 10)) << c.name;
            DeleteObject(hbm);
        }
    }
    // A depth of 8 bits and a width of zero are both turned down with a null handle.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(0, 2, 1, 1, nullptr), nullptr);
    // Sixteen one-bit pixels need two bytes per row, but the structure claims one.
    BITMAP tooNarrow { 0, 16, 1, 1, 1, 1, const_cast<BYTE*>(bits24) };
    EXPECT_EQ(CreateBitmapIndirect(&tooNarrow), nullptr);
}

TEST(Bitmaps, ImagesBecomeBitmapsAndBack)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    // The odd pixel sits in the far corner, so a flipped or mirrored copy would fail.
    image.setPixel(2, 1, qRgb(200, 100, 0));
    HBITMAP hbm = tlv::win::detail::CreateBitmapFromImage(image);
    const QImage back = tlv::win::detail::ImageFromBitmap(hbm);
    EXPECT_EQ(back.size(), image.size());
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(back.pixel(2, 1), qRgb(200, 100, 0));
    // Blitted onto a window image it keeps its pixels.
    MemoryDC memory(hbm);
    ImageDC dc(3, 2);
    BitBlt(dc.hdc, 0, 0, 3, 2, memory.hdc, 0, 0, SRCCOPY);
    // qRgb sets the alpha byte to 255 and At masks it off, so the expected value is masked as
    // well.
    EXPECT_EQ(dc.At(2, 1), qRgb(200, 100, 0) & 0xFFFFFF);
    EXPECT_EQ(tlv::win::detail::CreateBitmapFromImage(QImage()), nullptr);
}

TEST(Brushes, MonochromePatternsTakeTheTextAndBackgroundColours)
{
    // Each row is one pattern byte and one padding byte. 0xAA is 10101010, with ones at even x,
    // and 0x55 has them at odd x; alternating them gives a one wherever x + y is even.
    const BYTE bits[] = { 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0 };
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern); // the brush keeps its own copy
    ImageDC dc(8, 8);
    SetTextColor(dc.hdc, RGB(255, 0, 0));
    SetBkColor(dc.hdc, RGB(0, 0, 255));
    RECT r { 0, 0, 8, 8 };
    FillRect(dc.hdc, &r, brush);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool one = (x + y) % 2 == 0;
            // One bits take the background colour, blue, and zero bits the text colour, red. The
            // constants are in the image's order, so blue is 0x0000FF.
            EXPECT_EQ(dc.At(x, y), one ? 0x0000FFu : 0xFF0000u) << x << "," << y;
        }
    DeleteObject(brush);
}

TEST(DcState, RestoreDCBringsBackTheSavedState)
{
    ImageDC dc(10, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(dc.hdc, RGB(1, 1, 1));
    // SaveDC returns the depth of the saved stack, counted from 1; the number is used below to
    // come back to this state.
    const int first = SaveDC(dc.hdc);
    EXPECT_EQ(first, 1);
    SelectObject(dc.hdc, red);
    SetTextColor(dc.hdc, RGB(2, 2, 2));
    SetMapMode(dc.hdc, MM_TWIPS);
    // MM_TWIPS has y growing upwards, so an area below the origin needs a negative bottom.
    IntersectClipRect(dc.hdc, 0, 0, 10, -10);
    EXPECT_EQ(SaveDC(dc.hdc), 2);
    SetTextColor(dc.hdc, RGB(3, 3, 3));
    DeleteObject(red); // still selected, kept alive by the DC and its saved state
    // A negative argument counts back from the newest state, so -1 pops the second save and leaves
    // the first. The text colour set after that save, RGB(3, 3, 3), is lost.
    ASSERT_TRUE(RestoreDC(dc.hdc, -1));
    EXPECT_EQ(GetTextColor(dc.hdc), RGB(2, 2, 2));
    EXPECT_EQ(GetCurrentObject(dc.hdc, OBJ_BRUSH), red);
    // A positive argument names a saved state by its number. The map mode, brush and clip changed
    // after the first save all go back together.
    ASSERT_TRUE(RestoreDC(dc.hdc, first));
    EXPECT_EQ(GetTextColor(dc.hdc), RGB(1, 1, 1));
    EXPECT_EQ(GetMapMode(dc.hdc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(dc.hdc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetObjectType(red), 0u); // deleted once nothing held it
    RECT box {};
    EXPECT_EQ(GetClipBox(dc.hdc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    EXPECT_FALSE(RestoreDC(dc.hdc, 1)); // nothing saved any more
}

TEST(Clip, RectanglesNarrowAndWidenTheClip)
{
    ImageDC dc(20, 20);
    RECT box {};
    EXPECT_EQ(GetClipBox(dc.hdc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(IntersectClipRect(dc.hdc, 2, 2, 12, 12), SIMPLEREGION);
    // Cutting a hole out of the middle leaves more than one rectangle, hence COMPLEXREGION. The
    // hole is interior, so the bounding box still runs from 2 to 12.
    EXPECT_EQ(ExcludeClipRect(dc.hdc, 5, 5, 8, 8), COMPLEXREGION);
    GetClipBox(dc.hdc, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 12);
    // The fill covers the whole image, but only the clip turns black: (3, 3) is inside it, (6, 6)
    // is in the hole and (13, 3) lies beyond the right edge.
    PatBlt(dc.hdc, 0, 0, 20, 20, BLACKNESS);
    EXPECT_EQ(dc.At(3, 3), 0u);
    EXPECT_EQ(dc.At(6, 6), 0xFFFFFFu);
    EXPECT_EQ(dc.At(13, 3), 0xFFFFFFu);
    EXPECT_FALSE(PtVisible(dc.hdc, 6, 6));
    EXPECT_TRUE(PtVisible(dc.hdc, 3, 3));
    // A null region removes the clip, so the last pixel of the surface is visible again.
    EXPECT_EQ(SelectClipRgn(dc.hdc, nullptr), SIMPLEREGION);
    EXPECT_TRUE(PtVisible(dc.hdc, 19, 19));
    // A selected region is copied: changing it afterwards does not move the clip.
    HRGN region = CreateRectRgn(0, 0, 4, 4);
    // For a region SelectObject returns the kind of the resulting clip instead of a previous
    // handle, which is why a small number is cast to a handle here.
    EXPECT_EQ(SelectObject(dc.hdc, region), reinterpret_cast<HGDIOBJ>(LONG_PTR(SIMPLEREGION)));
    HRGN other = CreateRectRgn(10, 10, 20, 20);
    // region now covers 10 to 20, while the clip must remain at 0 to 4.
    CombineRgn(region, other, nullptr, RGN_COPY);
    EXPECT_TRUE(PtVisible(dc.hdc, 1, 1));
    EXPECT_FALSE(PtVisible(dc.hdc, 15, 15));
    DeleteObject(region);
    DeleteObject(other);
}

TEST(Bitmaps, MonochromeBitmapsTakeToolkitDrawing)
{
    MemoryDC mono(CreateBitmap(40, 20, 1, 1, nullptr));
    RECT all { 0, 0, 40, 20 };
    FillRect(mono.hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT left { 0, 0, 5, 20 };
    FillRect(mono.hdc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Without a filled background behind the letter, the text can only add black pixels to the
    // white area.
    SetBkMode(mono.hdc, TRANSPARENT);
    TextOut(mono.hdc, 10, 2, "W", 1);
    const QImage image = tlv::win::detail::ImageFromBitmap(mono.hbm);
    ASSERT_EQ(image.depth(), 1);
    // A clear bit is black and a set bit white: x = 2 lies in the black strip from 0 to 4, x = 7
    // to the right of it.
    EXPECT_FALSE(tlv::win::detail::MonoBit(image, 2, 10));
    EXPECT_TRUE(tlv::win::detail::MonoBit(image, 7, 10));
    int inked = 0;
    // Counting starts at x = 6, past the black strip, so that a black pixel found here comes from
    // the text.
    for (int y = 0; y < 20; ++y)
        for (int x = 6; x < 40; ++x)
            inked += !tlv::win::detail::MonoBit(image, x, y);
    EXPECT_GT(inked, 0); // the text's black pixels
}

TEST(Clip, RegionsCombineMoveAndReadBack)
{
    ImageDC dc(20, 20);
    // GetClipRgn copies into an existing region, so probe has to be created first. It returns 0
    // when the DC has no clip and 1 when it has copied one.
    HRGN probe = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(dc.hdc, probe), 0); // unclipped
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    struct Case {
        const char* name;
        int mode;
        POINT inside;
        POINT outside;
    };
    // The squares overlap from 5 to 10. So (7, 7) is in both, (2, 2) only in a, (12, 12) only in b
    // and (17, 2) in neither, which is enough to tell the four modes apart.
    const Case cases[] = {
        { "and", RGN_AND, { 7, 7 }, { 2, 2 } },
        { "or", RGN_OR, { 12, 12 }, { 17, 2 } },
        { "xor", RGN_XOR, { 2, 2 }, { 7, 7 } },
        { "diff", RGN_DIFF, { 2, 2 }, { 12, 12 } },
    };
    for (const Case& c : cases) {
        // The mode combines b with the current clip, so the clip is reset to a for each row.
        SelectClipRgn(dc.hdc, a);
        EXPECT_NE(ExtSelectClipRgn(dc.hdc, b, c.mode), ERROR) << c.name;
        EXPECT_TRUE(PtVisible(dc.hdc, c.inside.x, c.inside.y)) << c.name;
        EXPECT_FALSE(PtVisible(dc.hdc, c.outside.x, c.outside.y)) << c.name;
    }
    SelectClipRgn(dc.hdc, a);
    // The clip now spans x from 5 to 15, with y unchanged at 0 to 10.
    EXPECT_EQ(OffsetClipRgn(dc.hdc, 5, 0), SIMPLEREGION);
    EXPECT_TRUE(PtVisible(dc.hdc, 12, 2));
    EXPECT_FALSE(PtVisible(dc.hdc, 2, 2));
    EXPECT_EQ(GetClipRgn(dc.hdc, probe), 1);
    RECT box {};
    GetRgnBox(probe, &box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 15);
    // The copy in probe moves to x 0 to 10 and y 1 to 11, so (0, 10) falls inside and (0, 0) just
    // above it.
    EXPECT_EQ(OffsetRgn(probe, -5, 1), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(probe, 0, 10));
    EXPECT_FALSE(PtInRegion(probe, 0, 0));
    // With RGN_COPY a null region is allowed and takes the clip away, as the 0 from GetClipRgn
    // confirms.
    EXPECT_EQ(ExtSelectClipRgn(dc.hdc, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(dc.hdc, probe), 0);
    for (HRGN r : { probe, a, b })
        DeleteObject(r);
}
