// The heading bar: initial widths and column rectangles, size handles, a boundary drag and the
// messages the parent gets for it in order, captions, widths and what the bar paints.
#include "ControlsTestSupport.h"
#include "controls/HEADBAR.h"

namespace {

constexpr UINT kBarID = 0xE810;
// Right edge of the last heading in the rectangle checks. It has to stay well above 200, because
// the paint test reads a pixel at x 200 that must lie in the third column, which starts at 140.
constexpr int kWidth = 300;

// The bar is a child of m_parent, whose m_log records what it receives, so a test acts on the bar
// and then reads the parent's log. Each test gets a new bar with its own window.
class HeadingBarTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_TRUE(m_bar.Create(&m_parent, WS_CHILD | WS_VISIBLE | CBRS_TOP, kBarID));
        // The height comes from the bar's own layout, which is known only after Create. It must be
        // positive, since the tests aim the mouse and read pixels at m_cy / 2.
        m_cy = m_bar.m_sizeFixedLayout.cy;
        ASSERT_GT(m_cy, 0);
        m_bar.MoveWindow(0, 0, kWidth, m_cy);
        // theApp outlives a single test, so the cursor is loaded just once. The drag test compares
        // GetCursor() with this handle, and a null one would say nothing about the shape shown.
        if (!theApp.m_hcurSizeColumn)
            theApp.m_hcurSizeColumn = theApp.LoadCursor(IDC_SIZECOLUMN);
    }
    void TearDown() override
    {
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        ControlsTest::TearDown();
    }
    // Three headings 80, 60 and the rest wide.
    void ThreeColumns()
    {
        // With widths 80 and 60 the boundaries lie at 80 and 80 + 60 = 140. The third column needs
        // no width of its own, as it runs from 140 to the bar's right edge at 300.
        const UINT ids[] = { IDS_FROM, IDS_SUBJECT, IDS_DATE };
        ASSERT_TRUE(m_bar.SetHeadings(ids, 3));
        m_bar.SetColumnWidth(0, 80);
        m_bar.SetColumnWidth(1, 60);
    }
    // Keeps the order of arrival and drops whatever else the parent logged. WM_USER + 1 carries
    // the drag phase (0 press, 1 move, 2 release) and an x position; WM_USER + 2 carries the
    // column index and its new width.
    std::vector<SParentMsg> BarMessages() const
    {
        std::vector<SParentMsg> out;
        for (const SParentMsg& m : m_parent.m_log)
            if (m.message == WM_USER + 1 || m.message == WM_USER + 2)
                out.push_back(m);
        return out;
    }
    bool Repaints()
    {
        // With FALSE the query neither erases nor validates, so a pending repaint stays pending
        // until UpdateWindow. The rectangle is not used; the result alone tells whether anything
        // is invalid.
        RECT rc {};
        return ::GetUpdateRect(m_bar.m_hWnd, &rc, FALSE) != FALSE;
    }
    CHeadingBar m_bar;
    int m_cy = 0;
};

TEST_F(HeadingBarTest, SetHeadingsGivesWidthsThatAddUpTo100)
{
    // Each heading gets 100 / n in whole numbers and the last one takes the remainder: seven
    // headings give 6 * 14 = 84, which leaves 16. The cases run on one bar, so each call also
    // replaces the headings of the case before.
    struct {
        const char* name;
        std::vector<UINT> ids;
        std::vector<int> widths;
    } const kCases[] = {
        { "one", { IDS_FROM }, { 100 } },
        { "three", { IDS_FROM, IDS_SUBJECT, IDS_DATE }, { 33, 33, 34 } },
        { "seven", { IDS_FROM, IDS_SUBJECT, IDS_DATE, IDS_SIZE, IDS_TO, IDS_CC, IDS_PRIORITY },
            { 14, 14, 14, 14, 14, 14, 16 } },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_bar.SetHeadings(c.ids.data(), int(c.ids.size())));
        ASSERT_EQ(m_bar.GetCount(), int(c.ids.size()));
        std::vector<int> widths;
        for (int i = 0; i < m_bar.GetCount(); ++i) {
            // Starts at a value no column has, so a call that writes nothing shows up as a
            // mismatch.
            int cx = -1;
            m_bar.GetColumnWidth(i, cx);
            widths.push_back(cx);
        }
        EXPECT_EQ(widths, c.widths);
        CString str;
        m_bar.GetColumnText(0, str);
        EXPECT_EQ(std::string(str), "From");
        // The last heading always reaches the bar's right edge.
        CRect rc;
        m_bar.GetItemRect(m_bar.GetCount() - 1, &rc);
        EXPECT_EQ(rc.right, kWidth);
        // The left edge is the sum of the other widths, for seven headings 100 - 16 = 84. The last
        // rectangle is therefore wider than its stored width of 16 and spans 84 to 300.
        EXPECT_EQ(rc.left, 100 - c.widths.back());
        EXPECT_EQ(rc.top, 0);
        EXPECT_EQ(rc.bottom, m_cy - 2); // CBRS_TOP draws a border line pair below the headings
    }
}

