// The contents pane and its message rows on a real folder: the default columns, the chooser's
// lists and the rebuilt columns, an unsupported column, a column edge dragged with the tracking
// bar on screen, opening by double-click and Enter, Delete, and the rows' cells, icons, fonts and height.
#include "StoreFixture.h"

namespace {

// Exercises the message list of a folder with four messages, one for each mix of read or unread
// and with or without a clip. Input goes to the real windows as commands and mouse or key events;
// the outcome is read back from the column descriptions, the rows' text, the store and grabbed
// pixels. Tests that change columns queue their dialog steps through RunChooser before the command
// is sent. Rows are looked up by subject, so the tests depend neither on the sort order nor on
// where the Subject column stands. The cell text test uses no fixture and no window.
class ContentsPaneTest : public StoreTest {
protected:
    // The messages are in the folder before it is clicked, and the trace is cleared last, so a
    // test finds just the lines that its own actions cause.
    void SetUp() override
    {
        StoreTest::SetUp();
        // The fields are subject, sender, read and clip; those left out keep their defaults, which
        // makes the first message unread and without a clip.
        m_eids = AddMessages(m_zeta,
            {
                { "Unread plain" },
                { "Read plain", "Bob Baker", true },
                { "Unread clip", "Carol Jones", false, true },
                { "Read clip", "Dan Dorn", true, true },
            });
        ClickTreeRow(RowNamed("Zeta"));
        ASSERT_EQ(SelectedFolderId(), m_zeta);
        ClearTrace();
    }

    // Describes a column as name/heading/width/width, as in "Date/Date/120/120". The first width
    // comes from the pane's column description and the second from the heading bar, so a
    // disagreement between the two shows up in the comparison. The icon column has no heading,
    // hence "Icon//20/20".
    std::vector<std::string> Columns() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_browser.pContents->GetColumnCount(); ++i) {
            const SColumnDesc& cd = m_browser.pContents->GetColumn(i);
            CString strHeading;
            m_browser.pContents->GetHeadingBar().GetColumnText(i, strHeading);
            int cx = 0;
            m_browser.pContents->GetHeadingBar().GetColumnWidth(i, cx);
            out.push_back(StringOf(cd.m_nIDName) + "/" + std::string(strHeading) + "/"
                + std::to_string(cd.m_cxWidth) + "/" + std::to_string(cx));
        }
        return out;
    }
    static std::vector<std::string> ListBoxLines(HWND hList)
    {
        // Keeps the order of the list box, so callers that don't care about order have to sort.
        std::vector<std::string> out;
        const int c = int(::SendMessage(hList, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < c; ++i) {
            char sz[128] = "";
            ::SendMessage(hList, LB_GETTEXT, WPARAM(i), LPARAM(sz));
            out.push_back(sz);
        }
        return out;
    }
    // Picks the line with this text in one of the chooser's lists and presses a button.
    static void Pick(HWND hDlg, int nIDList, const char* pszText, int nIDButton)
    {
        HWND hList = ::GetDlgItem(hDlg, nIDList);
        // Starting at -1 searches from the top for the whole text. A missing line gives LB_ERR,
        // which is -1 and fails the assertion below; that ends Pick alone, and the calling step
        // carries on.
        const int i = int(::SendMessage(hList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(pszText)));
        ASSERT_GE(i, 0) << pszText;
        ::SendMessage(hList, LB_SETCURSEL, WPARAM(i), 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nIDList, LBN_SELCHANGE), LPARAM(hList));
        ::SendMessage(::GetDlgItem(hDlg, nIDButton), BM_CLICK, 0, 0);
    }
    // Runs fn on the open chooser, then accepts with OK. A step that has already pressed Cancel
    // leaves the dialog hidden, and the second step then does nothing. The steps have to be queued
    // before the command is sent, because the modal dialog runs inside that SendMessage.
    void RunChooser(std::function<void(HWND)> fn)
    {
        WhenModalSteps({ fn, [](HWND h) {
                            if (::IsWindowVisible(h))
                                ::SendMessage(::GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
                        } });
        m_browser.pFrame->SendMessage(WM_COMMAND, ID_VIEW_COLUMNS, 0);
        Settle();
    }
    // The list row whose Subject cell holds the text, or -1.
    int ListRowOf(const char* pszSubject) const
    {
        // Looked up on each call because tests move, remove and add the column. If it is absent,
        // iSubject stays -1 and no row matches.
        int iSubject = -1;
        for (int i = 0; i < m_browser.pContents->GetColumnCount(); ++i)
            if (m_browser.pContents->GetColumn(i).m_ulPropTag == PR_SUBJECT)
                iSubject = i;
        std::vector<std::string> rows = ListRows();
        for (size_t r = 0; r < rows.size(); ++r) {
            // Splits the row at its bars. "|Bob Baker|Read plain|..." gives an empty icon cell,
            // "Bob Baker" and "Read plain", so with the default columns the subject is cell 2.
            // With equal subjects the first row wins.
            std::vector<std::string> cells(1);
            for (char ch : rows[r]) {
                if (ch == '|')
                    cells.emplace_back();
                else
                    cells.back() += ch;
            }
            if (iSubject >= 0 && size_t(iSubject) < cells.size() && cells[size_t(iSubject)] == pszSubject)
                return int(r);
        }
        return -1;
    }
    void SelectListRow(int iRow)
    {
        Click(m_browser.List().m_hWnd, ListRowPoint(iRow));
        Settle();
    }

    // The x of every column of the image that has the colour from top to bottom.
    static std::vector<int> BarColumns(const QImage& img, QRgb rgb)
    {
        // The colour has to fill the full height because text in the list can share it; a letter's
        // stroke covers just part of a column and is not counted.
        std::vector<int> xs;
        for (int x = 0; x < img.width(); ++x)
            if (CountColour(img, QRect(x, 0, 1, img.height()), rgb) == img.height())
                xs.push_back(x);
        return xs;
    }

    std::vector<Bytes> m_eids;
};

