// The table view on a synthetic table of up to a million rows and on a real store's contents table:
// what a paint reads and draws, scrolling and the thumb, keys, clicks, selection, the parent's
// notifications, table notifications, and a control made from a dialog template.
#include "ControlsTestSupport.h"
#include "controls/TABLEVW.h"

#include <cstring>

// Reaches the control's state.
struct TableViewTestAccess {
    // Returns a reference to the live selection, so what it shows changes with the next click or
    // key. Runs copies the ranges out for tests that need a fixed picture.
    static const CSelection& Sel(const CTableView& v) { return v.m_sel; }
    static LONG Focus(const CTableView& v) { return v.m_lFocus; }
    static LONG Anchor(const CTableView& v) { return v.m_lAnchor; }
    // Row numbers in the view are offsets from this bookmark. It is BOOKMARK_BEGINNING until a
    // thumb move on a table without row numbers puts the origin elsewhere, so Focus and the top
    // index mean little without it.
    static BOOKMARK ViewBookmark(const CTableView& v) { return v.m_bkView; }
    static BOOKMARK FocusBookmark(const CTableView& v) { return v.m_bkFocus; }
    static ULONG RowHeight(const CTableView& v) { return v.m_cyRow; }
    // Counts a partly visible last slot as well: a view 10.5 rows high has 11 slots.
    static ULONG Slots(const CTableView& v) { return v.m_cRows; }
    static BOOL CreatedByClassName(const CTableView& v) { return v.m_fCreatedByClassName; }
};
using TV = TableViewTestAccess;

namespace {

constexpr int kID = 100;

// A plain copy of one selected range, with both ends included: { 2, 5 } is four rows. The range's
// bookmark is left out, so comparing runs says nothing about the origin they are counted from.
struct SRun {
    LONG lStart;
    LONG lEnd;
    bool operator==(const SRun&) const = default;
};
// Lives in the same namespace as SRun so that GoogleTest finds it by argument lookup and prints a
// failed comparison as 2..5 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const SRun& r)
{
    return os << r.lStart << ".." << r.lEnd;
}

// Keeps the order in which the selection stores its ranges, and the tests compare in that order.
// They therefore also check that ranges come in ascending order and that neighbouring rows are
// joined into one run.
std::vector<SRun> Runs(const CTableView& view)
{
    std::vector<SRun> runs;
    const CSelection& sel = TV::Sel(view);
    for (int i = 0; i < sel.GetSize(); ++i)
        runs.push_back({ sel.RangeAt(i)->m_lStart, sel.RangeAt(i)->m_lEnd });
    return runs;
}

// A table that passes every call to a real one, counts the rows QueryRows hands out and, when
// asked, cannot say which row its cursor is on.
class CWrappedTable : public IMAPITable {
public:
    // Takes over the caller's reference to ptbl: there is no AddRef here, and the destructor
    // releases it. A table fresh from MakeTable can be passed straight in.
    CWrappedTable(LPMAPITABLE ptbl, bool fRowNumbers)
        : m_ptbl(ptbl)
        , m_fRowNumbers(fRowNumbers)
    {
    }
    virtual ~CWrappedTable() { m_ptbl->Release(); }
    // Answers no interface at all, so a user of the wrapper has to manage with the IMAPITable
    // pointer it was given.
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    // The zero is returned as a constant because m_cRef is gone once the object has deleted
    // itself.
    STDMETHODIMP_(ULONG) Release() override
    {
        if (--m_cRef == 0) {
            delete this;
            return 0;
        }
        return m_cRef;
    }
    STDMETHODIMP GetLastError(HRESULT hr, ULONG f, LPMAPIERROR* pp) override
    {
        return m_ptbl->GetLastError(hr, f, pp);
    }
    // The sink is registered with the inner table, so notifications reach it directly and do not
    // pass through the wrapper.
    STDMETHODIMP Advise(ULONG m, LPMAPIADVISESINK s, ULONG* c) override { return m_ptbl->Advise(m, s, c); }
    STDMETHODIMP Unadvise(ULONG c) override { return m_ptbl->Unadvise(c); }
    STDMETHODIMP GetStatus(ULONG* s, ULONG* t) override { return m_ptbl->GetStatus(s, t); }
    STDMETHODIMP SetColumns(LPSPropTagArray p, ULONG f) override { return m_ptbl->SetColumns(p, f); }
    STDMETHODIMP QueryColumns(ULONG f, LPSPropTagArray* p) override { return m_ptbl->QueryColumns(f, p); }
    STDMETHODIMP GetRowCount(ULONG f, ULONG* c) override { return m_ptbl->GetRowCount(f, c); }
    STDMETHODIMP SeekRow(BOOKMARK bk, LONG l, LONG* p) override { return m_ptbl->SeekRow(bk, l, p); }
    STDMETHODIMP SeekRowApprox(ULONG n, ULONG d) override { return m_ptbl->SeekRowApprox(n, d); }
    // The row number is replaced by 0xFFFFFFFF, MAPI's way of saying that the current row cannot
    // be determined. The fraction in pn and pd is left alone, so a caller can still place a thumb
    // from it.
    STDMETHODIMP QueryPosition(ULONG* pulRow, ULONG* pn, ULONG* pd) override
    {
        HRESULT hr = m_ptbl->QueryPosition(pulRow, pn, pd);
        if (!m_fRowNumbers)
            *pulRow = 0xFFFFFFFF;
        return hr;
    }
    STDMETHODIMP FindRow(LPSRestriction r, BOOKMARK bk, ULONG f) override
    {
        return m_ptbl->FindRow(r, bk, f);
    }
    STDMETHODIMP Restrict(LPSRestriction r, ULONG f) override { return m_ptbl->Restrict(r, f); }
    STDMETHODIMP CreateBookmark(BOOKMARK* p) override { return m_ptbl->CreateBookmark(p); }
    // Counts the calls, whatever their result, so that a test can tell whether a bookmark the view
    // created was given back.
    STDMETHODIMP FreeBookmark(BOOKMARK bk) override
    {
        ++m_cFreed;
        return m_ptbl->FreeBookmark(bk);
    }
    STDMETHODIMP SortTable(LPSSortOrderSet s, ULONG f) override { return m_ptbl->SortTable(s, f); }
    STDMETHODIMP QuerySortOrder(LPSSortOrderSet* p) override { return m_ptbl->QuerySortOrder(p); }
    // Adds the rows actually returned, not the number asked for: a request for 11 that meets the
    // end of the table after 10 adds 10. After a failed call *p may hold no row set, so it is not
    // looked at.
    STDMETHODIMP QueryRows(LONG c, ULONG f, LPSRowSet* p) override
    {
        HRESULT hr = m_ptbl->QueryRows(c, f, p);
        if (SUCCEEDED(hr))
            m_cRowsFetched += (*p)->cRows;
        return hr;
    }
    STDMETHODIMP Abort() override { return m_ptbl->Abort(); }
    STDMETHODIMP ExpandRow(ULONG cb, LPBYTE pb, ULONG c, ULONG f, LPSRowSet* p, ULONG* m) override
    {
        return m_ptbl->ExpandRow(cb, pb, c, f, p, m);
    }
    STDMETHODIMP CollapseRow(ULONG cb, LPBYTE pb, ULONG f, ULONG* c) override
    {
        return m_ptbl->CollapseRow(cb, pb, f, c);
    }
    STDMETHODIMP WaitForCompletion(ULONG f, ULONG t, ULONG* s) override
    {
        return m_ptbl->WaitForCompletion(f, t, s);
    }
    STDMETHODIMP GetCollapseState(ULONG f, ULONG cb, LPBYTE pb, ULONG* pcb, LPBYTE* ppb) override
    {
        return m_ptbl->GetCollapseState(f, cb, pb, pcb, ppb);
    }
    STDMETHODIMP SetCollapseState(ULONG f, ULONG cb, LPBYTE pb, BOOKMARK* p) override
    {
        return m_ptbl->SetCollapseState(f, cb, pb, p);
    }

