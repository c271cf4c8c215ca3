// Tests of painting: the WM_PAINT round trip to the widget's pixels, erasing with the class brush,
// ScrollWindow moving pixels and repainting only the uncovered strip, and the update lock.
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

namespace {

// Checks a small popup window in two ways: by the messages and update rectangles it receives, and
// by the pixels read back with Grab. Shown creates the window and flushes its first painting,
// PaintWith then installs a WM_PAINT handler, and a test makes an area invalid and lets
// UpdateWindow or Grab run the pending paint. The order matters: a handler installed before Shown
// would put the first painting into painted as well and upset the counts. Rectangles exclude their
// right and bottom edges throughout.
constexpr int W = 40;
constexpr int H = 20;

void Fill(HDC dc, RECT r, COLORREF c)
{
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Gives neighbouring rows different colours, so a shift by one row shows. Row 1 is (10, 245, 128)
// and row 19 is (190, 65, 128); y may go up to 25 before a component leaves 0 to 255.
COLORREF RowColour(int y)
{
    return RGB(y * 10, 255 - y * 10, 128);
}

class PaintTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A class background may be a system colour index plus one in place of a brush handle; the
        // one keeps index 0 apart from a null brush.
        RegisterRecordingClass("PaintWnd", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    HWND Shown()
    {
        // The popup is placed at 200, 200, which the scroll test relies on when it checks the
        // child's screen position.
        HWND h = Top(WS_POPUP | WS_VISIBLE, "PaintWnd", { 200, 200, 200 + W, 200 + H });
        UpdateWindow(h);
        return h;
    }
    // WM_PAINT paints with paint(ps) and records the rectangles it was asked for.
    void PaintWith(std::function<void(const PAINTSTRUCT&)> paint)
    {
        // The handler keeps its own copy of paint, but what paint captures by reference must live
        // until the last painting.
        Recorder::Get().handler = [this, paint](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            // BeginPaint validates the update area, erases it if that was asked for, and clips the
            // DC to it; without this call the area would stay pending.
            BeginPaint(h, &ps);
            painted.push_back(ps.rcPaint);
            paint(ps);
            EndPaint(h, &ps);
            return true;
        };
    }
    std::vector<RECT> painted;
};

TEST_F(PaintTest, InvalidatedAreaIsErasedAndPaintedAndShows)
{
    HWND h = Shown();
    COLORREF red = RGB(255, 0, 0);
    PaintWith([&](const PAINTSTRUCT& ps) { Fill(ps.hdc, RECT { 0, 0, W, H }, red); });
    Recorder::Get().log.clear();
    RECT r { 5, 4, 15, 10 };
    ASSERT_TRUE(InvalidateRect(h, &r, TRUE));
    RECT pending;
    EXPECT_TRUE(GetUpdateRect(h, &pending, FALSE));
    EXPECT_EQ(pending, r);
    // Nothing has painted yet at this point; Grab brings the pending WM_PAINT about.
    QImage shown = Grab(h);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], r);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
    auto order = Recorder::Get().Messages(h);
    // WM_ERASEBKGND comes second because BeginPaint sends it from inside the WM_PAINT handler.
    EXPECT_EQ(order, (std::vector<UINT> { WM_PAINT, WM_ERASEBKGND }));
    // The paint DC is clipped to the update rectangle: red inside, the class background outside.
    EXPECT_EQ(shown.pixel(5, 4), Rgb(red));
    // With right 15 and bottom 10 excluded, (14, 9) is the last painted pixel and (15, 9) the
    // first one outside.
    EXPECT_EQ(shown.pixel(14, 9), Rgb(red));
    EXPECT_EQ(shown.pixel(15, 9), Rgb(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(shown.pixel(4, 4), Rgb(GetSysColor(COLOR_WINDOW)));
}

TEST_F(PaintTest, EraseFillsWithTheClassBrushOnlyWhenAsked)
{
    HWND h = Shown();
    // The handler draws nothing, so a change of pixels can come only from the erase.
    PaintWith([](const PAINTSTRUCT&) {});
    COLORREF blue = RGB(0, 0, 255);
    HDC dc = GetDC(h);
    Fill(dc, RECT { 0, 0, W, H }, blue);
    ReleaseDC(h, dc);
    EXPECT_EQ(Grab(h).pixel(3, 3), Rgb(blue)); // GetDC draws at any time

    // FALSE still causes a WM_PAINT, but BeginPaint then leaves the old pixels, so the blue stays
    // until the TRUE below.
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_EQ(Grab(h).pixel(3, 3), Rgb(blue));
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_EQ(Grab(h).pixel(3, 3), Rgb(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(Recorder::Get().Of(WM_ERASEBKGND, h).size(), 1u + 1u); // the first show erased too
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndRepaintsOnlyTheUncoveredRow)
{
    HWND h = Shown();
    HDC dc = GetDC(h);
    for (int y = 0; y < H; ++y)
        Fill(dc, RECT { 0, y, W, y + 1 }, RowColour(y));
    ReleaseDC(h, dc);
    COLORREF fresh = RGB(1, 2, 3);
    PaintWith([&](const PAINTSTRUCT& ps) { Fill(ps.hdc, RECT { 0, 0, W, H }, fresh); });

    HWND child = Child(h, 1, { 5, 5, 10, 10 });
    // Null rectangles scroll the whole client area. Moving up by one leaves row y with the colour
    // of row y + 1 and uncovers row 19, the only part left to paint.
    ASSERT_TRUE(ScrollWindow(h, 0, -1, nullptr, nullptr));
    RECT moved;
    GetWindowRect(child, &moved);
    EXPECT_EQ(moved.top, 200 + 5 - 1); // children move with the pixels
    RECT strip;
    ASSERT_TRUE(GetUpdateRect(h, &strip, FALSE));
    EXPECT_EQ(strip, (RECT { 0, H - 1, W, H }));
    UpdateWindow(h);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT { 0, H - 1, W, H }));
    QImage shown = Grab(h);
    // Column 20 lies clear of the child, which covers columns 5 to 9.
    for (int y = 0; y < H - 1; ++y)
        EXPECT_EQ(shown.pixel(W / 2, y), Rgb(RowColour(y + 1))) << "row " << y;
    EXPECT_EQ(shown.pixel(W / 2, H - 1), Rgb(fresh));

    // Down by two rows within a clip rectangle: rows outside it stay, the top two are uncovered.
    DestroyWindow(child);
    // Drops the strip recorded for the first scroll, so that the count below covers the second one
    // alone.
    painted.clear();
    RECT clip { 0, 0, W, 10 };
    ScrollWindow(h, 0, 2, &clip, &clip);
    UpdateWindow(h);
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], (RECT { 0, 0, W, 2 }));
    shown = Grab(h);
    // After the first scroll row y holds RowColour(y + 1). Moving rows 0 to 7 down by two puts old
    // row 0, RowColour(1), at row 2 and old row 7, RowColour(8), at row 9. Row 10 is outside the
    // clip and keeps RowColour(11).
    EXPECT_EQ(shown.pixel(1, 2), Rgb(RowColour(1)));
    EXPECT_EQ(shown.pixel(1, 9), Rgb(RowColour(8)));
    EXPECT_EQ(shown.pixel(1, 10), Rgb(RowColour(11)));
}

