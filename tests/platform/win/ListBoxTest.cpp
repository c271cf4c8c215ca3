// Tests of the "ListBox" control: owner drawing through the parent (measure once, draw each item with
// its state, rectangle and data, paint nothing else), sorting that keeps item data with its string,
// LB_FINDSTRING's wrapping, and selection by keyboard and mouse with the notifications.
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <string>
#include <vector>

namespace {

// Sends press and release straight to the box's widget, so the key arrives whatever widget Qt
// thinks has the focus. sendEvent returns after the event is handled, so a test can check the
// selection on the next line. Keys that stand for a character must pass it in text, as the
// type-ahead and space steps do.
void Key(HWND h, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(WidgetOf(h), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(WidgetOf(h), &up);
}

// A click at a client point (the list boxes here have no border, so widget and client agree).
void Click(HWND h, QPoint at, bool twice = false)
{
    // Qt reports the second press of a double click as MouseButtonDblClick, so the full sequence
    // is press, release, double click, release. A release names the left button as its cause but
    // passes no held buttons, since that argument is the state after the event.
    QWidget* w = WidgetOf(h);
    QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(w, &release);
    if (twice) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w, &dbl);
        QMouseEvent release2(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(w, &release2);
    }
}

// Each test gets a fresh visible parent and creates its boxes as children of it. The parent's
// messages go through the Recorder singleton: its log grows until a test clears it, and its
// handler may answer a message by setting result and returning true, while false leaves the
// message to normal handling.
class ListBoxTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 50, 50, 350, 350 });
    }
    // The rectangle is left, top, right, bottom in the parent's client area, so the default box is
    // 120 wide and 100 high. The control ID is 77 for each box made here, which the owner-draw
    // test checks in CtlID.
    HWND Box(DWORD style, RECT r = { 0, 0, 120, 100 })
    {
        return Child(parent, 77, r, WS_CHILD | WS_VISIBLE | style, WC_LISTBOX);
    }
    // Reads the notification code from the high word of each WM_COMMAND the parent got, in order
    // of arrival. The control ID in the low word is not looked at, so all children of the parent
    // count. Clear the log first to see only the codes of the step under test.
    std::vector<WPARAM> Notifications()
    {
        std::vector<WPARAM> out;
        for (const Logged& l : Recorder::Get().Of(WM_COMMAND, parent))
            out.push_back(HIWORD(l.wParam));
        return out;
    }
    // Returns the index at which the item landed. In a sorted box that is its place in the order,
    // not the end of the list.
    static LRESULT Add(HWND lb, const char* s)
    {
        return SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // Meant for boxes that hold strings: without LBS_HASSTRINGS, LB_GETTEXT writes the item data
    // instead of characters. An index out of range gives "<err>".
    static std::string Text(HWND lb, int i)
    {
        LRESULT n = SendMessage(lb, LB_GETTEXTLEN, i, 0);
        if (n < 0)
            return "<err>";
        // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, so the buffer has
        // one character more and is cut back afterwards. "fig" gives n = 3, a buffer of 4 and a
        // result of length 3.
        std::string s(static_cast<size_t>(n) + 1, '\0');
        SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(n));
        return s;
    }
    HWND parent = nullptr;
};

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheParentOnly)
{
    constexpr COLORREF kMark = RGB(0, 160, 0), kSelMark = RGB(200, 0, 0);
    int measured = 0;
    std::vector<DRAWITEMSTRUCT> draws;
    // Must be in place before the box is created, because a fixed-height owner-drawn box sends
    // WM_MEASUREITEM during its creation.
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            EXPECT_EQ(mis->CtlType, static_cast<UINT>(ODT_LISTBOX));
            mis->itemHeight = 20;
            ++measured;
            result = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // Stores a copy, since the structure behind lParam belongs to the sender and is only
            // good while the message is being handled.
            draws.push_back(*dis);
            // The parent paints only the left half of each item.
            RECT half = dis->rcItem;
            // For a 120 wide item the fill ends at x = 60, so the columns from there on show
            // whether the box paints anything itself.
            half.right = (half.left + half.right) / 2;
            HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kSelMark : kMark);
            FillRect(dis->hDC, &half, b);
            DeleteObject(b);
            result = TRUE;
            return true;
        }
        return false;
    };
    // LBS_NOINTEGRALHEIGHT keeps the height at 100, so three items of 20 fill y = 0 to 59 and
    // leave blank rows below that the pixel scan covers too.
    HWND lb = Box(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
    // The box has no LBS_HASSTRINGS, so lParam is kept as the item's data and is not read as a
    // pointer to text.
    for (LPARAM data : { 0x1111, 0x2222, 0x3333 })
        SendMessage(lb, LB_ADDSTRING, 0, data);
    EXPECT_EQ(measured, 1) << "a fixed-height box measures once, at creation";
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    SetFocus(lb);
    // Selecting and focusing may already have drawn items. Dropping those entries leaves just the
    // full repaint, which UpdateWindow carries out before it returns, so exactly one entry per
    // item is expected.
    draws.clear();
    InvalidateRect(lb, nullptr, TRUE);
    UpdateWindow(lb);

    ASSERT_EQ(draws.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DRAWITEMSTRUCT& d = draws[i];
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(d.CtlID, 77u);
        EXPECT_EQ(d.itemID, i);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        // Item 1 is both the current selection and the focus item of a focused box, so it has both
        // flags; the other two have none.
        EXPECT_EQ(d.itemState, i == 1 ? static_cast<UINT>(ODS_SELECTED | ODS_FOCUS) : 0u);
        EXPECT_EQ(d.hwndItem, lb);
        // Rows are stacked without gaps: item 1 gets { 0, 20, 120, 40 }.
        EXPECT_EQ(d.rcItem, (RECT { 0, static_cast<LONG>(i) * 20, 120, static_cast<LONG>(i + 1) * 20 }));
        EXPECT_EQ(d.itemData, static_cast<ULONG_PTR>(0x1111 * (i + 1)));
    }

    QImage img = Grab(lb);
    QRgb window = Rgb(GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(img.pixel(10, 5), Rgb(kMark));
    EXPECT_EQ(img.pixel(10, 25), Rgb(kSelMark));
    // Nothing of the box's own: no highlight, text or focus frame beside what the parent drew.
    for (int y = 0; y < 100; y += 3) {
        for (int x = 62; x < 120; x += 3)
            ASSERT_EQ(img.pixel(x, y), window) << x << "," << y;
    }

    // A selection change by the user draws the two items again with ODA_SELECT.
    draws.clear();
    Key(lb, Qt::Key_Down);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    bool deselected1 = false, selected2 = false;
    // Looks for the two expected entries and ignores others, so extra draws, for instance for the
    // focus, do not fail the test.
    for (const DRAWITEMSTRUCT& d : draws) {
        if (d.itemAction == ODA_SELECT && d.itemID == 1 && !(d.itemState & ODS_SELECTED))
            deselected1 = true;
        if (d.itemAction == ODA_SELECT && d.itemID == 2 && (d.itemState & ODS_SELECTED))
            selected2 = true;
    }
    EXPECT_TRUE(deselected1);
    EXPECT_TRUE(selected2);

    // Items leave through WM_DELETEITEM with their data.
    std::vector<ULONG_PTR> deleted;
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg == WM_DELETEITEM)
            deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData);
        return false;
    };
    // Deleting item 0 reports 0x1111 at once; the reset then reports the two items left, in index
    // order.
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(deleted, (std::vector<ULONG_PTR> { 0x1111, 0x2222, 0x3333 }));
    // Without LBS_HASSTRINGS the "text" of an item is its data.
    SendMessage(lb, LB_ADDSTRING, 0, 0x4242);
    LPARAM data = 0;
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 0, 0), static_cast<LRESULT>(sizeof(LPARAM)));
    // Copies one LPARAM's worth of bytes with no terminator, which is why a plain variable is a
    // large enough buffer.
    SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_EQ(data, 0x4242);
    // The handler holds references to locals of this test, so it is removed before they go out of
    // scope.
    Recorder::Get().handler = nullptr;
}

