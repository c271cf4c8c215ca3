// Tests of windows on a screen of two device pixels per logical pixel (and one of one beside it): the surface
// holds the screen's pixels while the program draws and reads in logical coordinates; lines are two device
// pixels wide and sharp, text is drawn at the screen's density, and per-pixel work covers whole logical
// pixels.
#include "platform/win/WidgetTestSupport.h"
#include "platform/win/WindowTestSupport.h"

#include <QImage>
#include <QPixmap>
#include <functional>

namespace {

constexpr int W = 40;
constexpr int H = 24;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 128);

class HighDensityTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RegisterRecordingClass("DensityWnd", 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // A shown window whose WM_PAINT draws with paint on a white client area.
    HWND PaintedBy(std::function<void(HDC)> paint)
    {
        Recorder::Get().handler = [paint](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            paint(dc);
            EndPaint(h, &ps);
            return true;
        };
        HWND h = Top(WS_POPUP | WS_VISIBLE, "DensityWnd", { 200, 200, 200 + W, 200 + H });
        UpdateWindow(h);
        return h;
    }
    // The window's pixels as the screen shows them, at device resolution.
    static QImage Shown(HWND h)
    {
        QPixmap grabbed = WidgetOf(h)->grab();
        EXPECT_EQ(grabbed.devicePixelRatio(), 2.0);
        return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Whether every aligned 2x2 block of the image has one colour: what a one-pixel-per-unit surface
// scaled up would show.
bool BlocksUniform(const QImage& image)
{
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
                return false;
        }
    return true;
}

TEST_F(HighDensityTest, SurfaceHasTheScreensPixelsAndTheProgramLogicalCoordinates)
{
    HWND h = PaintedBy([](HDC) {});
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client, (RECT { 0, 0, W, H }));
    const QImage shown = Shown(h);
    EXPECT_EQ(shown.size(), QSize(2 * W, 2 * H));
    // The surface itself, not only the screen, has two pixels per logical pixel.
    const QImage& surface = tlv::win::detail::Lookup(h)->surface;
    EXPECT_EQ(surface.size(), QSize(2 * W, 2 * H));
    EXPECT_EQ(surface.devicePixelRatio(), 2.0);
    HDC dc = GetDC(h);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT { 0, 0, W, H }));
    ReleaseDC(h, dc);
}

// A horizontal line at logical row 5 from x=4 to x=30 and a vertical one at logical column 7 from
// y=9 to y=20, drawn each way a program draws one-pixel lines.
TEST_F(HighDensityTest, OneLogicalPixelLineIsTwoDevicePixelsWideAndSharp)
{
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
    };
    const auto fill = [](HDC dc, RECT r) {
        HBRUSH b = CreateSolidBrush(kInk);
        FillRect(dc, &r, b);
        DeleteObject(b);
    };
    const std::vector<Case> cases = {
        { "LineTo",
            [](HDC dc) {
                HPEN pen = CreatePen(PS_SOLID, 1, kInk);
                HGDIOBJ old = SelectObject(dc, pen);
                MoveToEx(dc, 4, 5, nullptr);
                LineTo(dc, 31, 5);
                MoveToEx(dc, 7, 9, nullptr);
                LineTo(dc, 7, 21);
                SelectObject(dc, old);
                DeleteObject(pen);
            } },
        { "FillRect",
            [fill](HDC dc) {
                fill(dc, RECT { 4, 5, 31, 6 });
                fill(dc, RECT { 7, 9, 8, 21 });
            } },
        { "PatBlt",
            [](HDC dc) {
                HBRUSH b = CreateSolidBrush(kInk);
                HGDIOBJ old = SelectObject(dc, b);
                PatBlt(dc, 4, 5, 27, 1, PATCOPY);
                PatBlt(dc, 7, 9, 1, 12, PATCOPY);
                SelectObject(dc, old);
                DeleteObject(b);
            } },
        { "Rectangle outlines",
            [](HDC dc) {
                HPEN pen = CreatePen(PS_SOLID, 1, kInk);
                HGDIOBJ oldPen = SelectObject(dc, pen);
                HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
                // The top edges are the lines; the rest of each outline lies outside the checked rows.
                Rectangle(dc, 4, 5, 31, 8);
                Rectangle(dc, 7, 9, 10, 21);
                SelectObject(dc, oldBrush);
                SelectObject(dc, oldPen);
                DeleteObject(pen);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = PaintedBy(c.draw);
        const QImage shown = Shown(h);
        // Sharp: only the ink and the background, no blended pixels.
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ASSERT_TRUE(shown.pixel(x, y) == Rgb(kInk) || shown.pixel(x, y) == Rgb(kWhite))
                    << x << "," << y;
        // Two device rows (10, 11) across the horizontal line, the rows beside it untouched.
        for (int x = 2 * 8 + 2; x < 2 * 30; ++x) {
            EXPECT_EQ(shown.pixel(x, 9), Rgb(kWhite)) << x;
            EXPECT_EQ(shown.pixel(x, 10), Rgb(kInk)) << x;
            EXPECT_EQ(shown.pixel(x, 11), Rgb(kInk)) << x;
            EXPECT_EQ(shown.pixel(x, 12), Rgb(kWhite)) << x;
        }
        EXPECT_EQ(shown.pixel(7, 10), Rgb(kWhite));
        EXPECT_EQ(shown.pixel(8, 10), Rgb(kInk));
        // Two device columns (14, 15) along the vertical one.
        for (int y = 2 * 10; y < 2 * 20; ++y) {
            EXPECT_EQ(shown.pixel(13, y), Rgb(kWhite)) << y;
            EXPECT_EQ(shown.pixel(14, y), Rgb(kInk)) << y;
            EXPECT_EQ(shown.pixel(15, y), Rgb(kInk)) << y;
            EXPECT_EQ(shown.pixel(16, y), Rgb(kWhite)) << y;
        }
        EXPECT_EQ(shown.pixel(14, 2 * 21), Rgb(kWhite));
        DestroyWindow(h);
    }
}

TEST_F(HighDensityTest, TextIsDrawnAtTheScreensDensity)
{
    SIZE extent {};
    HWND h = PaintedBy([&](HDC dc) {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 2, 2, "Wag", 3);
        GetTextExtentPoint32(dc, "Wag", 3, &extent);
    });
    const QImage shown = Shown(h);
    // Finer than a logical pixel: a scaled-up one-pixel-per-unit surface has uniform 2x2 blocks.
    EXPECT_FALSE(BlocksUniform(shown));
    // The ink lies where the logical extent says, in device pixels.
    ASSERT_GT(extent.cx, 0);
    QRect ink;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != Rgb(kWhite))
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // A logical pixel of slack around the cell, where glyphs may reach beyond their font's metrics.
    const QRect cell = QRect(4, 4, 2 * extent.cx, 2 * extent.cy).adjusted(-2, -2, 2, 2);
    EXPECT_TRUE(cell.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    EXPECT_GT(ink.width(), 3 * extent.cx / 2);
}

