// The tab control: the tab row's geometry, selection by SetCurSel, keys and clicks with the
// parent's notification, and what it paints with and without tabs.
#include "TabFixture.h"

namespace {

// Drives a real tab control with messages and SetCurSel, then checks its selection, the
// notifications logged by its parent and the pixels it paints. TextWidth measures captions in the
// dialog font that MakeTab gives the control, so expected tab edges follow the font instead of
// being fixed numbers. TakeSelChanges empties the parent's log as it counts, so tests call it once
// after set-up to drop old entries and again after the action under test.
int TextWidth(CTab* pTab, const char* psz)
{
    CClientDC dc(pTab);
    CFont* pOld = dc.SelectObject(theApp.GetDialogFont());
    int cx = dc.GetTextExtent(psz, int(std::strlen(psz))).cx;
    dc.SelectObject(pOld);
    return cx;
}

// The application's own colour applies only while its dialog brush exists; otherwise the page is
// expected in the system's button face colour.
COLORREF DialogBackground()
{
    return theApp.m_hbrDlgBk ? theApp.m_crDlgBk : ::GetSysColor(COLOR_BTNFACE);
}

TEST_F(TabTest, WithoutTabsNothingIsSelectedAndOnlyThePageFrameIsDrawn)
{
    CTab* pTab = MakeTab({});
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->GetCount(), 0);
    // Index 0 is reported even with no tabs, so callers must look at GetCount to know whether a
    // tab exists.
    EXPECT_EQ(pTab->GetCurSel(), 0);
    for (UINT vk : { VK_RIGHT, VK_END, VK_LEFT, VK_HOME })
        pTab->SendMessage(WM_KEYDOWN, vk, 0);
    pTab->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(pTab->SetCurSel(3), 0);
    EXPECT_EQ(pTab->GetCurSel(), 0);
    // The log has not been read since the control was made, so this one count covers the four
    // keys, the click and SetCurSel together.
    EXPECT_EQ(TakeSelChanges(pTab), 0);

    const int cyTab = CTabTestAccess::CyTab(*pTab);
    CRect rc;
    pTab->GetClientRect(&rc);
    QImage img = Grab(pTab->m_hWnd);
    const QRgb highlight = Rgb(::GetSysColor(COLOR_BTNHIGHLIGHT));
    const QRgb shadow = Rgb(::GetSysColor(COLOR_BTNSHADOW));
    const QRgb background = Rgb(DialogBackground());
    // The top line over the whole width, nothing above it.
    for (int x = 0; x < rc.Width(); ++x) {
        ASSERT_EQ(img.pixel(x, cyTab), highlight) << x;
        ASSERT_EQ(img.pixel(x, cyTab / 2), background) << x;
    }
    // Highlight down the left edge, shadow down the right edge and along the bottom.
    EXPECT_EQ(img.pixel(0, rc.Height() / 2), highlight);
    EXPECT_EQ(img.pixel(rc.Width() - 1, rc.Height() / 2), shadow);
    EXPECT_EQ(img.pixel(rc.Width() / 2, rc.Height() - 1), shadow);
}

TEST_F(TabTest, EachTabIsItsCaptionAndEighteenPixelsWide)
{
    CTab* pTab = MakeTab({ "Heading", "Reports", "X" });
    ASSERT_NE(pTab, nullptr);
    const int cyTab = CTabTestAccess::CyTab(*pTab);
    {
        // The inner scope releases this device context before the control is measured and clicked.
        CClientDC dc(pTab);
        CFont* pOld = dc.SelectObject(theApp.GetDialogFont());
        TEXTMETRIC tm {};
        dc.GetTextMetrics(&tm);
        dc.SelectObject(pOld);
        EXPECT_EQ(cyTab, tm.tmHeight + 4);
    }
    const int w0 = TextWidth(pTab, "Heading"), w1 = TextWidth(pTab, "Reports"), w2 = TextWidth(pTab, "X");
    struct Case {
        int nIndex;
        // The right and bottom edges are exclusive, so row cyTab still belongs to the tab. With
        // caption widths of 40, 38 and 8, the tabs start at 0, 58 and 114 and the last one ends at
        // 140.
        CRect rc;
    } cases[] = {
        { 0, CRect(0, 0, w0 + 18, cyTab + 1) }, { 1, CRect(w0 + 18, 0, w0 + w1 + 36, cyTab + 1) },
        { 2, CRect(w0 + w1 + 36, 0, w0 + w1 + w2 + 54, cyTab + 1) },
        { 3, CRect(w0 + w1 + w2 + 54, 0, w0 + w1 + w2 + 54, cyTab + 1) }, // past the last: empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        EXPECT_EQ(CTabTestAccess::TabRect(*pTab, c.nIndex), c.rc);
    }

    // A click picks the first tab whose rectangle holds the point; below the row, none.
    struct Click {
        // The points sit on the borders: x = w0 + 18 is the first column of tab 1, and w0 + 17 is
        // the last column of tab 0.
        int x, y;
        int nSel; // expected selection; -1: unchanged
    } clicks[] = {
        { w0 + 18, 1, 1 }, { w0 + 17, cyTab, 0 }, { w0 + w1 + 36, cyTab, 2 },
        { w0 + 18, cyTab + 1, -1 }, // the page area
        { w0 + w1 + w2 + 60, 2, -1 }, // right of the last tab
    };
    // Starting on tab 2 makes the first click a real change. The clicks build on each other, 2 to
    // 1 to 0 to 2, and the two misses then leave 2 selected, so their order matters.
    pTab->SetCurSel(2);
    TakeSelChanges(pTab);
    for (const Click& c : clicks) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int nBefore = pTab->GetCurSel();
        pTab->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        pTab->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
        EXPECT_EQ(pTab->GetCurSel(), c.nSel < 0 ? nBefore : c.nSel);
        EXPECT_EQ(TakeSelChanges(pTab), c.nSel >= 0 && c.nSel != nBefore ? 1 : 0);
    }
}