    // The wrapper's one reference to the inner table, released in the destructor.
    LPMAPITABLE m_ptbl;
    bool m_fRowNumbers;
    // Starts at one for whoever called new; the tests hand that reference to m_ptbl, and TearDown
    // gives it back.
    ULONG m_cRef = 1;
    int m_cFreed = 0;
    ULONG m_cRowsFetched = 0;
};

// Fixture with one view and one table. MakeView must run before Show or RowPoint is used, since it
// creates the window and learns the row height that the slot arithmetic depends on. Tests that
// need a second control make a local one with another id, so that its notifications can be told
// apart, and clean it up themselves.
class TableViewTest : public ControlsTest {
protected:
    // The window goes first, while the table it may still be showing is held, and the base fixture
    // with the parent window goes last. Both checks are needed because some tests never create
    // m_view or never set m_ptbl.
    void TearDown() override
    {
        if (m_view.m_hWnd)
            m_view.DestroyWindow();
        if (m_ptbl)
            m_ptbl->Release();
        ControlsTest::TearDown();
    }
    // The control on the parent, dSlots rows high (a fraction gives a partly visible last slot).
    void MakeView(DWORD dwStyle, double dSlots)
    {
        // This first size is provisional: the row height can be read only once the window exists.
        // LBS_NOTIFY is always added because most tests look at what the parent is told.
        ASSERT_TRUE(m_view.Create(
            WS_CHILD | WS_VISIBLE | LBS_NOTIFY | dwStyle, CRect(0, 0, 200, 100), &m_parent, kID));
        m_cy = int(TV::RowHeight(m_view));
        ASSERT_GT(m_cy, 0);
        // The width leaves room for the scroll bar; the client height is what counts.
        m_view.MoveWindow(0, 0, 220, 10);
        CRect rcWindow, rcClient;
        m_view.GetWindowRect(&rcWindow);
        m_view.GetClientRect(&rcClient);
        // The height the frame takes is measured, not assumed, so that the client area comes out
        // at the wanted number of slots on top of whatever border the control has.
        const int cyFrame = rcWindow.Height() - rcClient.Height();
        // With a row height of 16, 10.5 slots give a client height of 168 pixels. A fraction of a
        // pixel is cut off, which still leaves the last slot partly visible.
        m_view.MoveWindow(0, 0, 220, int(dSlots * m_cy) + cyFrame);
    }
    void Show(ULONG cRows)
    {
        // The source is kept so that a test can change its row count or read its counters later.
        // Call this once in a test: m_ptbl is overwritten, not released.
        m_source = std::make_shared<CountingRowSource>(cRows);
        m_ptbl = MakeTable(m_source);
        ASSERT_EQ(m_view.SetTable(m_ptbl), S_OK);
    }
    // The middle of a slot, counted from the top of the window and not from the start of the
    // table. The two agree only while the top row is row 0. With a row height of 16, slot 3 gives
    // y = 56.
    QPoint RowPoint(int nSlot) const { return QPoint(20, nSlot * m_cy + m_cy / 2); }
    // Asks the window style, which is where Windows records whether the window has a vertical bar,
    // whether or not that bar is enabled.
    bool ScrollBarShown() const { return (::GetWindowLong(m_view.m_hWnd, GWL_STYLE) & WS_VSCROLL) != 0; }
    bool ScrollBarEnabled() const { return tlv::win::detail::Lookup(m_view.m_hWnd)->vscroll.enabled; }
    // On the view's own scale of 0 to 1000, not in rows.
    int Thumb() const { return ::GetScrollPos(m_view.m_hWnd, SB_VERT); }
    // Packs the message as a window's own scroll bar does: the code in the low word, the position
    // in the high word, and no control handle in lParam.
    void VScroll(UINT nCode, UINT nPos = 0) { m_view.SendMessage(WM_VSCROLL, MAKEWPARAM(nCode, nPos), 0); }
    // The slot row's pixels at x = 150 (right of any text), from a fresh paint.
    QRgb SlotPixel(const QImage& img, int nSlot) const { return img.pixel(150, nSlot * m_cy + m_cy / 2); }
    // What the parent has heard from this control since m_log was last cleared. SetTable sends a
    // notification too, so tests clear the log after Show when they want to see just their own
    // actions.
    std::vector<WORD> Sent() const { return m_parent.Notifications(kID); }

