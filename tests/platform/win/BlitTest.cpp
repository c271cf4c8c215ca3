// Tests of block transfers and pattern fills: every raster operation against its definition, the
// transparent-bitmap operation, inversion, monochrome/colour conversion, clipping and stretching.
#include "GdiTestSupport.h"

#include "win/detail/Bitmap_p.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Op = std::function<std::uint32_t(std::uint32_t p, std::uint32_t s, std::uint32_t d)>;

// The expected function works on whole colour words, with the arguments in the order pattern,
// source, destination.
struct RopCase {
    const char* name;
    DWORD rop;
    Op expected;
};

// Functions that invert also set the top byte, which the test masks off before comparing. The last
// row chooses bit by bit: where the source bit is 1 the pattern is taken, where it is 0 the
// destination stays.
const RopCase kRops[] = {
    { "SRCCOPY", SRCCOPY, [](auto, auto s, auto) { return s; } },
    { "SRCAND", SRCAND, [](auto, auto s, auto d) { return s & d; } },
    { "SRCPAINT", SRCPAINT, [](auto, auto s, auto d) { return s | d; } },
    { "SRCINVERT", SRCINVERT, [](auto, auto s, auto d) { return s ^ d; } },
    { "NOTSRCCOPY", NOTSRCCOPY, [](auto, auto s, auto) { return ~s; } },
    { "DSTINVERT", DSTINVERT, [](auto, auto, auto d) { return ~d; } },
    { "PATCOPY", PATCOPY, [](auto p, auto, auto) { return p; } },
    { "PATINVERT", PATINVERT, [](auto p, auto, auto d) { return p ^ d; } },
    { "MERGECOPY", MERGECOPY, [](auto p, auto s, auto) { return p & s; } },
    { "BLACKNESS", BLACKNESS, [](auto, auto, auto) { return 0u; } },
    { "WHITENESS", WHITENESS, [](auto, auto, auto) { return ~0u; } },
    { "transparent", 0x00E20746, [](auto p, auto s, auto d) { return (s & p) | (~s & d); } },
};

} // namespace

TEST(Blit, RasterOperationsCombinePatternSourceAndDestination)
{
    // Colours with mixed bits, so that every bit combination of P, S and D occurs.
    const COLORREF patterns[] = { RGB(0xF0, 0x3C, 0x00), RGB(0x0F, 0xA5, 0xFF) };
    // The first values show the idea in red: P = 0xF0, S = 0xCC, D = 0xAA. Read bit by bit they
    // run through all eight combinations, so one byte holds the whole truth table. SRCAND gives
    // 0x88, and the transparent operation gives 0xC0 | 0x22 = 0xE2.
    const COLORREF sources[] = { RGB(0xCC, 0x99, 0x00), RGB(0x33, 0x66, 0xFF) };
    const COLORREF dests[] = { RGB(0xAA, 0x00, 0x5A), RGB(0x55, 0xFF, 0xA5) };
    for (const RopCase& c : kRops) {
        for (COLORREF p : patterns) {
            for (COLORREF s : sources) {
                for (COLORREF d : dests) {
                    // Both images are made anew for each combination, because the transfer
                    // overwrites the destination.
                    ImageDC src(1, 1, Rgb24(s));
                    ImageDC dst(1, 1, Rgb24(d));
                    HBRUSH brush = CreateSolidBrush(p);
                    HGDIOBJ old = SelectObject(dst.hdc, brush);
                    EXPECT_TRUE(BitBlt(dst.hdc, 0, 0, 1, 1, src.hdc, 0, 0, c.rop)) << c.name;
                    // The old brush goes back first: a brush must not be deleted while it is
                    // selected into a DC.
                    SelectObject(dst.hdc, old);
                    DeleteObject(brush);
                    // Only the 24 colour bits are compared, since an inversion such as ~s also
                    // fills the unused top byte.
                    EXPECT_EQ(dst.At(0, 0), c.expected(Rgb24(p), Rgb24(s), Rgb24(d)) & 0x00FFFFFF)
                        << c.name << " p=" << std::hex << p << " s=" << s << " d=" << d;
                }
            }
        }
    }
}