// Per-pixel operations address logical pixels and cover every device pixel of each; reading back
// gives what was written.
TEST_F(HighDensityTest, PerPixelWorkCoversWholeLogicalPixels)
{
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
        POINT inked; // a logical pixel the operation changes
        COLORREF colour; // to this colour
    };
    const std::vector<Case> cases = {
        { "SetPixel", [](HDC dc) { SetPixel(dc, 3, 4, kInk); }, { 3, 4 }, kInk },
        { "DrawFocusRect",
            [](HDC dc) {
                RECT r { 2, 2, 12, 8 };
                DrawFocusRect(dc, &r);
            },
            { 2, 2 }, RGB(0, 0, 0) },
        { "InvertRect",
            [](HDC dc) {
                RECT r { 5, 6, 9, 7 };
                InvertRect(dc, &r);
            },
            { 8, 6 }, RGB(0, 0, 0) },
        { "LineTo through R2_NOT",
            [](HDC dc) {
                SetROP2(dc, R2_NOT);
                MoveToEx(dc, 1, 1, nullptr);
                LineTo(dc, 20, 12);
            },
            { 1, 1 }, RGB(0, 0, 0) },
        { "BitBlt of a bitmap",
            [](HDC dc) {
                // A 2x2 checkerboard of one-pixel squares, a pixel per logical pixel.
                const BYTE bits[] = { 0x40, 0, 0x80, 0 };
                HBITMAP bm = CreateBitmap(2, 2, 1, 1, bits);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, bm);
                SetTextColor(dc, kInk);
                SetBkColor(dc, kWhite);
                BitBlt(dc, 10, 10, 2, 2, mem, 0, 0, SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
                DeleteObject(bm);
            },
            { 10, 10 }, kInk },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COLORREF read = CLR_INVALID;
        HWND h = PaintedBy([&](HDC dc) {
            c.draw(dc);
            read = GetPixel(dc, c.inked.x, c.inked.y);
        });
        const QImage shown = Shown(h);
        EXPECT_TRUE(BlocksUniform(shown));
        EXPECT_EQ(read, c.colour);
        EXPECT_EQ(shown.pixel(2 * c.inked.x + 1, 2 * c.inked.y + 1), Rgb(c.colour));
        DestroyWindow(h);
    }
}