TEST_F(ListBoxTest, EmptyOwnerDrawnBoxWithFocusAsksForAFocusRectangle)
{
    std::vector<DRAWITEMSTRUCT> draws;
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
        if (msg == WM_DRAWITEM)
            draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return false;
    };
    HWND lb = Box(LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT);
    SetFocus(lb);
    InvalidateRect(lb, nullptr, TRUE);
    UpdateWindow(lb);
    // Gaining the focus may already have caused a draw, so the checks look at the last entry, the
    // one from the forced repaint.
    ASSERT_FALSE(draws.empty());
    // With no item to name, the ID is -1, seen as the largest UINT. A parent that uses itemID as
    // an index has to test for this first.
    EXPECT_EQ(draws.back().itemID, static_cast<UINT>(-1));
    EXPECT_EQ(draws.back().itemAction, static_cast<UINT>(ODA_FOCUS));
    EXPECT_TRUE(draws.back().itemState & ODS_FOCUS);
    Recorder::Get().handler = nullptr;
}

TEST_F(ListBoxTest, SortedBoxKeepsItemDataWithItsString)
{
    HWND lb = Box(LBS_SORT | LBS_HASSTRINGS);
    // Chosen so that inserts land before, between and after existing items, and so that mixed case
    // matters: a comparison by character code would put "Cherry" before "apricot". After all six
    // inserts the order is Apple, apricot, banana, Cherry, fig, pear.
    const char* words[] = { "pear", "Apple", "fig", "banana", "apricot", "Cherry" };
    for (const char* w : words) {
        LRESULT i = Add(lb, w);
        ASSERT_GE(i, 0);
        // The data names the string it was given with; later inserts move it along.
        SendMessage(lb, LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(w));
    }
    SendMessage(lb, LB_DELETESTRING, 2, 0); // "banana"
    std::vector<std::string> order;
    for (int i = 0; i < SendMessage(lb, LB_GETCOUNT, 0, 0); ++i) {
        order.push_back(Text(lb, i));
        // The data is the pointer to the original word, compared by content with the text now at
        // that index. Data left behind by an insert or by the deletion would show up as a
        // different word.
        EXPECT_EQ(reinterpret_cast<const char*>(SendMessage(lb, LB_GETITEMDATA, i, 0)), order.back());
    }
    EXPECT_EQ(order, (std::vector<std::string> { "Apple", "apricot", "Cherry", "fig", "pear" }));
    // Five items remain, so index 9 is out of range, and each of these messages must report
    // LB_ERR.
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 9, 0), LB_ERR);
}