    CTableView m_view;
    std::shared_ptr<CountingRowSource> m_source;
    // The fixture's own reference, separate from the one the view holds. Taking the table away
    // from the view does not end it.
    LPMAPITABLE m_ptbl = nullptr;
    // Zero until MakeView has run; until then every RowPoint would land on the top pixel line.
    int m_cy = 0;
};

TEST_F(TableViewTest, FewerRowsThanSlotsLeaveTheBarOffAndTheRestWindowColoured)
{
    // Both cases put 3 rows into a window with room for more. The style alone decides whether the
    // unneeded bar disappears or stays, greyed.
    struct {
        const char* name;
        DWORD dwStyle;
        bool fShown;
        bool fEnabled;
    } const kCases[] = {
        { "hidden", 0, false, true },
        { "disabled", LBS_DISABLENOSCROLL, true, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new control for each case, because the style is given at creation. The fixture's
        // m_view stays without a window, which TearDown allows for.
        CTableView view;
        ASSERT_TRUE(
            view.Create(WS_CHILD | WS_VISIBLE | c.dwStyle, CRect(0, 0, 220, 200), &m_parent, kID + 1));
        auto source = std::make_shared<CountingRowSource>(3);
        LPMAPITABLE ptbl = MakeTable(source);
        view.SetTable(ptbl);
        // The mask leaves the WS_VSCROLL bit itself, not 1, so it is turned into a bool before it
        // is compared.
        EXPECT_EQ(bool(::GetWindowLong(view.m_hWnd, GWL_STYLE) & WS_VSCROLL), c.fShown);
        // A bar that is not shown has no enabled state worth checking, so fEnabled in the "hidden"
        // case is never compared.
        if (c.fShown) {
            EXPECT_EQ(tlv::win::detail::Lookup(view.m_hWnd)->vscroll.enabled, c.fEnabled);
        }
        EXPECT_EQ(::GetScrollPos(view.m_hWnd, SB_VERT), 0);
        const int cy = int(TV::RowHeight(view));
        QImage img = Grab(view.m_hWnd);
        // Row 0 is selected; rows 1 and 2 are on the window colour, and so is every empty slot.
        EXPECT_EQ(img.pixel(150, cy / 2), Rgb(::GetSysColor(COLOR_HIGHLIGHT)));
        EXPECT_EQ(img.pixel(150, cy + cy / 2), Rgb(::GetSysColor(COLOR_WINDOW)));
        // Starts right under the third row and samples one pixel in every third line near the left
        // edge, where the text of a stray row would begin. The assertion stops at the first wrong
        // line instead of reporting dozens.
        for (int y = 3 * cy; y < 200 - 4; y += 3)
            ASSERT_EQ(img.pixel(5, y), Rgb(::GetSysColor(COLOR_WINDOW))) << "y " << y;
        // TearDown knows nothing of this view or table, so both are put away here, the window
        // before the table it shows.
        view.DestroyWindow();
        ptbl->Release();
    }
}

TEST_F(TableViewTest, APaintReadsNoMoreRowsThanItsSlots)
{
    MakeView(0, 10.5);
    m_source = std::make_shared<CountingRowSource>(1000000);
    // Show is not used because the wrapper has to sit between the view and the table to see what
    // the view fetches.
    auto* pCounting = new CWrappedTable(MakeTable(m_source), true);
    // m_ptbl takes over the wrapper's first reference. pCounting is a second pointer to the same
    // object, used just to reach the counters, and must not be released.
    m_ptbl = pCounting;
    ASSERT_EQ(m_view.SetTable(m_ptbl), S_OK);
    ASSERT_EQ(TV::Slots(m_view), 11u);
    // Gets the first paint over with, so that its rows are not counted in the first case.
    m_view.UpdateWindow();

    // The cases run on one view, one after another, so "page down" starts at the top and "end"
    // starts in the middle. A scroll may move pixels already drawn and paint just the strip that
    // appears, so the cases that scroll to nearby or unknown places have an upper limit only.
    struct {
        const char* name;
        std::function<void()> act;
        ULONG cRows; // what the paint fetches at most
        bool fExact; // and exactly, where the whole rectangle is known
    } const kCases[] = {
        { "whole window", [&] { m_view.Invalidate(TRUE); }, 11, true },
        { "one row",
            [&] {
                // The bottom edge of a RECT is exclusive: 4 * m_cy is the first line of slot 4 and
                // is not part of it, so one row is enough.
                RECT rc { 0, 3 * m_cy, 200, 4 * m_cy };
                m_view.InvalidateRect(&rc, TRUE);
            },
            1, true },
        { "two half rows",
            [&] {
                // As high as one row but placed across a boundary: it covers the lower half of
                // slot 3 and the upper half of slot 4, and both rows must be read.
                RECT rc { 0, 3 * m_cy + m_cy / 2, 200, 4 * m_cy + m_cy / 2 };
                m_view.InvalidateRect(&rc, TRUE);
            },
            2, true },
        { "page down", [&] { VScroll(SB_PAGEDOWN); }, 11, false },
        { "thumb to the middle", [&] { VScroll(SB_THUMBPOSITION, 500); }, 11, true },
        { "end", [&] { Key(m_view.m_hWnd, Qt::Key_End); }, 11, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared before the action, not just before the paint, so rows that the action itself
        // fetches count against the limit too.
        pCounting->m_cRowsFetched = 0;
        m_source->m_cReads = 0;
        c.act();
        m_view.UpdateWindow();
        EXPECT_LE(pCounting->m_cRowsFetched, c.cRows);
        // For the inexact cases one row is the least that proves a paint took place; without it, a
        // view that drew nothing would pass.
        EXPECT_GE(pCounting->m_cRowsFetched, c.fExact ? c.cRows : 1);
        // The source is never asked for more than that either.
        EXPECT_LE(m_source->m_cReads, c.cRows);
    }
    // After End the last row stands in the bottom full slot. Ten full slots out of a million rows
    // make the top 999990; the eleventh, cut-off slot stays empty.
    EXPECT_EQ(m_view.GetTopIndex(), 1000000 - 10);
}

TEST_F(TableViewTest, ScrollingMovesTheTopAndTheThumb)
{
    MakeView(0, 10.5); // ten full rows and a partly visible eleventh
    Show(100);
    EXPECT_TRUE(ScrollBarShown());
    // Each case starts where the one before it ended. The thumb is top * 1000 / 89, where 89 is
    // 100 rows less 11 slots: top 11 gives 123. The furthest top is 90, because the last row must
    // fit a full slot; that would give 1011 and is held at 1000. A thumb at 500 means row 50, less
    // half of the ten full rows, so top 45.
    struct {
        const char* name;
        UINT nCode;
        UINT nPos;
        LONG lTop;
        int nThumb;
    } const kCases[] = {
        { "line down", SB_LINEDOWN, 0, 1, 1 * 1000 / 89 },
        { "page down by full rows", SB_PAGEDOWN, 0, 11, 11 * 1000 / 89 },
        { "page up", SB_PAGEUP, 0, 1, 1 * 1000 / 89 },
        { "line up", SB_LINEUP, 0, 0, 0 },
        { "line up at the top", SB_LINEUP, 0, 0, 0 },
        { "thumb track does nothing", SB_THUMBTRACK, 700, 0, 0 },
        { "thumb to the middle centres its row", SB_THUMBPOSITION, 500, 50 - 5, 45 * 1000 / 89 },
        { "thumb to the end fills the window", SB_THUMBPOSITION, 1000, 90,
            90 * 1000 / 89 > 1000 ? 1000 : 90 * 1000 / 89 },
        { "line down with the last row in the bottom full slot", SB_LINEDOWN, 0, 90, 1000 },
        { "page down at the end", SB_PAGEDOWN, 0, 90, 1000 },
        { "page up from the end", SB_PAGEUP, 0, 80, 80 * 1000 / 89 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        VScroll(c.nCode, c.nPos);
        EXPECT_EQ(m_view.GetTopIndex(), c.lTop);
        EXPECT_EQ(Thumb(), c.nThumb);
    }
    // The rows drawn follow the top: the top slot shows row 80, unselected (row 0 is selected).
    QImage img = Grab(m_view.m_hWnd);
    EXPECT_EQ(SlotPixel(img, 0), Rgb(::GetSysColor(COLOR_WINDOW)));
}

TEST_F(TableViewTest, KeysMoveTheFocusAndScrollItIntoView)
{
    MakeView(0, 10.5);
    Show(100);
    // The cases run on from one another. The page keys step by all 11 slots, unlike the scroll
    // bar's page of ten full rows: from focus 2 and top 0, Page Down gives focus 13 and top 11, so
    // the focus keeps its place in the window. End puts row 99 in the bottom full slot, which
    // makes the top 90.
    struct {
        const char* name;
        Qt::Key key;
        LONG lFocus;
        LONG lTop;
    } const kCases[] = {
        { "down", Qt::Key_Down, 1, 0 },
        { "right", Qt::Key_Right, 2, 0 },
        { "page down moves by every slot", Qt::Key_PageDown, 13, 11 },
        { "up", Qt::Key_Up, 12, 11 },
        { "left", Qt::Key_Left, 11, 11 },
        { "page up", Qt::Key_PageUp, 0, 0 },
        { "up at the first row", Qt::Key_Up, 0, 0 },
        { "end", Qt::Key_End, 99, 90 },
        { "down at the last row", Qt::Key_Down, 99, 90 },
        { "home", Qt::Key_Home, 0, 0 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_parent.m_log.clear();
        Key(m_view.m_hWnd, c.key);
        EXPECT_EQ(TV::Focus(m_view), c.lFocus);
        EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { c.lFocus, c.lFocus } }));
        EXPECT_EQ(m_view.GetTopIndex(), c.lTop);
        // One notification for each key, even where the focus cannot move, as with Up on the first
        // row.
        EXPECT_EQ(Sent(), std::vector<WORD> { LBN_SELCHANGE });
    }
    // Both start with values that cannot be the answer, so the checks below show that GetSelIndex
    // has written them.
    BOOKMARK bk = 99;
    LONG l = -1;
    EXPECT_EQ(m_view.GetSelIndex(&bk, &l), S_OK);
    EXPECT_EQ(bk, BOOKMARK_BEGINNING);
    EXPECT_EQ(l, 0);
}

TEST_F(TableViewTest, SingleSelectionClicks)
{
    MakeView(0, 10);
    Show(20);
    // Drops what SetTable sent when the table was put in.
    m_parent.m_log.clear();
    Click(m_view.m_hWnd, RowPoint(7));
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 7, 7 } }));
    EXPECT_EQ(Sent(), std::vector<WORD> { LBN_SELCHANGE });
    QImage img = Grab(m_view.m_hWnd);
    EXPECT_EQ(SlotPixel(img, 7), Rgb(::GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(SlotPixel(img, 0), Rgb(::GetSysColor(COLOR_WINDOW)));

    // A click below the last row of a short table does nothing.
    CTableView view;
    ASSERT_TRUE(
        view.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 220, 10 * m_cy), &m_parent, kID + 1));
    auto source = std::make_shared<CountingRowSource>(3);
    LPMAPITABLE ptbl = MakeTable(source);
    view.SetTable(ptbl);
    m_parent.m_log.clear();
    // Slot 5 lies inside the window but below the three rows. Focus and selection must stay on row
    // 0 and the parent must hear nothing, not even a repeated LBN_SELCHANGE.
    Click(view.m_hWnd, RowPoint(5));
    EXPECT_EQ(TV::Focus(view), 0);
    EXPECT_EQ(m_parent.Notifications(kID + 1), std::vector<WORD> {});
    EXPECT_EQ(view.IndexFromPoint(CPoint(5, 5 * m_cy)), -1);
    // The first pixel line of a slot belongs to that slot, so 2 * m_cy is already row 2, the last
    // one there is.
    EXPECT_EQ(view.IndexFromPoint(CPoint(5, 2 * m_cy)), 2);
    view.DestroyWindow();
    ptbl->Release();
}