TEST_F(ContentsPaneTest, ANewWindowShowsTheFiveDefaultColumnsAndOffersTheRest)
{
    EXPECT_EQ(Columns(),
        (std::vector<std::string> { "Icon//20/20", "Sender Name/From/150/150", "Subject/Subject/150/150",
            "Date/Date/150/150", "Size/Size/50/50" }));
    std::vector<std::string> avail, curr;
    RunChooser([&](HWND hDlg) {
        avail = ListBoxLines(::GetDlgItem(hDlg, IDC_AVAILABLE));
        curr = ListBoxLines(::GetDlgItem(hDlg, IDC_CURRENT));
        ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
    });
    // The order of the available list is not under test, so it is sorted. The current list is
    // compared as it stands, since its order is that of the columns.
    std::sort(avail.begin(), avail.end());
    EXPECT_EQ(avail,
        (std::vector<std::string> {
            "CC Recipients", "Priority", "Sensitivity", "TO Recipients", "Tracking" }));
    EXPECT_EQ(curr, (std::vector<std::string> { "Icon", "Sender Name", "Subject", "Date", "Size" }));
}

TEST_F(ContentsPaneTest, ChosenColumnsKeepTheirWidthsAndNewOnesTakeTheDefault)
{
    // The message takes a column index and a width, and does here what dragging the edge would do.
    m_browser.pContents->SendMessage(WM_HEADBAR_SIZECOLUMN, 2, 90); // Subject
    m_browser.pContents->SendMessage(WM_HEADBAR_SIZECOLUMN, 3, 120); // Date
    // Date moves up before Subject: both keep their widths.
    RunChooser([&](HWND hDlg) { Pick(hDlg, IDC_CURRENT, "Date", IDC_MOVEUP); });
    EXPECT_EQ(Columns(),
        (std::vector<std::string> { "Icon//20/20", "Sender Name/From/150/150", "Date/Date/120/120",
            "Subject/Subject/90/90", "Size/Size/50/50" }));
    // Subject removed and added again comes back last with its default width.
    RunChooser([&](HWND hDlg) { Pick(hDlg, IDC_CURRENT, "Subject", IDC_REMOVE); });
    // A second run, so that the removal has been accepted with OK before Subject is added. Its
    // width of 90 is lost with the column and it returns with 150.
    RunChooser([&](HWND hDlg) { Pick(hDlg, IDC_AVAILABLE, "Subject", IDC_ADD); });
    EXPECT_EQ(Columns(),
        (std::vector<std::string> { "Icon//20/20", "Sender Name/From/150/150", "Date/Date/120/120",
            "Size/Size/50/50", "Subject/Subject/150/150" }));
    // The list's rows follow: the cells come in the new order.
    const int iRow = ListRowOf("Read plain");
    ASSERT_GE(iRow, 0);
    const std::string row = ListRows()[size_t(iRow)];
    // Subject is now the last column, so the text after the last bar is its cell.
    EXPECT_EQ(row.substr(row.rfind('|') + 1), "Read plain");
}