TEST_F(PaintTest, LockedWindowPaintsAfterUnlock)
{
    HWND h = Shown();
    PaintWith([](const PAINTSTRUCT&) {});
    ASSERT_TRUE(LockWindowUpdate(h));
    HWND other = Top(WS_POPUP, "PaintWnd");
    // Only one window can be locked at a time, so a second request fails while h holds the lock.
    EXPECT_FALSE(LockWindowUpdate(other));
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    EXPECT_TRUE(painted.empty());
    // Null releases the lock. The area invalidated meanwhile is still pending, so the next
    // UpdateWindow paints it once.
    LockWindowUpdate(nullptr);
    UpdateWindow(h);
    EXPECT_EQ(painted.size(), 1u);
}

} // namespace

namespace {

TEST(ScreenDC, HasTheScreensSize)
{
    HDC dc = GetDC(nullptr);
    // A null window stands for the whole screen, and the same null must be given back to
    // ReleaseDC.
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

} // namespace

namespace {

TEST_F(PaintTest, RedrawWindowReachesChildrenAndPaintsNow)
{
    HWND h = Shown();
    HWND child = Child(h, 1, { 0, 0, 10, 10 });
    // Flushes the child's first painting, so that the counts below hold only what RedrawWindow
    // causes.
    UpdateWindow(child);
    Recorder::Get().log.clear();
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Recorder::Get().Of(WM_PAINT, h).size(), 1u);
    EXPECT_EQ(Recorder::Get().Of(WM_PAINT, child).size(), 1u);
    EXPECT_EQ(Recorder::Get().Of(WM_ERASEBKGND, child).size(), 1u);