TEST_F(TableViewTest, ExtendedSelectionClickSequence)
{
    MakeView(LBS_EXTENDEDSEL, 12);
    Show(30);
    // Each click works on the selection the one before it left. Shift rebuilds the range from the
    // anchor and leaves the anchor alone: with the anchor at 9, a click on 7 gives 7..9, stored
    // with the lower end first. Ctrl toggles one row and moves the anchor there even when the row
    // is taken out, so toggling 8 splits 7..9 into 7 and 9 with the anchor on 8.
    struct {
        const char* name;
        int nSlot;
        Qt::KeyboardModifiers mods;
        std::vector<SRun> runs;
        LONG lAnchor;
    } const kCases[] = {
        { "click", 2, {}, { { 2, 2 } }, 2 },
        { "shift-click extends from the anchor", 5, Qt::ShiftModifier, { { 2, 5 } }, 2 },
        { "ctrl-click adds a row and moves the anchor", 9, Qt::ControlModifier, { { 2, 5 }, { 9, 9 } }, 9 },
        { "shift-click without ctrl starts again from the anchor", 7, Qt::ShiftModifier, { { 7, 9 } }, 9 },
        { "ctrl-click on a selected row takes it out", 8, Qt::ControlModifier, { { 7, 7 }, { 9, 9 } }, 8 },
        { "plain click selects just that row", 3, {}, { { 3, 3 } }, 3 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        m_parent.m_log.clear();
        Click(m_view.m_hWnd, RowPoint(c.nSlot), c.mods);
        EXPECT_EQ(Runs(m_view), c.runs);
        EXPECT_EQ(TV::Anchor(m_view), c.lAnchor);
        // The focus follows the click even when the click takes the row out of the selection.
        EXPECT_EQ(TV::Focus(m_view), c.nSlot);
        EXPECT_EQ(Sent(), std::vector<WORD> { LBN_SELCHANGE });
    }
    // Shift with the arrow keys extends from the anchor as well.
    Key(m_view.m_hWnd, Qt::Key_Down, Qt::ShiftModifier);
    // The anchor is 3 from the last click, so two steps move the focus to 4 and then 5 and stretch
    // the range to 3..5.
    Key(m_view.m_hWnd, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 3, 5 } }));
    // Ctrl+space toggles the focus row.
    Key(m_view.m_hWnd, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 3, 4 } }));
    QImage img = Grab(m_view.m_hWnd);
    // Slot 5 has the focus but is no longer selected, so it must be drawn on the window colour:
    // focus and selection are separate.
    for (int nSlot = 0; nSlot < 8; ++nSlot) {
        const bool fSelected = nSlot == 3 || nSlot == 4;
        EXPECT_EQ(SlotPixel(img, nSlot), Rgb(::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW)))
            << "slot " << nSlot;
    }
}

