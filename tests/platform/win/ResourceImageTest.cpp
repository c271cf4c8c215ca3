// Bitmap and cursor resources: decoding colour and monochrome pixels and hot spots, refusing malformed
// bytes, and LoadBitmap and LoadCursor over a registered table.
#include "win/ResourceImage.h"
#include "win/Application.h"
#include "win/Cursor.h"
#include "win/GdiObjects.h"
#include "win/Resource.h"
#include "win/ResourceTable.h"
#include "win/detail/Bitmap_p.h"
#include "win/detail/Cursor_p.h"
#include "win/detail/ResourceImage_p.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Appends the low byte first, the byte order the resources use: 0x00123456 becomes 56 34 12 00.
void D(Bytes& b, DWORD d)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(d >> (8 * i)));
}

// Layout: width 2, height 1, one byte of depth and three zero bytes, then one 0x00RRGGBB value for
// each pixel. That is 12 header bytes and 8 of pixels; the malformed cases patch this by offset,
// with the depth at byte 8.
Bytes ColourBitmap()
{
    Bytes b;
    D(b, 2), D(b, 1), b.insert(b.end(), { 32, 0, 0, 0 });
    D(b, 0x00123456), D(b, 0x00FF0080);
    return b;
}

// Ten pixels of one bit fill two bytes, highest bit first, and a set bit is white. Pixels 1 and 9
// are black; the last six bits are padding.
Bytes MonoBitmap()
{
    Bytes b;
    D(b, 10), D(b, 1), b.insert(b.end(), { 1, 0, 0, 0 });
    b.insert(b.end(), { 0b10111111, 0b10000000 });
    return b;
}

// Here the header is four values, width, height and the hot spot's x and y, followed by four ARGB
// pixels with alpha in the top byte: 16 + 16 bytes.
Bytes Cursor()
{
    Bytes b;
    D(b, 2), D(b, 2), D(b, 1), D(b, 0);
    D(b, 0), D(b, 0x80FF0000), D(b, 0), D(b, 0xFFFFFFFF);
    return b;
}

TEST(ResourceImage, DecodesColourAndMonochromeBitmaps)
{
    Bytes colour = ColourBitmap();
    QImage c = tlv::win::detail::DecodeBitmapResource(colour.data(), colour.size());
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(c.size(), QSize(2, 1));
    EXPECT_EQ(c.pixel(0, 0), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(c.pixel(1, 0), qRgb(0xFF, 0x00, 0x80));

    Bytes mono = MonoBitmap();
    QImage m = tlv::win::detail::DecodeBitmapResource(mono.data(), mono.size());
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m.depth(), 1);
    std::vector<bool> white;
    // Stops at the width of 10, so the padding bits of the second byte are not taken for pixels.
    for (int x = 0; x < 10; ++x)
        white.push_back(tlv::win::detail::MonoBit(m, x, 0));
    EXPECT_EQ(white, (std::vector<bool> { true, false, true, true, true, true, true, true, true, false }));
}

TEST(ResourceImage, DecodesCursors)
{
    Bytes bytes = Cursor();
    QImage image;
    QPoint hot;
    ASSERT_TRUE(tlv::win::detail::DecodeCursorResource(bytes.data(), bytes.size(), image, hot));
    EXPECT_EQ(hot, QPoint(1, 0));
    EXPECT_EQ(image.pixel(1, 0), 0x80FF0000u);
    // A pixel stored as 0 has to stay fully transparent and not turn into opaque black.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(ResourceImage, RefusesMalformedBytes)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool cursor;
    };
    // Each malformed input is a good one with a single change, so a refusal can be put down to
    // that change alone.
    Bytes shortPixels = ColourBitmap();
    shortPixels.pop_back();
    Bytes extraPixels = MonoBitmap();
    extraPixels.push_back(0);
    Bytes badDepth = ColourBitmap();
    badDepth[8] = 8;
    Bytes zeroWidth = ColourBitmap();
    zeroWidth[0] = 0;
    Bytes huge = ColourBitmap();
    // Sets the top byte of the width: 0x10000002, or 268435458 pixels, against 8 bytes of data.
    huge[3] = 0x10;
    Bytes hotOutside = Cursor();
    // Byte 8 is the low byte of the hot spot's x. In a cursor 2 wide only 0 and 1 lie inside, so 2
    // is the first value to refuse.
    hotOutside[8] = 2;
    Bytes cursorShort = Cursor();
    // Leaves the 16 header bytes and one of the four pixels.
    cursorShort.resize(20);
    Case cases[] = {
        { "empty bitmap", {}, false },
        { "bitmap header only half there", Bytes(6, 0), false },
        { "bitmap pixels cut short", shortPixels, false },
        { "bitmap with bytes after its pixels", extraPixels, false },
        { "unsupported depth", badDepth, false },
        { "zero width", zeroWidth, false },
        { "absurd width", huge, false },
        { "hot spot outside the cursor", hotOutside, true },
        { "cursor pixels cut short", cursorShort, true },
    };
    for (const Case& c : cases) {
        if (c.cursor) {
            QImage image;
            QPoint hot;
            EXPECT_FALSE(tlv::win::detail::DecodeCursorResource(c.bytes.data(), c.bytes.size(), image, hot))
                << c.name;
        } else {
            EXPECT_TRUE(tlv::win::detail::DecodeBitmapResource(c.bytes.data(), c.bytes.size()).isNull())
                << c.name;
        }
    }
}

TEST(ResourceImage, LoadBitmapAndLoadCursorFromATable)
{
    // The table entries point into these vectors, so the bytes must live as long as the table is
    // registered. The vectors are declared before the table because it takes their addresses.
    static const Bytes colour = ColourBitmap(), mono = MonoBitmap(), cursor = Cursor();
    static const tlv::win::ResourceEntry table[] = {
        { 2, 10, colour.data(), DWORD(colour.size()) },
        { 2, 11, mono.data(), DWORD(mono.size()) },
        { 1, 12, cursor.data(), DWORD(cursor.size()) },
    };
    // Registered tables are shared by the whole process. Those of other tests are dropped first,
    // as an earlier table wins when ids clash.
    tlv::win::ClearResourceTables();
    tlv::win::RegisterResourceTable(table, 3);
    HINSTANCE self = GetModuleHandle(nullptr);

    HBITMAP c = LoadBitmap(self, MAKEINTRESOURCE(10));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(tlv::win::detail::ImageFromBitmap(c).pixel(1, 0), qRgb(0xFF, 0x00, 0x80));
    HBITMAP m = LoadBitmap(self, MAKEINTRESOURCE(11));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(tlv::win::detail::ImageFromBitmap(m).depth(), 1);
    EXPECT_EQ(LoadBitmap(self, MAKEINTRESOURCE(12)), nullptr); // a cursor is no bitmap
    // A null instance does not reach the registered bitmaps, although id 10 exists.
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(10)), nullptr);
    // The caller owns what LoadBitmap returns and has to delete it.
    DeleteObject(c);
    DeleteObject(m);

    HCURSOR cur = LoadCursor(self, MAKEINTRESOURCE(12));
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(tlv::win::detail::ToQCursor(cur)->hotSpot(), QPoint(1, 0));
    // The type is part of the lookup here too: id 10 exists, but as a bitmap.
    EXPECT_EQ(LoadCursor(self, MAKEINTRESOURCE(10)), nullptr);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr); // the standard cursors still come first
    EXPECT_TRUE(DestroyCursor(cur));
    tlv::win::ClearResourceTables();
}

} // namespace