// A hatch brush repeats every eight logical pixels whether the painter fills with it or the
// per-pixel path does.
TEST_F(HighDensityTest, PatternBrushesRepeatInLogicalPixelsOnEveryPath)
{
    const auto hatched = [](bool perPixel) {
        return [perPixel](HDC dc) {
            HBRUSH b = CreateHatchBrush(HS_DIAGCROSS, kInk);
            SetBkColor(dc, kWhite);
            if (perPixel) {
                HGDIOBJ old = SelectObject(dc, b);
                PatBlt(dc, 0, 0, W, H, PATCOPY);
                SelectObject(dc, old);
            } else {
                RECT r { 0, 0, W, H };
                FillRect(dc, &r, b);
            }
            DeleteObject(b);
        };
    };
    const QImage painted = Shown(PaintedBy(hatched(false)));
    const QImage perPixel = Shown(PaintedBy(hatched(true)));
    EXPECT_TRUE(BlocksUniform(painted));
    EXPECT_TRUE(BlocksUniform(perPixel));
    EXPECT_EQ(painted, perPixel);
    // The pattern repeats after 16 device pixels, and has ink.
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(painted.pixel(x, y), painted.pixel(x + 16, y + 16)) << x << "," << y;
            ink += painted.pixel(x, y) == Rgb(kInk);
        }
    EXPECT_GT(ink, 0);
}

TEST_F(HighDensityTest, ScrollWindowMovesLogicalPixels)
{
    HWND h = PaintedBy([](HDC dc) { SetPixel(dc, 4, 4, kInk); });
    Recorder::Get().handler = nullptr; // what scrolling uncovers is erased white only
    ScrollWindow(h, 3, 2, nullptr, nullptr);
    UpdateWindow(h);
    const QImage shown = Shown(h);
    EXPECT_TRUE(BlocksUniform(shown));
    EXPECT_EQ(shown.pixel(2 * 7, 2 * 6), Rgb(kInk));
    EXPECT_EQ(shown.pixel(2 * 7 + 1, 2 * 6 + 1), Rgb(kInk));
    EXPECT_EQ(shown.pixel(2 * 4, 2 * 4), Rgb(kWhite));
}

// A window moved to a screen of another density gets a surface of that screen's ratio and is
// painted anew on it, in the same logical coordinates.
TEST_F(HighDensityTest, MovingToAScreenOfAnotherDensityRepaintsAtItsRatio)
{
    HWND h = PaintedBy([](HDC dc) {
        RECT r { 4, 5, 31, 6 };
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    });
    struct Step {
        const char* screen;
        int x; // where the window goes, in screen coordinates
        double ratio;
    };
    const Step steps[] = { { "plain", 1400, 1.0 }, { "dense", 300, 2.0 } };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.screen);
        Recorder::Get().log.clear();
        SetWindowPos(h, nullptr, s.x, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        QCoreApplication::processEvents();
        const QPixmap shown = WidgetOf(h)->grab();
        EXPECT_EQ(shown.devicePixelRatio(), s.ratio);
        const QImage& surface = tlv::win::detail::Lookup(h)->surface;
        EXPECT_EQ(surface.devicePixelRatio(), s.ratio);
        EXPECT_EQ(surface.size(), QSize(int(W * s.ratio), int(H * s.ratio)));
        EXPECT_FALSE(Recorder::Get().Of(WM_PAINT, h).empty()) << "painted anew";
        const QImage image = shown.toImage().convertToFormat(QImage::Format_RGB32);
        const int row = int(5 * s.ratio);
        EXPECT_EQ(image.pixel(int(10 * s.ratio), row), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(int(10 * s.ratio), row + int(s.ratio)), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(int(10 * s.ratio), row - 1), qRgb(255, 255, 255));
    }
}

TEST_F(HighDensityTest, BitmapsCopiedFromTheWindowHoldLogicalPixels)
{
    COLORREF copied[3] = { CLR_INVALID, CLR_INVALID, CLR_INVALID };
    SIZE size {};
    PaintedBy([&](HDC dc) {
        SetPixel(dc, 5, 6, kInk);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(mem, 0, 0, 8, 8, dc, 2, 2, SRCCOPY);
        BITMAP info {};
        GetObject(bm, sizeof(info), &info);
        size = SIZE { info.bmWidth, info.bmHeight };
        copied[0] = GetPixel(mem, 3, 4);
        copied[1] = GetPixel(mem, 4, 4);
        copied[2] = GetPixel(mem, 3, 3);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bm);
    });
    EXPECT_EQ(size.cx, 8);
    EXPECT_EQ(size.cy, 8);
    EXPECT_EQ(copied[0], kInk);
    EXPECT_EQ(copied[1], kWhite);
    EXPECT_EQ(copied[2], kWhite);
}

} // namespace
