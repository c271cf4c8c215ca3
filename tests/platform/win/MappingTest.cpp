// Tests of mapping modes, origins and device capabilities: twips are 1440 to the device's inch with y
// growing upwards, drawing lands where the mapping says, and text sizes follow the mapping.
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An image of the given resolution in dots per inch.
void SetDpi(QImage& image, int dpi)
{
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
}

// A DC over an image of a given resolution, made after the resolution is set.
class DpiDC {
public:
    DpiDC(int width, int height, int dpi)
        : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        SetDpi(image, dpi);
        hdc = tlv::win::detail::CreateSurfaceDC(&image, QRegion(image.rect()), nullptr);
    }
    ~DpiDC() { tlv::win::detail::DestroySurfaceDC(hdc); }

    QImage image;
    HDC hdc;
};

} // namespace

TEST(Mapping, TwipsAre1440ToTheInchWithYUpwards)
{
    for (int dpi : { 96, 144, 300 }) {
        DpiDC dc(10, 10, dpi);
        EXPECT_EQ(GetDeviceCaps(dc.hdc, LOGPIXELSX), dpi);
        EXPECT_EQ(SetMapMode(dc.hdc, MM_TWIPS), MM_TEXT);
        EXPECT_EQ(GetMapMode(dc.hdc), MM_TWIPS);
        POINT points[] = { { 1440, -1440 }, { 720, 2880 }, { 0, 0 }, { -1440, 0 } };
        const POINT expected[] = { { dpi, dpi }, { dpi / 2, -2 * dpi }, { 0, 0 }, { -dpi, 0 } };
        ASSERT_TRUE(LPtoDP(dc.hdc, points, 4));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(points[i].x, expected[i].x) << dpi << " point " << i;
            EXPECT_EQ(points[i].y, expected[i].y) << dpi << " point " << i;
        }
        ASSERT_TRUE(DPtoLP(dc.hdc, points, 4));
        EXPECT_EQ(points[0].x, 1440);
        EXPECT_EQ(points[0].y, -1440);
        EXPECT_EQ(points[1].y, 2880);
    }
}

TEST(Mapping, TwipsRectangleLandsWhereExpected)
{
    // 144 dpi: one inch is 144 pixels; the viewport origin at the bottom-left corner puts logical
    // y = 0 on the bottom row, so positive y is above it.
    DpiDC dc(160, 160, 144);
    SetMapMode(dc.hdc, MM_TWIPS);
    SetViewportOrgEx(dc.hdc, 0, 160, nullptr);
    const RECT r { 720, 1440, 1440, 720 }; // half an inch to one inch in x and in y
    ASSERT_NE(FillRect(dc.hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
    EXPECT_EQ(InkBox(dc.image, qRgb(255, 255, 255)), QRect(QPoint(72, 160 - 144), QPoint(143, 160 - 72 - 1)));
    RECT box {};
    GetClipBox(dc.hdc, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 1600); // the top of the image, 160 pixels above the origin
    EXPECT_EQ(box.bottom, 0);
}

TEST(Mapping, OriginsOffsetDrawing)
{
    ImageDC dc(20, 20);
    POINT previous {};
    SetWindowOrgEx(dc.hdc, 5, 5, nullptr);
    SetViewportOrgEx(dc.hdc, 2, 3, &previous);
    EXPECT_EQ(previous.x, 0);
    OffsetViewportOrgEx(dc.hdc, 1, 1, &previous);
    EXPECT_EQ(previous.x, 2);
    EXPECT_EQ(previous.y, 3);
    POINT org {};
    GetViewportOrgEx(dc.hdc, &org);
    EXPECT_EQ(org.x, 3);
    EXPECT_EQ(org.y, 4);
    // Logical (5, 5) is at the viewport origin (3, 4).
    SetPixel(dc.hdc, 5, 5, RGB(0, 0, 0));
    EXPECT_EQ(dc.At(3, 4), 0u);
    POINT p { 10, 10 };
    LPtoDP(dc.hdc, &p, 1);
    EXPECT_EQ(p.x, 8);
    EXPECT_EQ(p.y, 9);
}

TEST(Mapping, FontHeightsAreLogicalUnits)
{
    DpiDC dc(100, 100, 144);
    SetMapMode(dc.hdc, MM_TWIPS);
    // 240 twips is a sixth of an inch: 24 pixels at 144 dpi.
    HFONT font = MakeFont(-240, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc.hdc, font);
    TEXTMETRIC tm {};
    ASSERT_TRUE(GetTextMetrics(dc.hdc, &tm));
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 240, 10);
    SetMapMode(dc.hdc, MM_TEXT);
    TEXTMETRIC pixels {};
    GetTextMetrics(dc.hdc, &pixels);
    EXPECT_EQ(pixels.tmHeight - pixels.tmInternalLeading, 240); // the same font is now 240 pixels
    SetMapMode(dc.hdc, MM_TWIPS);
    // The text cell hangs below its reference point on the device, as y upwards does not flip text.
    TextOut(dc.hdc, 0, 0, "H", 1);
    const QRect ink = InkBox(dc.image, qRgb(255, 255, 255));
    EXPECT_GE(ink.top(), 0);
    EXPECT_LT(ink.bottom(), tm.tmHeight * 144 / 1440);
    SelectObject(dc.hdc, old);
    DeleteObject(font);
}

TEST(DeviceCaps, DescribeTheDevice)
{
    DpiDC colour(200, 100, 96);
    // A memory DC made compatible with the window DC answers for that device, not for its 8x8
    // monochrome bitmap.
    HDC memory = CreateCompatibleDC(colour.hdc);
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    struct Case {
        const char* name;
        HDC hdc;
        int index;
        int expected;
    };
    const Case cases[] = {
        { "horizontal resolution", colour.hdc, HORZRES, 200 },
        { "vertical resolution", colour.hdc, VERTRES, 100 },
        { "width in mm", colour.hdc, HORZSIZE, 53 },
        { "height in mm", colour.hdc, VERTSIZE, 26 },
        { "dpi y", colour.hdc, LOGPIXELSY, 96 },
        { "colour bits", colour.hdc, BITSPIXEL, 32 },
        { "planes", colour.hdc, PLANES, 1 },
        { "true colour", colour.hdc, NUMCOLORS, -1 },
        { "display", colour.hdc, TECHNOLOGY, DT_RASDISPLAY },
        { "memory bits", memory, BITSPIXEL, 32 },
        { "memory colours", memory, NUMCOLORS, -1 },
        { "memory width", memory, HORZRES, 200 },
        { "memory dpi", memory, LOGPIXELSX, 96 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(c.hdc, c.index), c.expected) << c.name;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EXPECT_TRUE(GetDeviceCaps(colour.hdc, RASTERCAPS) & RC_BITBLT);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}