TEST_F(ListBoxTest, FindStringSearchesAfterTheStartAndWraps)
{
    HWND lb = Box(LBS_HASSTRINGS);
    for (const char* s : { "Alpha", "beta", "Alpine", "gamma", "BETA" })
        Add(lb, s);
    struct Case {
        const char* name;
        UINT msg;
        int start;
        const char* text;
        LRESULT want;
    };
    // The search visits start + 1 up to the end, then 0 up to start itself, and -1 begins at item
    // 0. With start 3 and "gam" the order is 4, 0, 1, 2, 3, so the start item is found last.
    // "beta" and "BETA" at 1 and 4 make both the case rule and the wrap visible.
    const Case cases[] = {
        { "from the start", LB_FINDSTRING, -1, "al", 0 },
        { "starts after the start index", LB_FINDSTRING, 0, "al", 2 },
        { "wraps past the end", LB_FINDSTRING, 2, "al", 0 },
        { "the start item itself comes last", LB_FINDSTRING, 3, "gam", 3 },
        { "case-insensitive prefix", LB_FINDSTRING, -1, "BE", 1 },
        { "next match after one", LB_FINDSTRING, 1, "be", 4 },
        { "empty prefix matches the next item", LB_FINDSTRING, 1, "", 2 },
        { "start beyond the end searches from the start", LB_FINDSTRING, 40, "gamma", 3 },
        { "no match", LB_FINDSTRING, -1, "delta", LB_ERR },
        { "exact is the whole string", LB_FINDSTRINGEXACT, -1, "alp", LB_ERR },
        { "exact ignores case", LB_FINDSTRINGEXACT, 1, "beta", 4 },
        { "exact wraps", LB_FINDSTRINGEXACT, 4, "beta", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(lb, c.msg, c.start, reinterpret_cast<LPARAM>(c.text)), c.want) << c.name;

    HWND empty = Box(LBS_HASSTRINGS, { 130, 0, 200, 50 });
    EXPECT_EQ(SendMessage(empty, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("a")), LB_ERR);
    // LB_SELECTSTRING selects what LB_FINDSTRING finds, without notifying.
    Recorder::Get().log.clear();
    // Start 0 skips "Alpha" at index 0, so "Alpine" at 2 is the first match.
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>("alp")), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ListBoxTest, KeyboardAndMouseSelectAndNotifyOnlyUserChanges)
{
    HWND lb = Box(LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT);
    for (const char* s : { "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten" })
        Add(lb, s);
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    SetFocus(lb);
    // Removes the focus notification, so that what is logged next can only come from LB_SETCURSEL.
    Recorder::Get().log.clear();
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 3, 0), 3);
    EXPECT_TRUE(Notifications().empty()) << "programmatic selection does not notify";

    struct Step {
        const char* name;
        int key;
        QString text;
        LRESULT sel;
    };
    // The steps build on each other and must stay in this order: each starts from the selection
    // the one before left, the first from item 3. After Home selects 0, "t" finds "two" at 1; "h"
    // then makes the prefix "th", which moves on to "three" at 2.
    const Step steps[] = {
        { "down", Qt::Key_Down, {}, 4 },
        { "up", Qt::Key_Up, {}, 3 },
        { "end", Qt::Key_End, {}, 9 },
        { "home", Qt::Key_Home, {}, 0 },
        { "type t goes to the next item starting with t", Qt::Key_T, "t", 1 },
        { "typing on extends the prefix", Qt::Key_H, "h", 2 },
    };
    for (const Step& s : steps) {
        Recorder::Get().log.clear();
        Key(lb, s.key, Qt::NoModifier, s.text);
        EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), s.sel) << s.name;
        // Comparing the whole list also catches a key that notifies twice.
        EXPECT_EQ(Notifications(), (std::vector<WPARAM> { LBN_SELCHANGE })) << s.name;
    }
    Recorder::Get().log.clear();
    Key(lb, Qt::Key_PageDown);
    int page = 100 / h;
    // Page Down moves by one item less than the number of whole rows and stops at the last item.
    // With rows of 16, page is 6 and the selection goes from 2 to 7.
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), std::min(9, 2 + page - 1));
    EXPECT_LE(SendMessage(lb, LB_GETTOPINDEX, 0, 0), SendMessage(lb, LB_GETCURSEL, 0, 0));

    // Page Down may have scrolled the box. With item 0 at the top again, item n starts at y = n *
    // h, which the click, hit-test and rectangle checks below rely on.
    SendMessage(lb, LB_SETTOPINDEX, 0, 0);
    Recorder::Get().log.clear();
    Click(lb, { 10, h * 5 + h / 2 });
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 5);
    EXPECT_EQ(Notifications(), (std::vector<WPARAM> { LBN_SELCHANGE }));
    Recorder::Get().log.clear();
    // Item 5 is already selected, so the first click of the pair changes nothing and sends no
    // LBN_SELCHANGE; only the double click is reported.
    Click(lb, { 10, h * 5 + h / 2 }, true);
    EXPECT_EQ(Notifications(), (std::vector<WPARAM> { LBN_DBLCLK }));
    LRESULT hit = SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, h * 2 + 1));
    EXPECT_EQ(LOWORD(hit), 2);
    // The low word is the item index; a high word of 0 says the point lies inside the client area.
    EXPECT_EQ(HIWORD(hit), 0);
    RECT rc {};
    EXPECT_EQ(SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc)), 1);
    EXPECT_EQ(rc, (RECT { 0, 2 * h, 120, 3 * h }));
}