TEST_F(TableViewTest, EnterAndDoubleClickAskTheParentToOpen)
{
    MakeView(0, 10);
    Show(20);
    m_parent.m_log.clear();
    // Enter reaches the view as a character, not as a key press. It leaves the selection alone, so
    // LBN_DBLCLK comes without an LBN_SELCHANGE before it.
    Char(m_view.m_hWnd, '\r');
    EXPECT_EQ(Sent(), std::vector<WORD> { LBN_DBLCLK });
    m_parent.m_log.clear();
    DoubleClick(m_view.m_hWnd, RowPoint(4));
    // The order matters to the parent: the first press has already moved the selection to row 4 by
    // the time the parent is asked to open it.
    EXPECT_EQ(Sent(), (std::vector<WORD> { LBN_SELCHANGE, LBN_DBLCLK }));
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 4, 4 } }));
    // Space applies the selection rule to the focus row again.
    m_parent.m_log.clear();
    Char(m_view.m_hWnd, ' ');
    EXPECT_EQ(Sent(), std::vector<WORD> { LBN_SELCHANGE });
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 4, 4 } }));

    // Without LBS_NOTIFY the parent hears nothing.
    CTableView quiet;
    // Made without LBS_NOTIFY and with an id of its own, so the empty list below cannot be
    // mistaken for the fixture's view keeping quiet.
    ASSERT_TRUE(quiet.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 100), &m_parent, kID + 1));
    LPMAPITABLE ptbl = MakeTable(std::make_shared<CountingRowSource>(5));
    quiet.SetTable(ptbl);
    Click(quiet.m_hWnd, RowPoint(1));
    Char(quiet.m_hWnd, '\r');
    EXPECT_EQ(m_parent.Notifications(kID + 1), std::vector<WORD> {});
    quiet.DestroyWindow();
    ptbl->Release();
}