TEST_F(HeadingBarTest, AMissingStringFailsAndLeavesTheRestEmpty)
{
    // 0xFFF0 is the id without a string. Loading stops there, so the first caption is set while
    // the third, though its id is good, gets neither text nor width.
    const UINT ids[] = { IDS_FROM, 0xFFF0, IDS_DATE };
    EXPECT_FALSE(m_bar.SetHeadings(ids, 3));
    int cx = -1;
    m_bar.GetColumnWidth(2, cx);
    EXPECT_EQ(cx, 0);
    CString str;
    m_bar.GetColumnText(2, str);
    EXPECT_TRUE(str.IsEmpty());
    m_bar.GetColumnText(0, str);
    EXPECT_EQ(std::string(str), "From");
    // No ids: the panes exist without captions or widths.
    EXPECT_TRUE(m_bar.SetHeadings(nullptr, 2));
    m_bar.GetColumnWidth(0, cx);
    EXPECT_EQ(cx, 0);
}

TEST_F(HeadingBarTest, APressStartsADragOnlyOnASizeHandle)
{
    ThreeColumns(); // boundaries at 80 and 140; the last column has none
    // The handle reaches three pixels to the left of a boundary but two to the right, so around 80
    // it covers x 77 to 82. The cases at 76 and 83 are the first positions outside it.
    struct {
        const char* name;
        int x;
        bool fDrag;
    } const kCases[] = {
        { "2 pixels left of the first boundary", 78, true },
        { "3 pixels left", 77, true },
        { "4 pixels left", 76, false },
        { "2 pixels right", 82, true },
        { "3 pixels right", 83, false },
        { "the middle of a column", 40, false },
        { "2 pixels left of the second boundary", 138, true },
        { "near the last heading's right edge", kWidth - 2, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_parent.m_log.clear();
        Mouse(m_bar.m_hWnd, QEvent::MouseButtonPress, QPoint(c.x, m_cy / 2), {}, Qt::LeftButton);
        EXPECT_EQ(bool(m_bar.IsTracking()), c.fDrag);
        if (c.fDrag) {
            // The press reports the mouse's own x, not the boundary's: pressing at 78 sends 78
            // rather than 80.
            EXPECT_EQ(BarMessages(), (std::vector<SParentMsg> { { WM_USER + 1, 0, c.x } }));
            EXPECT_EQ(::GetCapture(), m_bar.m_hWnd);
        } else {
            EXPECT_TRUE(BarMessages().empty());
        }
        // Ends the drag so that the next case starts without capture. The test does not store a
        // reported width, as later cases rely on boundaries at 80 and 140.
        Mouse(m_bar.m_hWnd, QEvent::MouseButtonRelease, QPoint(c.x, m_cy / 2));
        EXPECT_FALSE(m_bar.IsTracking());
        EXPECT_NE(::GetCapture(), m_bar.m_hWnd);
    }
}

TEST_F(HeadingBarTest, ADragReportsItsPhasesThenTheNewWidth)
{
    ThreeColumns();
    // The new width is the release position less the column's left edge. The first case gives 130
    // - 0 = 130; in the second, x is held at the column's left edge, so 20 and 10 both become 130
    // and the width is 130 - 130 = 0. The second case needs the width stored by the first, so the
    // order matters.
    struct {
        const char* name;
        int xPress, xMove, xRelease;
        std::vector<SParentMsg> messages;
    } const kCases[] = {
        { "widen the first column", 79, 120, 130,
            { { WM_USER + 1, 0, 79 }, { WM_USER + 1, 1, 120 }, { WM_USER + 1, 2, 130 },
                { WM_USER + 2, 0, 130 } } },
        // The first column is now 130 wide, the second spans 130..190.
        { "past the left edge gives that edge and width 0", 189, 20, 10,
            { { WM_USER + 1, 0, 189 }, { WM_USER + 1, 1, 130 }, { WM_USER + 1, 2, 130 },
                { WM_USER + 2, 1, 0 } } },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_parent.m_log.clear();
        Mouse(m_bar.m_hWnd, QEvent::MouseButtonPress, QPoint(c.xPress, 3), {}, Qt::LeftButton);
        Mouse(m_bar.m_hWnd, QEvent::MouseMove, QPoint(c.xMove, 3), {}, Qt::LeftButton);
        EXPECT_EQ(::GetCursor(), theApp.m_hcurSizeColumn);
        Mouse(m_bar.m_hWnd, QEvent::MouseButtonRelease, QPoint(c.xRelease, 3));
        EXPECT_EQ(BarMessages(), c.messages);
        // The parent stores the width, as the views do.
        const SParentMsg& size = c.messages.back();
        // The last expected message is the WM_USER + 2 one, so wParam is the column and lParam its
        // width. Without this call the boundary for the second case would not be at 130 + 60 =
        // 190.
        m_bar.SetColumnWidth(int(size.wParam), int(size.lParam));
    }
    // Away from a handle the cursor is the arrow again.
    Mouse(m_bar.m_hWnd, QEvent::MouseMove, QPoint(40, 3));
    // The boundaries now lie at 130, since the second column was closed to width 0, so x 40 is far
    // from a handle. System cursors are shared, which is why loading the arrow again yields a
    // handle that can be compared.
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(HeadingBarTest, UnchangedTextsAndWidthsDoNotRepaint)
{
    ThreeColumns();
    // Paints what creation and ThreeColumns left invalid; otherwise the first case would see that
    // repaint as its own.
    m_bar.UpdateWindow();
    ASSERT_FALSE(Repaints());
    // The cases build on one another: each is compared with the caption or width left by the one
    // before. A null caption repaints even though the caption is already empty, so it is not
    // treated as unchanged.
    struct {
        const char* name;
        std::function<BOOL()> act;
        bool fRepaint;
        const char* text; // column 1's caption afterwards
    } const kCases[] = {
        { "same caption", [&] { return m_bar.SetColumnText(1, "Subject"); }, false, "Subject" },
        { "same width",
            [&] {
                m_bar.SetColumnWidth(1, 60);
                // SetColumnWidth gives no result to check, so the lambda returns TRUE to fit the
                // signature shared with the caption cases.
                return TRUE;
            },
            false, "Subject" },
        { "new caption", [&] { return m_bar.SetColumnText(1, "Re"); }, true, "Re" },
        { "new caption without update", [&] { return m_bar.SetColumnText(1, "Topic", FALSE); }, false,
            "Topic" },
        { "empty caption", [&] { return m_bar.SetColumnText(1, ""); }, true, "" },
        { "null caption", [&] { return m_bar.SetColumnText(1, nullptr); }, true, "" },
        { "new width",
            [&] {
                m_bar.SetColumnWidth(1, 61);
                return TRUE;
            },
            true, "" },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.act());
        EXPECT_EQ(Repaints(), c.fRepaint);
        CString str;
        m_bar.GetColumnText(1, str);
        EXPECT_EQ(std::string(str), c.text);
        // Clears the update region, so the next case sees only its own invalidation.
        m_bar.UpdateWindow();
    }
}

TEST_F(HeadingBarTest, PaintsBordersAndTheLastHeadingPastTheEdge)
{
    ThreeColumns();
    QImage img = Grab(m_bar.m_hWnd);
    const QRgb hilite = Rgb(::GetSysColor(COLOR_BTNHIGHLIGHT));
    const QRgb shadow = Rgb(::GetSysColor(COLOR_WINDOWFRAME));
    const QRgb face = Rgb(::GetSysColor(COLOR_BTNFACE));
    // If the two colours were equal, the edge checks below could not tell a shadow line from plain
    // background.
    ASSERT_NE(shadow, face);
    const int y = m_cy / 2;
    // Each column: a highlight line down its left edge and a shadow line down its right edge.
    EXPECT_EQ(img.pixel(0, y), hilite);
    // The first column covers x 0 to 79 and the second 80 to 139, so a shadow and the next
    // highlight are neighbours.
    EXPECT_EQ(img.pixel(79, y), shadow);
    EXPECT_EQ(img.pixel(80, y), hilite);
    EXPECT_EQ(img.pixel(139, y), shadow);
    EXPECT_EQ(img.pixel(140, y), hilite);
    EXPECT_EQ(img.pixel(200, 0), hilite); // the top line
    // The last heading's shadow lies one pixel beyond the bar: its right edge shows face colour.
    EXPECT_EQ(img.pixel(kWidth - 1, y), face);
    // The caption is drawn inside its column.
    bool fText = false;
    // The ranges leave out the edge lines at 0 and 79 and the top line, so a pixel that is neither
    // face nor highlight colour comes from the caption.
    for (int x = 2; x < 78 && !fText; ++x)
        for (int yy = 1; yy < m_cy - 1 && !fText; ++yy)
            fText = img.pixel(x, yy) != face && img.pixel(x, yy) != hilite;
    EXPECT_TRUE(fText);

    // One heading spans the whole bar and cannot be dragged.
    const UINT id = IDS_SUBJECT;
    ASSERT_TRUE(m_bar.SetHeadings(&id, 1));
    CRect rc;
    m_bar.GetItemRect(0, &rc);
    EXPECT_EQ(rc, CRect(0, 0, kWidth, m_cy - 2));
    m_parent.m_log.clear();
    // A single heading has the stored width 100, so x 99 would hit a handle if the last column had
    // one at that width.
    Mouse(m_bar.m_hWnd, QEvent::MouseButtonPress, QPoint(99, 3), {}, Qt::LeftButton);
    Mouse(m_bar.m_hWnd, QEvent::MouseButtonRelease, QPoint(99, 3));
    EXPECT_TRUE(BarMessages().empty());
}

} // namespace