TEST_F(ListBoxTest, ExtendedSelectionWithShiftCtrlAndSpace)
{
    HWND lb = Box(LBS_NOTIFY | LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT);
    for (const char* s : { "a", "b", "c", "d", "e" })
        Add(lb, s);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 0, 0), LB_ERR) << "single-selection message";
    SetFocus(lb);
    auto selected = [&] {
        std::vector<int> items(5);
        LRESULT n = SendMessage(lb, LB_GETSELITEMS, 5, reinterpret_cast<LPARAM>(items.data()));
        // An error comes back as a negative count, which is raised to 0 because a cast to size_t
        // would turn it into a huge size.
        items.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
        return items;
    };
    Key(lb, Qt::Key_Down); // caret 0 selected
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    Key(lb, Qt::Key_Down, Qt::ShiftModifier);
    Key(lb, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1, 2 }));
    // The anchor stays where the range began while Shift moves the caret, so the selection is what
    // lies between them.
    EXPECT_EQ(SendMessage(lb, LB_GETANCHORINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 2);
    Key(lb, Qt::Key_Down, Qt::ControlModifier); // the caret moves alone
    Key(lb, Qt::Key_Down, Qt::ControlModifier);
    // Two Ctrl+Down presses took the caret from 2 to 4 without touching the selection. Ctrl+Space
    // then adds item 4 and keeps 0 to 2, leaving a gap at 3.
    Key(lb, Qt::Key_Space, Qt::ControlModifier, " ");
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1, 2, 4 }));
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 4);
    // Without a modifier the move from 4 to 3 replaces the whole selection with the new caret
    // item.
    Key(lb, Qt::Key_Up);
    EXPECT_EQ(selected(), (std::vector<int> { 3 }));
    // The range is first and last index, both included. It is added to the selection, so item 3
    // stays selected.
    SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1));
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1, 3 }));
    // An index of -1 applies the change to all items.
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_TRUE(selected().empty());
}

} // namespace