TEST_F(TableViewTest, ThumbOnATableWithoutRowNumbersMovesTheOriginAndTheSelection)
{
    MakeView(0, 10);
    m_source = std::make_shared<CountingRowSource>(1000);
    // With false the wrapper hides the row number, which forces the view to find its place by a
    // bookmark and a fraction.
    auto* pWrapped = new CWrappedTable(MakeTable(m_source), false);
    m_ptbl = pWrapped;
    ASSERT_EQ(m_view.SetTable(m_ptbl), S_OK);
    // Moves the selection off row 0 first, so that finding it at offset 0 after the scroll shows
    // that it was really moved.
    Click(m_view.m_hWnd, RowPoint(3));
    m_parent.m_log.clear();

    VScroll(SB_THUMBPOSITION, 500);
    const BOOKMARK bkView = TV::ViewBookmark(m_view);
    EXPECT_NE(bkView, BOOKMARK_BEGINNING);
    // The top is 0 although the window now shows the middle of the table, because it is counted
    // from the new bookmark.
    EXPECT_EQ(m_view.GetTopIndex(), 0);
    // The focus and the selection moved to the new top row, counted from the new origin.
    EXPECT_EQ(TV::FocusBookmark(m_view), bkView);
    EXPECT_EQ(TV::Focus(m_view), 0);
    ASSERT_EQ(TV::Sel(m_view).GetSize(), 1);
    EXPECT_EQ(TV::Sel(m_view).RangeAt(0)->m_bk, bkView);
    EXPECT_EQ(Sent(), std::vector<WORD> { LBN_SELCHANGE });
    // The thumb comes from the fraction the table reports.
    EXPECT_EQ(Thumb(), 500);

    // The selected top row is the one at the thumb's fraction: row 500.
    ULONG cb = 0;
    LPENTRYID peid = nullptr;
    ASSERT_EQ(m_view.GetSelEntryID(&cb, &peid, PR_ENTRYID), S_OK);
    ULONG n = 0;
    // The first four bytes of this source's entry identifiers hold a number one higher than the
    // row, so row 500 reads as 501. They are copied out because a byte buffer need not be aligned
    // for a ULONG.
    std::memcpy(&n, peid, 4);
    EXPECT_EQ(n, 501u);
    MAPIFreeBuffer(peid);

    // Keys move from the new origin; Home goes back to the table's own.
    Key(m_view.m_hWnd, Qt::Key_Down);
    EXPECT_EQ(TV::Focus(m_view), 1);
    Key(m_view.m_hWnd, Qt::Key_Home);
    EXPECT_EQ(TV::ViewBookmark(m_view), BOOKMARK_BEGINNING);
    EXPECT_EQ(TV::Focus(m_view), 0);
    EXPECT_EQ(m_view.GetTopIndex(), 0);
    // Home gave back the bookmark that the thumb move had created. BOOKMARK_BEGINNING is
    // predefined by MAPI and needs no freeing, so one call is the right count.
    EXPECT_EQ(pWrapped->m_cFreed, 1);
}

TEST_F(TableViewTest, NoTableShowsTheWindowText)
{
    MakeView(0, 10);
    m_view.SetWindowText("Cannot access table information");
    // Minus one means no table, as against 0 for a table without rows.
    EXPECT_EQ(m_view.GetCount(), -1);
    EXPECT_EQ(m_view.IndexFromPoint(CPoint(5, 5)), -1);
    QImage img = Grab(m_view.m_hWnd);
    // Looks for a single pixel that differs from the window colour in the first slot, so the test
    // does not depend on the font or the exact shape of the letters.
    bool fText = false;
    for (int x = 0; x < 120 && !fText; ++x)
        for (int y = 0; y < m_cy && !fText; ++y)
            fText = img.pixel(x, y) != Rgb(::GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(fText);
    EXPECT_EQ(img.pixel(150, 5 * m_cy), Rgb(::GetSysColor(COLOR_WINDOW)));

    // Taking a table away shows the text again.
    Show(5);
    EXPECT_EQ(m_view.GetCount(), 5);
    // The fixture still holds its own reference in m_ptbl, so the table itself lives on until
    // TearDown.
    m_view.SetTable(nullptr);
    EXPECT_EQ(m_view.GetCount(), -1);
    QImage img2 = Grab(m_view.m_hWnd);
    // Comparing the whole picture also catches a row, a selection bar or a scroll bar left over
    // from the table.
    EXPECT_EQ(img2, img);
}

TEST_F(TableViewTest, EmptyTableSelectsOffsetZeroWithoutARow)
{
    MakeView(0, 10);
    // Cleared before Show, not after it, because here the notification sent by SetTable is the
    // thing being tested.
    m_parent.m_log.clear();
    Show(0);
    EXPECT_EQ(Sent(), std::vector<WORD> { LBN_SELCHANGE });
    // A selected range does not prove that there is a row: with an empty table the range 0..0
    // exists all the same, and reading the entry identifier is what fails.
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 0, 0 } }));
    ULONG cb = 0;
    LPENTRYID peid = nullptr;
    // The literal is unsigned and HRESULT is signed, so the cast keeps the comparison between
    // equal types.
    EXPECT_EQ(m_view.GetSelEntryID(&cb, &peid, PR_ENTRYID), static_cast<HRESULT>(0x80040002));
    EXPECT_EQ(peid, nullptr);
}