TEST_F(TabTest, SetCurSelClampsAndNotifiesOnlyChanges)
{
    CTab* pTab = MakeTab({ "One", "Two", "Three" });
    ASSERT_NE(pTab, nullptr);
    struct Case {
        const char* name;
        int nIndex;
        int nSel;
        int cNotified;
    } cases[] = {
        { "beyond the count", 99, 2, 1 },
        { "the selected one again", 2, 2, 0 },
        { "negative", -5, 0, 1 },
        { "the count itself", 3, 2, 1 },
        { "a middle one", 1, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pTab->SetCurSel(c.nIndex), c.nSel);
        EXPECT_EQ(pTab->GetCurSel(), c.nSel);
        EXPECT_EQ(TakeSelChanges(pTab), c.cNotified);
    }
}

TEST_F(TabTest, KeysMoveTheSelectionWithoutWrapping)
{
    CTab* pTab = MakeTab({ "One", "Two", "Three" });
    ASSERT_NE(pTab, nullptr);
    // Without this flag a dialog would use the arrow keys to move the focus between controls, and
    // they would not reach the tab control.
    EXPECT_TRUE(pTab->SendMessage(WM_GETDLGCODE) & DLGC_WANTARROWS);
    struct Case {
        const char* name;
        int nFrom;
        UINT vk;
        int nTo;
    } cases[] = {
        { "right on the last", 2, VK_RIGHT, 2 },
        { "down on the last", 2, VK_DOWN, 2 },
        { "left on the first", 0, VK_LEFT, 0 },
        { "up on the first", 0, VK_UP, 0 },
        { "right", 0, VK_RIGHT, 1 },
        { "down", 1, VK_DOWN, 2 },
        { "left", 2, VK_LEFT, 1 },
        { "up", 1, VK_UP, 0 },
        { "end", 0, VK_END, 2 },
        { "home", 2, VK_HOME, 0 },
        { "another key", 1, 'A', 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pTab->SetCurSel(c.nFrom);
        // Drops the notification that setting the start tab may have caused, so only the key's own
        // is counted.
        TakeSelChanges(pTab);
        pTab->SendMessage(WM_KEYDOWN, c.vk, 0);
        EXPECT_EQ(pTab->GetCurSel(), c.nTo);
        EXPECT_EQ(TakeSelChanges(pTab), c.nFrom != c.nTo ? 1 : 0);
    }
}

TEST_F(TabTest, TheSelectedTabOpensIntoThePage)
{
    CTab* pTab = MakeTab({ "Heading", "Reports" });
    ASSERT_NE(pTab, nullptr);
    const int cyTab = CTabTestAccess::CyTab(*pTab);
    const int w0 = TextWidth(pTab, "Heading");
    const QRgb highlight = Rgb(::GetSysColor(COLOR_BTNHIGHLIGHT));
    for (int nSel : { 0, 1 }) {
        SCOPED_TRACE(nSel);
        pTab->SetCurSel(nSel);
        pTab->Invalidate(TRUE);
        // Paints at once, so the grabbed image shows the new selection.
        pTab->UpdateWindow();
        QImage img = Grab(pTab->m_hWnd);
        // Under the middle of each caption: open under the selected tab, a line under the other.
        int xFirst = 8 + w0 / 2;
        // The second tab starts at w0 + 18, and this point lies ten pixels inside it: with w0 = 40
        // the tab starts at 58 and the point is at 68.
        int xSecond = w0 + 18 + 8 + 2;
        // Compares two truth values: the highlight line must be there exactly when this tab is not
        // the selected one.
        EXPECT_EQ(img.pixel(xFirst, cyTab) == highlight, nSel != 0);
        EXPECT_EQ(img.pixel(xSecond, cyTab) == highlight, nSel != 1);
        // Each tab's top edge is a highlight line.
        EXPECT_EQ(img.pixel(xFirst, 0), highlight);
    }
}

} // namespace