namespace {

TEST_F(ListBoxTest, ScrollBarTopIndexAndIntegralHeight)
{
    // A height of 103 is asked for so that the box has to shrink to a whole number of rows; with
    // rows of 16 that would be 96, a page of 6.
    HWND lb = Box(LBS_HASSTRINGS | WS_VSCROLL, { 0, 0, 120, 103 });
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    RECT rc {};
    GetClientRect(lb, &rc);
    EXPECT_EQ(rc.bottom % h, 0) << "without LBS_NOINTEGRALHEIGHT no item shows only partly";
    int page = rc.bottom / h;
    int full = rc.right;
    for (int i = 0; i < page; ++i)
        Add(lb, "x");
    GetClientRect(lb, &rc);
    EXPECT_EQ(rc.right, full) << "no bar while everything fits";
    for (int i = 0; i < 10; ++i)
        Add(lb, "y");
    GetClientRect(lb, &rc);
    EXPECT_LT(rc.right, full) << "the bar appears once the items do not fit";
    int lo = -1, hi = -1;
    GetScrollRange(lb, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    // There are page + 10 items, so the last full page starts at index 10 whatever the row height
    // is.
    EXPECT_EQ(hi, 10) << "the range ends where the last page starts";

    struct Case {
        const char* name;
        WPARAM scroll;
        int top;
    };
    // Run in order, each from the top index the last one left. Page down moves by page - 1,
    // keeping one row in view, so from 1 it reaches page. A thumb message carries its position in
    // the high word.
    const Case cases[] = {
        { "line down", SB_LINEDOWN, 1 },
        { "page down", SB_PAGEDOWN, 1 + page - 1 },
        { "bottom", SB_BOTTOM, 10 },
        { "line down at the bottom stays", SB_LINEDOWN, 10 },
        { "thumb", MAKEWPARAM(SB_THUMBPOSITION, 4), 4 },
        { "top", SB_TOP, 0 },
        { "line up at the top stays", SB_LINEUP, 0 },
    };
    for (const Case& c : cases) {
        SendMessage(lb, WM_VSCROLL, c.scroll, 0);
        EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), c.top) << c.name;
        EXPECT_EQ(GetScrollPos(lb, SB_VERT), c.top) << c.name;
    }
    EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 99, 0), LB_ERR);
    // Index 12 is a valid item, unlike 99, so the call succeeds, but the top index is held at 10.
    EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 12, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10) << "the last page stays full";
    // Selecting an item out of view scrolls it into view.
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);

    // A horizontal extent wider than the box brings in the horizontal bar with that range.
    HWND wide = Box(LBS_HASSTRINGS | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, { 0, 110, 120, 210 });
    Add(wide, "a long line");
    GetClientRect(wide, &rc);
    EXPECT_EQ(rc.bottom, 100);
    SendMessage(wide, LB_SETHORIZONTALEXTENT, 300, 0);
    EXPECT_EQ(SendMessage(wide, LB_GETHORIZONTALEXTENT, 0, 0), 300);
    GetClientRect(wide, &rc);
    // The horizontal bar takes its height out of the client area.
    EXPECT_LT(rc.bottom, 100);
    GetScrollRange(wide, SB_HORZ, &lo, &hi);
    // The range ends where the right edge of the extent meets the right edge of the client area:
    // 300 - 120 = 180 for a client width of 120. Page right moves by one client width, here to
    // 120, unless the end of the range comes first.
    EXPECT_EQ(hi, 300 - rc.right);
    SendMessage(wide, WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(GetScrollPos(wide, SB_HORZ), std::min<int>(rc.right, 300 - rc.right));

    // The box is empty, so only LBS_DISABLENOSCROLL can account for the narrower client area, and
    // LBS_NOINTEGRALHEIGHT keeps all 103 rows of pixels.
    HWND fixed
        = Box(LBS_HASSTRINGS | WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_NOINTEGRALHEIGHT, { 130, 0, 250, 103 });
    GetClientRect(fixed, &rc);
    EXPECT_LT(rc.right, 120) << "LBS_DISABLENOSCROLL keeps the bar, disabled, when everything fits";
    EXPECT_EQ(rc.bottom, 103);
}