TEST_F(TableViewTest, ANewTableStartsAtItsFirstRow)
{
    MakeView(0, 10);
    Show(1000);
    Key(m_view.m_hWnd, Qt::Key_End);
    ASSERT_EQ(m_view.GetTopIndex(), 990);
    auto shorter = std::make_shared<CountingRowSource>(4);
    LPMAPITABLE ptbl = MakeTable(shorter);
    m_view.SetTable(ptbl);
    // The view has to hold a reference of its own, since it goes on to paint from this table after
    // the test has let go of it.
    ptbl->Release();
    // The old top of 990 would lie far behind the end of four rows, so it must not be carried
    // over.
    EXPECT_EQ(m_view.GetTopIndex(), 0);
    EXPECT_EQ(TV::Focus(m_view), 0);
    // The four rows are drawn, not the window text: row 0 in the selection colour.
    QImage img = Grab(m_view.m_hWnd);
    EXPECT_EQ(SlotPixel(img, 0), Rgb(::GetSysColor(COLOR_HIGHLIGHT)));
}

TEST_F(TableViewTest, SetSelIndexSelectsTheRowWithoutNotifying)
{
    MakeView(0, 10);
    Show(100);
    m_parent.m_log.clear();
    // With TRUE the row is also brought to the top of the window, which the top index of 42 shows.
    EXPECT_EQ(m_view.SetSelIndex(BOOKMARK_BEGINNING, 42, TRUE), S_OK);
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 42, 42 } }));
    EXPECT_EQ(TV::Focus(m_view), 42);
    EXPECT_EQ(m_view.GetTopIndex(), 42);
    // LBN_SELCHANGE is for what the user does; a selection set by code is already known to the
    // caller.
    EXPECT_EQ(Sent(), std::vector<WORD> {});
    // Past the end it takes the last row.
    EXPECT_EQ(m_view.SetSelIndex(BOOKMARK_BEGINNING, 500, FALSE), S_OK);
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 99, 99 } }));
}

TEST_F(TableViewTest, TableNotificationsRepaintAndRecountTheBar)
{
    MakeView(0, 10);
    Show(5);
    EXPECT_FALSE(ScrollBarShown());
    // Paints now, so that the update region found later can come only from the notification.
    m_view.UpdateWindow();
    // Rows arrive in the source; a reload is TABLE_CHANGED, which also recounts the bar.
    m_source->m_cRows = 50;
    m_source->NotifyReload();
    // Notifications wait in a queue until they are dispatched. Without this call the view would
    // not yet know about the new rows.
    HrDispatchNotifications(0);
    EXPECT_TRUE(ScrollBarShown());
    RECT rcUpdate {};
    // The repaint is still pending here: the notification only marks the window, and the rows are
    // read when the paint comes.
    EXPECT_TRUE(::GetUpdateRect(m_view.m_hWnd, &rcUpdate, FALSE));
    EXPECT_EQ(m_view.GetCount(), 50);
    // The selection, focus and top stay where they were.
    EXPECT_EQ(Runs(m_view), (std::vector<SRun> { { 0, 0 } }));
}

TEST_F(TableViewTest, ControlFromADialogTemplateDeletesItsOwnObject)
{
    CTableView::RegisterControlClass(); // once per process; a second registration fails harmlessly
    // A dialog template with one "TableView" control, id 200.
    std::vector<WORD> words;
    // The template is built as a list of WORDs, so a DWORD goes in low word first, as it lies in
    // memory on Windows.
    auto dword = [&](DWORD d) {
        words.push_back(LOWORD(d));
        words.push_back(HIWORD(d));
    };
    // Strings in a template are UTF-16 and end with a zero word. Going through unsigned char keeps
    // a character above 127 from being sign-extended into a wrong code.
    auto text = [&](const char* s) {
        for (; *s; ++s)
            words.push_back(WORD(static_cast<unsigned char>(*s)));
        words.push_back(0);
    };
    // DS_SETFONT promises that a point size and a typeface name follow the title; without the flag
    // those words would be read as the start of the first control.
    dword(WS_POPUP | WS_VISIBLE | DS_SETFONT);
    dword(0);
    // One control, then the dialog's position and size. The two zeros after it mean no menu and
    // the standard dialog class.
    words.insert(words.end(), { 1, 0, 0, 200, 100 });
    words.insert(words.end(), { 0, 0 });
    text("Select");
    words.push_back(8);
    text("MS Sans Serif");
    // Each control entry must start on a DWORD boundary, so an odd number of WORDs is filled up
    // with one more.
    if (words.size() % 2)
        words.push_back(0);
    dword(WS_CHILD | WS_VISIBLE | LBS_NOTIFY);
    dword(0);
    // Position and size in dialog units, then the control id that GetDlgItem asks for below.
    words.insert(words.end(), { 5, 5, 150, 80, 200 });
    text("TableView");
    text("");
    words.push_back(0);
    HWND hDlg = ::CreateDialogIndirectParam(
        AfxGetInstanceHandle(), reinterpret_cast<LPCDLGTEMPLATE>(words.data()), m_parent.m_hWnd, nullptr, 0);
    ASSERT_NE(hDlg, nullptr);
    HWND hCtl = ::GetDlgItem(hDlg, 200);
    ASSERT_NE(hCtl, nullptr);
    // The test never made this object: the window class did when the dialog created the control.
    // The permanent map is asked because it lists only objects really attached to a window.
    auto* pView = dynamic_cast<CTableView*>(CWnd::FromHandlePermanent(hCtl));
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(TV::CreatedByClassName(*pView));
    EXPECT_GT(TV::RowHeight(*pView), 0u);
    m_ptbl = MakeTable(std::make_shared<CountingRowSource>(0));
    pView->SetTable(m_ptbl);
    EXPECT_EQ(pView->GetCount(), 0);
    ::DestroyWindow(hDlg);
    // The object went away with its window, so pView must not be used from here on. That the
    // handle is no longer in the map is what can still be checked.
    EXPECT_EQ(CWnd::FromHandlePermanent(hCtl), nullptr);

    // One made with Create keeps its object after its window is gone.
    CTableView own;
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &m_parent, kID + 2));
    own.DestroyWindow();
    EXPECT_EQ(own.m_hWnd, nullptr);
    // This flag separates the two kinds of ownership: a view that a caller made, here on the
    // stack, must not delete itself.
    EXPECT_FALSE(TV::CreatedByClassName(own));
}