TEST(Blit, TransparentOperationPaintsBrushWhereMaskIsWhite)
{
    // A 16x4 monochrome mask: rows padded to 16 bits, MSB first, 1 = white.
    const BYTE bits[] = { 0xF0, 0x0F, 0xAA, 0x55, 0x00, 0xFF, 0x81, 0x18 };
    MemoryDC mask(CreateBitmap(16, 4, 1, 1, bits));
    ImageDC dst(16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            dst.image.setPixel(x, y, qRgb(x * 15, y * 60, 100));
    // A deep copy, so the later transfer into dst doesn't change the pixels it is compared with.
    const QImage before = dst.image.copy();
    const COLORREF ink = RGB(10, 200, 30);
    HBRUSH brush = CreateSolidBrush(ink);
    HGDIOBJ old = SelectObject(dst.hdc, brush);
    ASSERT_TRUE(BitBlt(dst.hdc, 0, 0, 16, 4, mask.hdc, 0, 0, 0x00E20746));
    SelectObject(dst.hdc, old);
    DeleteObject(brush);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            // Two bytes per row, highest bit leftmost. For x = 9, y = 1 the byte is bits[3] =
            // 0x55, and shifting by 6 leaves 1: white, so the brush shows. For x = 10 the shift is
            // 5 and the bit is 0, so the old pixel stays.
            const bool white = (bits[y * 2 + x / 8] >> (7 - x % 8)) & 1;
            EXPECT_EQ(dst.At(x, y), white ? Rgb24(ink) : (before.pixel(x, y) & 0x00FFFFFF)) << x << "," << y;
        }
}

TEST(Blit, DstInvertTwiceRestoresThePixels)
{
    ImageDC dc(12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            dc.image.setPixel(x, y, qRgb(x * 20, y * 25, (x * y) & 0xFF));
    const QImage before = dc.image.copy();
    ASSERT_TRUE(PatBlt(dc.hdc, 2, 1, 8, 6, DSTINVERT));
    EXPECT_EQ(dc.At(2, 1), ~before.pixel(2, 1) & 0x00FFFFFF);
    // The rectangle starts at 2 and is 8 wide, so column 9 is its last and column 10 the first one
    // outside.
    EXPECT_EQ(dc.At(10, 1), before.pixel(10, 1) & 0x00FFFFFF); // outside the rectangle
    ASSERT_TRUE(PatBlt(dc.hdc, 2, 1, 8, 6, DSTINVERT));
    // The whole image is compared, so a stray write outside the rectangle would be found too.
    EXPECT_EQ(dc.image, before);
    // PatBlt refuses operations that need a source.
    EXPECT_FALSE(PatBlt(dc.hdc, 0, 0, 1, 1, SRCCOPY));
}

TEST(Blit, ColourToMonochromeByTheSourceBackground)
{
    ImageDC src(4, 1);
    // White and black are both included although neither is the background: the conversion asks
    // for equality with the background colour, not for brightness.
    const QRgb colours[] = { qRgb(1, 2, 3), qRgb(255, 255, 255), qRgb(1, 2, 3), qRgb(0, 0, 0) };
    for (int x = 0; x < 4; ++x)
        src.image.setPixel(x, 0, colours[x]);
    // Set on the source DC, since it is the source's background that decides which pixels become
    // white.
    SetBkColor(src.hdc, RGB(1, 2, 3));
    MemoryDC mono(CreateBitmap(4, 1, 1, 1, nullptr));
    ASSERT_TRUE(BitBlt(mono.hdc, 0, 0, 4, 1, src.hdc, 0, 0, SRCCOPY));
    const QImage result = tlv::win::detail::ImageFromBitmap(mono.hbm);
    const bool expected[] = { true, false, true, false }; // only the background colour becomes white
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(tlv::win::detail::MonoBit(result, x, 0), expected[x]) << x;
}

TEST(Blit, MonochromeToColourByTheDestinationColours)
{
    // The second byte only pads the row to 16 bits.
    const BYTE bits[] = { 0xA0, 0x00 }; // 1 0 1 0
    MemoryDC mono(CreateBitmap(4, 1, 1, 1, bits));
    ImageDC dst(4, 1);
    // A 0 bit takes the destination's text colour and a 1 bit its background. With 1 0 1 0 the
    // even columns therefore turn blue and the odd ones red.
    SetTextColor(dst.hdc, RGB(200, 0, 0));
    SetBkColor(dst.hdc, RGB(0, 0, 200));
    // The source DC's colours play no part.
    SetTextColor(mono.hdc, RGB(0, 255, 0));
    // Green appears in no expected pixel, so a transfer that used the source's colours would fail
    // the comparison.
    SetBkColor(mono.hdc, RGB(0, 255, 0));
    ASSERT_TRUE(BitBlt(dst.hdc, 0, 0, 4, 1, mono.hdc, 0, 0, SRCCOPY));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.At(x, 0), x % 2 == 0 ? qRgb(0, 0, 200) & 0xFFFFFF : qRgb(200, 0, 0) & 0xFFFFFF) << x;
}