TEST_F(ListBoxTest, FocusRedrawKeyboardHooksAndDragSelection)
{
    HWND lb = Box(LBS_NOTIFY | LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT);
    for (const char* s : { "a", "b", "c", "d", "e" })
        Add(lb, s);
    Recorder::Get().log.clear();
    SetFocus(lb);
    SetFocus(parent);
    EXPECT_EQ(Notifications(), (std::vector<WPARAM> { LBN_SETFOCUS, LBN_KILLFOCUS }));

    // WM_VKEYTOITEM: -2 means the parent did it all, an index moves there, -1 leaves the key to the box.
    LRESULT answer = -2;
    // Takes answer by reference, so each assignment below changes the reply to the next key
    // without a new handler.
    Recorder::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != WM_VKEYTOITEM)
            return false;
        result = answer;
        return true;
    };
    SetFocus(lb);
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    Key(lb, Qt::Key_Down);
    // With -2 the box must leave the selection at 0 although Down was pressed.
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
    ASSERT_FALSE(Recorder::Get().Of(WM_VKEYTOITEM).empty());
    EXPECT_EQ(LOWORD(Recorder::Get().Of(WM_VKEYTOITEM).back().wParam), VK_DOWN);
    EXPECT_EQ(HIWORD(Recorder::Get().Of(WM_VKEYTOITEM).back().wParam), 0) << "the caret";
    answer = 3;
    Key(lb, Qt::Key_Down);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    answer = -1;
    Key(lb, Qt::Key_Down);
    // The box handles this key itself, moving on from item 3, where the parent's last answer had
    // put it.
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
    Recorder::Get().handler = nullptr;

    // Dragging with the button down moves the selection along.
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    QWidget* w = WidgetOf(lb);
    // The middle of an item's row in client coordinates, which holds as long as item 0 is at the
    // top.
    auto at = [&](int item) { return QPointF(10, item * h + h / 2); };
    QMouseEvent press(
        QEvent::MouseButtonPress, at(1), w->mapToGlobal(at(1)), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &press);
    // The press captures the mouse, so the box keeps getting moves during the drag; the release
    // must give the capture back.
    EXPECT_EQ(GetCapture(), lb);
    // A move is not caused by a button, so the first button argument is NoButton; the held left
    // button in the second is what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, at(3), w->mapToGlobal(at(3)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &move);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    QMouseEvent release(QEvent::MouseButtonRelease, at(3), w->mapToGlobal(at(3)), Qt::LeftButton, {}, {});
    QCoreApplication::sendEvent(w, &release);
    EXPECT_EQ(GetCapture(), nullptr);

    // WM_SETREDRAW FALSE: changes paint nothing until it is turned on again.
    SendMessage(lb, WM_SETREDRAW, FALSE, 0);
    // Empties the update region first, so that anything found in it afterwards comes from adding
    // the item.
    ValidateRect(lb, nullptr);
    Add(lb, "f");
    EXPECT_FALSE(GetUpdateRect(lb, nullptr, FALSE));
    SendMessage(lb, WM_SETREDRAW, TRUE, 0);
    // Turning drawing on again must by itself mark the box for repainting, or the item added
    // meanwhile would not appear.
    EXPECT_TRUE(GetUpdateRect(lb, nullptr, FALSE));
}