TEST_F(ContentsPaneTest, AnUnsupportedColumnStaysEmptyAndTheLaterOnesShowTheirOwnValues)
{
    // Priority is added at the end, as index 5. The move inside Pick brings it to 4 and the two
    // further clicks to 2; they rely on the line staying selected as it moves.
    RunChooser([&](HWND hDlg) {
        Pick(hDlg, IDC_AVAILABLE, "Priority", IDC_ADD);
        Pick(hDlg, IDC_CURRENT, "Priority", IDC_MOVEUP);
        for (int i = 0; i < 2; ++i)
            ::SendMessage(::GetDlgItem(hDlg, IDC_MOVEUP), BM_CLICK, 0, 0);
    });
    // Icon, From, Priority, Subject, Date, Size.
    ASSERT_EQ(m_browser.pContents->GetColumnCount(), 6);
    EXPECT_EQ(m_browser.pContents->GetColumn(2).m_ulPropTag, ULONG(PR_PRIORITY));
    const std::vector<std::string> lines = TraceLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARNING: Unsupported property in table"), lines.end());
    const int iRow = ListRowOf("Read plain");
    ASSERT_GE(iRow, 0);
    // The doubled bar is the empty Priority cell. The 35 characters end with the first digit of
    // the hour, so the rest of the time is left unchecked.
    EXPECT_EQ(ListRows()[size_t(iRow)].substr(0, 35), "|Bob Baker||Read plain| 5/03/1994 0");
    // The row still paints: the Subject cell, now fourth, holds text pixels.
    Pump();
    const QImage img = Grab(m_browser.List().m_hWnd);
    // Row positions are counted as iRow * cy from the top of the image, which holds while the list
    // is not scrolled.
    const int cy = int(m_browser.List().GetRowHeight());
    const int x0 = 20 + 150 + 150; // Icon, From, Priority
    // The Priority cell starts at 170, after 20 pixels of icon and 150 of sender.
    EXPECT_EQ(CountColour(img, QRect(170, iRow * cy, 150, cy), Rgb(::GetSysColor(COLOR_WINDOWTEXT))), 0)
        << "the Priority cell is empty";
    EXPECT_GT(CountColour(img, QRect(x0, iRow * cy, 150, cy), Rgb(::GetSysColor(COLOR_WINDOWTEXT))), 0);
}