    Recorder::Get().log.clear();
    // Without RDW_ALLCHILDREN the child is left alone, and without RDW_ERASE the parent paints
    // over its old pixels.
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Recorder::Get().Of(WM_PAINT, h).size(), 1u);
    EXPECT_TRUE(Recorder::Get().Of(WM_PAINT, child).empty());
    EXPECT_TRUE(Recorder::Get().Of(WM_ERASEBKGND, h).empty());

    // A null window invalidates all windows, so both parent and child have an update area again.
    InvalidateRect(nullptr, nullptr, FALSE);
    EXPECT_TRUE(GetUpdateRect(h, nullptr, FALSE));
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
}

} // namespace

namespace {

TEST_F(PaintTest, RegionsInvalidateValidateAndReadBack)
{
    HWND h = Shown();
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(20, 5, 30, 15);
    // The two squares do not touch, so their union is complex. Point (15, 5) lies in the gap but
    // inside the bounding box, which shows that the exact region is kept and not just its box.
    CombineRgn(a, a, b, RGN_OR);
    ASSERT_TRUE(InvalidateRgn(h, a, FALSE));
    // GetUpdateRgn fills an existing region, so an empty one is made first.
    HRGN back = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(h, back, FALSE), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(back, 25, 10));
    EXPECT_FALSE(PtInRegion(back, 15, 5));
    // Validating b takes the second square away and leaves a single rectangle, hence SIMPLEREGION.
    ValidateRgn(h, b);
    EXPECT_EQ(GetUpdateRgn(h, back, FALSE), SIMPLEREGION);
    RECT box;
    GetRgnBox(back, &box);
    EXPECT_EQ(box, (RECT { 0, 0, 10, 10 }));
    ValidateRgn(h, nullptr);
    EXPECT_EQ(GetUpdateRgn(h, back, FALSE), NULLREGION);
    for (HRGN r : { a, b, back })
        DeleteObject(r);
}

} // namespace

namespace {

// The desktop switching its colours (light to dark) while windows are open: top-level windows get
// WM_SYSCOLORCHANGE, and every window, children too, repaints in the new system colours.
TEST_F(PaintTest, APaletteChangeRepaintsEveryWindowInTheNewSystemColours)
{
    HWND h = Shown();
    // The child uses the same class, so its background follows the same system colour; (2, 2) in
    // the parent stays outside it.
    HWND child = Child(h, 1, { 5, 5, 25, 15 }, WS_CHILD | WS_VISIBLE, "PaintWnd");
    UpdateWindow(child);
    const QRgb before = Grab(h).pixel(2, 2);
    ASSERT_EQ(before, Rgb(GetSysColor(COLOR_WINDOW)));
    Recorder::Get().log.clear();

    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Base, QColor(30, 32, 36));
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    const QImage top = Grab(h);
    const QImage inner = Grab(child);
    // Counted before the old palette returns, since that is a colour change of its own.
    EXPECT_EQ(Recorder::Get().Of(WM_SYSCOLORCHANGE, h).size(), 1u);
    EXPECT_TRUE(Recorder::Get().Of(WM_SYSCOLORCHANGE, child).empty());
    // The palette belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setPalette(saved);
    QCoreApplication::processEvents();

    EXPECT_EQ(top.pixel(2, 2), qRgb(30, 32, 36));
    EXPECT_EQ(inner.pixel(2, 2), qRgb(30, 32, 36));
    EXPECT_EQ(Grab(h).pixel(2, 2), before) << "and back";
}

} // namespace