TEST_F(ListBoxTest, DrawsItsOwnItemsWithTheSystemColours)
{
    HWND lb = Box(LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT);
    for (const char* s : { "first", "second" })
        Add(lb, s);
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    UpdateWindow(lb);
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    QImage img = Grab(lb);
    // Far right of each row is background: the window colour, the highlight for the selection.
    EXPECT_EQ(img.pixel(115, h / 2), Rgb(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(img.pixel(115, h + h / 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    // Three pixels below the last of the two rows, where there is no item.
    EXPECT_EQ(img.pixel(115, 2 * h + 3), Rgb(GetSysColor(COLOR_WINDOW)));
    // Looks through the left 60 columns of row 0, the unselected one, since selected text has
    // another colour. One pixel in the exact text colour is enough, so the test does not depend on
    // the font's shapes.
    bool text = false;
    for (int x = 0; x < 60 && !text; ++x) {
        for (int y = 0; y < h && !text; ++y)
            text = img.pixel(x, y) == Rgb(GetSysColor(COLOR_WINDOWTEXT));
    }
    EXPECT_TRUE(text) << "the item's text is drawn in the window text colour";

    // A selection change by the user redraws the two items at once, without waiting for WM_PAINT.
    SetFocus(lb);
    // Paints whatever the focus change left pending; otherwise the empty update region checked
    // after the key would say nothing about the key.
    UpdateWindow(lb);
    Key(lb, Qt::Key_Up);
    EXPECT_FALSE(GetUpdateRect(lb, nullptr, FALSE));
    img = Grab(lb);
    EXPECT_EQ(img.pixel(115, h / 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(img.pixel(115, h + h / 2), Rgb(GetSysColor(COLOR_WINDOW)));
}

} // namespace

namespace {

TEST_F(ListBoxTest, SortedOwnerDrawnBoxWithoutStringsAsksTheParentToCompare)
{
    Recorder::Get().handler = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
        if (msg != WM_COMPAREITEM)
            return false;
        auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        // Compares instead of subtracting because the item data is unsigned: 10 - 20 would wrap to
        // a large value instead of turning negative.
        result = cis->itemData1 < cis->itemData2 ? -1 : (cis->itemData1 > cis->itemData2 ? 1 : 0);
        return true;
    };
    HWND lb = Box(LBS_OWNERDRAWFIXED | LBS_SORT);
    // The values arrive out of order and 10 comes twice, so the test also shows that equal items
    // are both kept, next to each other.
    for (LPARAM v : { 30, 10, 20, 10 })
        SendMessage(lb, LB_ADDSTRING, 0, v);
    std::vector<LRESULT> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(SendMessage(lb, LB_GETITEMDATA, i, 0));
    EXPECT_EQ(order, (std::vector<LRESULT> { 10, 10, 20, 30 }));
    // Without strings, searching compares the item data.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, -1, 20), 2);
    Recorder::Get().handler = nullptr;
}

TEST_F(ListBoxTest, MultipleSelectionTogglesByClickAndSpace)
{
    HWND lb = Box(LBS_NOTIFY | LBS_HASSTRINGS | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT);
    for (const char* s : { "a", "b", "c" })
        Add(lb, s);
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    // In this mode a click toggles its own item and leaves the others alone, so clicking items 0
    // and 2 selects both.
    Click(lb, { 5, h / 2 });
    Click(lb, { 5, 2 * h + h / 2 });
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 2);
    Click(lb, { 5, h / 2 });
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 0, 0), 0) << "a second click deselects";
    Key(lb, Qt::Key_Up); // the caret moves without selecting
    // The last click left the caret on item 0, the first one, so Up keeps it there, and the item
    // stays deselected.
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 0, 0), 0);
    // Space toggles the item at the caret, so item 0, deselected by the third click, is selected
    // again.
    Key(lb, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 7, 0), LB_ERR);
}

} // namespace