TEST(Blit, TransfersStayInsideTheClipRegion)
{
    ImageDC dst(10, 10);
    HRGN clip = CreateRectRgn(2, 2, 5, 5);
    SelectClipRgn(dst.hdc, clip);
    // The DC keeps its own copy of the region, so the handle can be deleted right after the
    // selection.
    DeleteObject(clip);
    ASSERT_TRUE(PatBlt(dst.hdc, 0, 0, 10, 10, BLACKNESS));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The right and bottom edges are exclusive: the region covers columns and rows 2 to 4,
            // nine pixels. The others keep the white the image started with, though the fill
            // covers all of it.
            const bool inside = x >= 2 && x < 5 && y >= 2 && y < 5;
            EXPECT_EQ(dst.At(x, y), inside ? 0u : 0xFFFFFFu) << x << "," << y;
        }
}

TEST(Blit, StretchScalesAndMirrors)
{
    ImageDC src(2, 1);
    src.image.setPixel(0, 0, qRgb(255, 0, 0));
    src.image.setPixel(1, 0, qRgb(0, 0, 255));
    ImageDC dst(4, 2);
    ASSERT_TRUE(StretchBlt(dst.hdc, 0, 0, 4, 2, src.hdc, 0, 0, 2, 1, SRCCOPY));
    const QRgb red = qRgb(255, 0, 0) & 0xFFFFFF;
    const QRgb blue = qRgb(0, 0, 255) & 0xFFFFFF;
    // Doubling the width gives each source pixel two columns, and both rows repeat the single
    // source row.
    const QRgb scaled[] = { red, red, blue, blue };
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(dst.At(x, y), scaled[x]) << x << "," << y;
    // A negative destination width mirrors the row: the rectangle runs left from x = 4.
    ASSERT_TRUE(StretchBlt(dst.hdc, 4, 0, -4, 1, src.hdc, 0, 0, 2, 1, SRCCOPY));
    // Mirrored, column 0 takes scaled[3], which is blue, and column 3 takes red.
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.At(x, 0), scaled[3 - x]) << x;
}

TEST(Blit, OverlappingCopyWithinOneBitmap)
{
    ImageDC dc(6, 1);
    for (int x = 0; x < 6; ++x)
        dc.image.setPixel(x, 0, qRgb(x * 40, 0, 0));
    // Source and destination overlap by four pixels. The result must be as if the source had been
    // read in full first: a plain left-to-right copy in place would carry pixel 0 through the
    // whole row.
    ASSERT_TRUE(BitBlt(dc.hdc, 1, 0, 5, 1, dc.hdc, 0, 0, SRCCOPY));
    // Column 5 must hold the old column 4, red 160. Column 0 lies outside the destination and
    // isn't checked.
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(dc.At(x, 0), qRgb((x - 1) * 40, 0, 0) & 0xFFFFFF) << x;
}

TEST(Blit, OffsetCopiesStayInsideClipAndSource)
{
    ImageDC src(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            src.image.setPixel(x, y, qRgb(x * 40, y * 40, 7));
    ImageDC dst(10, 10);
    // Leaves columns 3 to 8 and rows 3 to 7 open, so the clip starts inside the destination
    // rectangle and cuts off its first column and row.
    IntersectClipRect(dst.hdc, 3, 3, 9, 8);
    // Destination (2..8, 2..8) takes source (1..7, 1..7); source column and row 6 do not exist.
    ASSERT_TRUE(BitBlt(dst.hdc, 2, 2, 6, 6, src.hdc, 1, 1, SRCCOPY));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Three limits meet: the clip, the destination rectangle and the size of the source.
            // What remains is columns and rows 3 to 6. Pixel (3, 3) takes source (2, 2), which is
            // (80, 80, 7), while column 7 would need the absent source column 6 and stays white.
            const bool copied = x >= 3 && x < 8 && y >= 3 && y < 8 && x - 1 < 6 && y - 1 < 6;
            const QRgb expected = copied ? qRgb((x - 1) * 40, (y - 1) * 40, 7) & 0xFFFFFF : 0xFFFFFFu;
            EXPECT_EQ(dst.At(x, y), expected) << x << "," << y;
        }
}