// ---- A real store's contents table ----

class StoreTableViewTest : public TableViewTest {
protected:
    // Saves a message with a subject in the inbox; gives back its entry identifier.
    std::string MakeMessage(const char* pszSubject)
    {
        LPMESSAGE pmsg = nullptr;
        EXPECT_EQ(theApp.m_pfldrInBox->CreateMessage(nullptr, 0, &pmsg), S_OK);
        SPropValue val {};
        val.ulPropTag = PR_SUBJECT;
        // SPropValue has no const string member; SetProps only reads the text.
        val.Value.lpszA = const_cast<LPSTR>(pszSubject);
        LPSPropProblemArray pProblems = nullptr;
        EXPECT_EQ(pmsg->SetProps(1, &val, &pProblems), S_OK);
        // SetProps can succeed as a whole and still refuse single properties, which it lists here,
        // so the return code alone is not enough.
        EXPECT_EQ(pProblems, nullptr);
        MAPIFreeBuffer(pProblems);
        EXPECT_EQ(pmsg->SaveChanges(KEEP_OPEN_READONLY), S_OK);
        SizedSPropTagArray(1, tags) = { 1, { PR_ENTRYID } };
        ULONG c = 0;
        LPSPropValue pv = nullptr;
        EXPECT_EQ(pmsg->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pv), S_OK);
        // Copied before the buffer is freed, with an explicit length, because an entry identifier
        // is binary and may contain zero bytes.
        std::string eid(reinterpret_cast<char*>(pv[0].Value.bin.lpb), pv[0].Value.bin.cb);
        MAPIFreeBuffer(pv);
        pmsg->Release();
        return eid;
    }
};

TEST_F(StoreTableViewTest, ContentsTableRowsSelectAndFollowNewMail)
{
    Logon();
    std::vector<std::string> eids;
    // Created in alphabetical order, so that the index in eids is also the row number once the
    // table is sorted by subject.
    for (const char* subject : { "alpha", "bravo", "charlie", "delta" })
        eids.push_back(MakeMessage(subject));
    ASSERT_EQ(theApp.m_pfldrInBox->GetContentsTable(0, &m_ptbl), S_OK);
    SizedSPropTagArray(2, cols) = { 2, { PR_SUBJECT, PR_ENTRYID } };
    ASSERT_EQ(m_ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
    // Sorting fixes the row order; the clicks and the place of the later message depend on it.
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_SUBJECT, TABLE_SORT_ASCEND } } };
    ASSERT_EQ(m_ptbl->SortTable(LPSSORTORDERSET_OF(sort), 0), S_OK);
    MakeView(0, 6);
    ASSERT_EQ(m_view.SetTable(m_ptbl), S_OK);
    EXPECT_EQ(m_view.GetCount(), 4);

    Click(m_view.m_hWnd, RowPoint(2));
    ULONG cb = 0;
    LPENTRYID peid = nullptr;
    ASSERT_EQ(m_view.GetSelEntryID(&cb, &peid, PR_ENTRYID), S_OK);
    // Slot 2 is "charlie". Comparing whole identifiers shows that the view read the row that was
    // clicked and not the one the table's cursor happened to be on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(peid), cb), eids[2]);
    MAPIFreeBuffer(peid);
    // The table's columns are the caller's again.
    LPSPropTagArray ptaga = nullptr;
    ASSERT_EQ(m_ptbl->QueryColumns(0, &ptaga), S_OK);
    // To read the identifier the view may ask the table for other columns, but it must put the
    // caller's two back in their order.
    ASSERT_EQ(ptaga->cValues, 2u);
    EXPECT_EQ(ptaga->aulPropTag[0], ULONG(PR_SUBJECT));
    MAPIFreeBuffer(ptaga);

    // New mail arrives in the folder: the notification repaints and the next paint shows it.
    m_view.UpdateWindow();
    // "echo" sorts after "delta", so it becomes row 4 and leaves the other rows where they are.
    MakeMessage("echo");
    HrDispatchNotifications(0);
    RECT rcUpdate {};
    EXPECT_TRUE(::GetUpdateRect(m_view.m_hWnd, &rcUpdate, FALSE));
    EXPECT_EQ(m_view.GetCount(), 5);
    QImage img = Grab(m_view.m_hWnd);
    // Slot 4 holds "echo" now: text pixels on the window colour.
    bool fText = false;
    // One pixel line through the middle of the slot is enough to find some of the text; before the
    // message came this slot was empty.
    for (int x = 0; x < 60 && !fText; ++x)
        fText = img.pixel(x, 4 * m_cy + m_cy / 2) != Rgb(::GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(fText);
    // The view lets go of the table here; the fixture's own reference is still released in
    // TearDown.
    m_view.SetTable(nullptr);
}

} // namespace