TEST_F(ContentsPaneTest, DraggingAColumnEdgeShowsTheBarOverTheListAndEndsAtTwoPixels)
{
    CHeadingBar& hb = m_browser.pContents->GetHeadingBar();
    HWND hBar = hb.m_hWnd;
    CRect rcSubject;
    hb.GetItemRect(2, &rcSubject);
    // The press has to land on the right edge of Subject, the border that sets its width; the
    // later points are measured from the same rectangle.
    const QPoint edge(rcSubject.right, rcSubject.CenterPoint().y);
    Mouse(hBar, QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    const QPoint mid(rcSubject.right - 60, edge.y());
    Mouse(hBar, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
    Pump();

    // The bar shows over the list, a child window of the pane, where the edge now is.
    CRect rcList;
    // Converted to the pane's coordinates, because the image grabbed below is of the pane and not
    // of the list.
    m_browser.List().GetWindowRect(&rcList);
    m_browser.pContents->ScreenToClient(&rcList);
    const QRgb rgbBar = Rgb(::GetSysColor(COLOR_WINDOWTEXT));
    QImage img = Grab(m_browser.pContents->m_hWnd);
    const std::vector<int> bars = BarColumns(img, rgbBar);
    ASSERT_EQ(bars.size(), 4u) << "one bar, 4 pixels wide, from the top of the pane to its bottom";
    // The bar must have followed the mouse: its left side is at or left of the pointer, but not
    // beyond the column's own left edge.
    EXPECT_LE(bars[0], mid.x());
    EXPECT_GT(bars[0], rcSubject.left - 1);

    // Dragged past the column's left edge and let go: the bar is gone, the column 2 pixels wide.
    const QPoint far(rcSubject.left - 40, edge.y());
    Mouse(hBar, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    Mouse(hBar, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    Settle();
    EXPECT_EQ(m_browser.pContents->GetColumn(2).m_cxWidth, 2);
    // The list keeps its own copy of the width in the bits under csWidthMask, and it has to agree
    // with the pane's.
    EXPECT_EQ(m_browser.List().GetColumnFlags(2) & csWidthMask, 2u);
    img = Grab(m_browser.pContents->m_hWnd);
    EXPECT_EQ(BarColumns(img, rgbBar), std::vector<int> {}) << "no trace of the bar";
    // BarColumns misses a remnant shorter than the pane, so a strip four pixels high near the
    // list's bottom is checked as well.
    EXPECT_EQ(CountColour(img, QRect(0, rcList.bottom - 8, rcList.right, 4), rgbBar), 0);
}

TEST_F(ContentsPaneTest, DoubleClickAndEnterOpenTheSelectedMessageInAMessageWindow)
{
    struct Case {
        const char* name;
        const char* subject;
        bool fEnter;
    } cases[] = { { "double-click", "Read clip", false }, { "Enter", "Unread plain", true } };
    // Counts across both cases, because the first message window stays open: one form is expected
    // after the double-click and two after Enter.
    int cForms = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message window opened by the previous case took over as the active one, so the
        // browser is brought back first.
        m_browser.pFrame->MDIActivate();
        const int iRow = ListRowOf(c.subject);
        ASSERT_GE(iRow, 0);
        // Enter acts on the selection, so the row is selected beforehand; the double-click goes
        // straight to the row.
        if (c.fEnter) {
            SelectListRow(iRow);
            PressKey(m_browser.List().m_hWnd, VK_RETURN);
        } else {
            DoubleClick(m_browser.List().m_hWnd, ListRowPoint(iRow));
        }
        Settle();
        ASSERT_EQ(FormCount(), ++cForms);
        CMessageView* pView = ActiveForm();
        ASSERT_NE(pView, nullptr);
        // Reads the subject from the message itself, which proves that the right row was opened
        // and not just that a window appeared.
        EXPECT_EQ(RawProp(pView->GetDocument()->m_pMsg, PR_SUBJECT).second, c.subject);
    }
}

TEST_F(ContentsPaneTest, DeleteRemovesTheSelectedMessageAndDoesNothingWithoutOne)
{
    const int iRow = ListRowOf("Read plain");
    SelectListRow(iRow);
    // Delete is enabled while the contents pane is the active view.
    m_browser.pFrame->SetActiveView(m_browser.pContents);
    m_browser.pFrame->SendMessage(WM_COMMAND, ID_FILE_DELETE, 0);
    Settle();
    std::vector<std::string> subjects = Subjects(m_zeta);
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string> { "Read clip", "Unread clip", "Unread plain" }));
    EXPECT_EQ(ListRowOf("Read plain"), -1) << "the list follows the table";
    EXPECT_EQ(m_browser.List().GetCount(), 3);

    // An empty folder: nothing selected, nothing deleted, nothing traced.
    ClickTreeRow(RowNamed("Projects"));
    m_browser.pFrame->SetActiveView(m_browser.pContents);
    // Cleared after the change of folder, so that whatever the two commands trace is all that can
    // be found.
    ClearTrace();
    m_browser.pFrame->SendMessage(WM_COMMAND, ID_FILE_DELETE, 0);
    m_browser.pFrame->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
    EXPECT_EQ(TraceLines(), std::vector<std::string> {});
    // Zeta still has its three messages, so the command did not fall back on the folder shown
    // before.
    EXPECT_EQ(Subjects(m_zeta).size(), 3u);
}

TEST(MessageCellText, EachKindShowsItsValueOrNothing)
{
    // The fields run year, month, day of week, day, so this is 5 March 1994, 09:07:02. The
    // conversion ignores the day of week. In the expected text the day is padded with a blank and
    // the month with a zero, giving " 5/03/1994".
    SYSTEMTIME st { 1994, 3, 0, 5, 9, 7, 2, 0 };
    SPropValue vDate {};
    vDate.ulPropTag = PR_MESSAGE_DELIVERY_TIME;
    ASSERT_TRUE(::SystemTimeToFileTime(&st, &vDate.Value.ft));
    SPropValue vSize {};
    vSize.ulPropTag = PR_MESSAGE_SIZE;
    vSize.Value.l = 1536;
    SPropValue vSubject {};
    vSubject.ulPropTag = PR_SUBJECT;
    vSubject.Value.lpszA = const_cast<char*>("Budget");
    SPropValue vMissing {};
    // MAPI reports a property it could not supply as type PT_ERROR under the same property ID,
    // with the error code as its value.
    vMissing.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(PR_SUBJECT));
    vMissing.Value.err = MAPI_E_NOT_FOUND;
    // The first three cases match kind and type. The other four do not, and must give an empty
    // string instead of reading the wrong member of the value union.
    struct Case {
        const char* name;
        DWORD dwKind;
        const SPropValue* pv;
        const char* expected;
    } cases[] = {
        { "date with its leading blank", ckDateTime, &vDate, " 5/03/1994 09:07:02" },
        { "number", ckNumber, &vSize, "1536" },
        { "text", ckText, &vSubject, "Budget" },
        { "missing subject", ckText, &vMissing, "" },
        { "date of another type", ckDateTime, &vSize, "" },
        { "number of another type", ckNumber, &vSubject, "" },
        { "unsupported kind", ckUnsupported, &vSubject, "" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CMessageTableView::CellText(c.dwKind, *c.pv), c.expected) << c.name;
}

TEST_F(ContentsPaneTest, RowsShowIconsByFlagsBoldUnreadMailAndReachTheRightEdge)
{
    Pump();
    CMessageTableView& tv = m_browser.List();
    const int cy = int(tv.GetRowHeight());
    // xSrc is the icon's offset in the bitmap strip: a read message adds 16 and a clip adds 32, so
    // "Read clip" is at 48.
    struct Case {
        const char* subject;
        int xSrc;
    } cases[] = { { "Unread plain", 0 }, { "Read plain", 16 }, { "Unread clip", 32 }, { "Read clip", 48 } };
    const QRgb rgbWindow = Rgb(::GetSysColor(COLOR_WINDOW));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        const int iRow = ListRowOf(c.subject);
        ASSERT_GE(iRow, 0);
        SelectListRow(iRow);
        const QImage img = Grab(tv.m_hWnd);
        // The 16-pixel icon is centred in the row. With rows 20 pixels high, row 2 has its icon at
        // 2 * 20 + 2 = 42.
        const int yTop = iRow * cy + (cy - 16) / 2;
        EXPECT_TRUE(HasCellAt(img, 4, yTop, StripCell(theApp.GetBitmapMessages(), c.xSrc, 16))) << "selected";
        // The whole row carries the highlight, to the right edge of the last column.
        CRect rc;
        tv.GetClientRect(&rc);
        // Taken one pixel inside the row's corner, where neither text nor icon is expected to
        // cover the highlight.
        EXPECT_EQ(img.pixel(rc.right - 2, iRow * cy + 1), Rgb(::GetSysColor(COLOR_HIGHLIGHT)));
        // Another row selected, this one shows its icon on the window colour.
        SelectListRow(iRow == 0 ? 1 : 0);
        const QImage img2 = Grab(tv.m_hWnd);
        EXPECT_TRUE(HasCellAt(img2, 4, yTop, StripCell(theApp.GetBitmapMessages(), c.xSrc, 0)));
    }
    // The same subject drawn bold (unread) covers more pixels than in the normal font (read).
    tv.SetSelIndex(BOOKMARK_BEGINNING, 3, FALSE);
    // Subject and sender are equal, so the read flag is the difference that can change how the
    // subject is drawn.
    AddMessages(m_zeta, { { "Same words", "Eve", false }, { "Same words", "Eve", true } });
    Settle();
    const QImage img = Grab(tv.m_hWnd);
    std::vector<int> counts;
    for (int i = 0; i < tv.GetCount(); ++i) {
        std::string row = ListRows()[size_t(i)];
        // Counts what is not window colour in the Subject cell, which starts at 170 and is 150
        // pixels wide.
        if (row.find("|Same words|") != std::string::npos)
            counts.push_back(150 * cy - CountColour(img, QRect(20 + 150, i * cy, 150, cy), rgbWindow));
    }
    ASSERT_EQ(counts.size(), 2u);
    // Both rows have the same text, so which of them is the unread one is not known here; the
    // counts are just required to differ.
    EXPECT_NE(counts[0], counts[1]) << "one bold, one normal";
}

TEST_F(ContentsPaneTest, ASmallFontStillGivesSixteenPixelRows)
{
    LOGFONT lf {};
    // A negative height asks for a character height, here 6 pixels, well below the 16 that the
    // icon needs.
    lf.lfHeight = -6;
    std::strcpy(lf.lfFaceName, "Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    m_browser.List().SetFont(&font, TRUE);
    EXPECT_EQ(m_browser.List().GetRowHeight(), 16u);
    // The window doesn't own the font it was given, so the application's font is put back before
    // the local one is destroyed.
    m_browser.List().SetFont(theApp.GetFont(), TRUE);
}

} // namespace
