// The "Configure Table" dialog: moving and ordering columns with the buttons and double-clicks,
// which buttons are enabled when, what OK and Cancel hand back, and a pane's columns rebuilt from it.
#include "controls/TABLEDLG.h"
#include "ControlsTestSupport.h"

#include <string>

namespace {

// Works the column dialog through the messages its list boxes and buttons would send, modeless for
// most tests and modal where the result of OK or Cancel matters. Columns pass in and out as arrays
// of string ids ended by 0: Ids reads such an array, while Texts reads the captions the list boxes
// show. The ColumnChoice tests open no window; they check how a pane's column descriptions become
// those id lists and how a chosen list is turned back into columns with widths.
std::vector<std::string> Texts(HWND hList)
{
    std::vector<std::string> texts;
    const int c = int(::SendMessage(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < c; ++i) {
        // LB_GETTEXT is not told the size of the buffer, so a caption must fit in 64 bytes with
        // its terminator.
        char sz[64] = {};
        ::SendMessage(hList, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(sz));
        texts.push_back(sz);
    }
    return texts;
}

// Reads up to the first 0, so the array must be terminated and 0 cannot serve as a column id.
std::vector<UINT> Ids(const UINT* an)
{
    std::vector<UINT> ids;
    for (int i = 0; an[i] != 0; ++i)
        ids.push_back(an[i]);
    return ids;
}

// Holds one dialog per test and plays the user's part. Setting a list box selection by message
// does not notify the dialog, so Select sends LBN_SELCHANGE itself; without it the buttons would
// keep their old state.
class TableDlgTest : public ControlsTest {
protected:
    // Runs the dialog modelessly over the given lists.
    void Open(std::vector<UINT> avail, std::vector<UINT> curr)
    {
        // The lists go in before the window is created, because the tests expect filled list boxes
        // as soon as Open returns.
        Fill(avail, curr);
        ASSERT_TRUE(m_dlg.Create(IDD_TABLEDLG, &m_parent));
        m_hDlg = m_dlg.m_hWnd;
    }
    void Fill(const std::vector<UINT>& avail, const std::vector<UINT>& curr)
    {
        for (size_t i = 0; i < avail.size(); ++i)
            m_dlg.m_anIDAvail[i] = avail[i];
        // The terminator takes a place of its own, so each array needs room for one more than the
        // number of columns.
        m_dlg.m_anIDAvail[avail.size()] = 0;
        for (size_t i = 0; i < curr.size(); ++i)
            m_dlg.m_anIDCurr[i] = curr[i];
        m_dlg.m_anIDCurr[curr.size()] = 0;
    }
    void TearDown() override
    {
        // The dialog is a child of the fixture's parent window, so it goes before the base class
        // cleans up. A test that never opened it has no window to destroy.
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        ControlsTest::TearDown();
    }
    HWND Item(int nID) const { return ::GetDlgItem(m_hDlg, nID); }
    // The user selects item i of a list (the list box tells its dialog).
    void Select(int nList, int i)
    {
        ::SendMessage(Item(nList), LB_SETCURSEL, WPARAM(i), 0);
        ::SendMessage(
            m_hDlg, WM_COMMAND, MAKEWPARAM(nList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(nList)));
    }
    void DoubleClick(int nList, int i)
    {
        // A real double-click selects the item before it is reported, so the selection is made
        // first here too.
        Select(nList, i);
        ::SendMessage(
            m_hDlg, WM_COMMAND, MAKEWPARAM(nList, LBN_DBLCLK), reinterpret_cast<LPARAM>(Item(nList)));
    }
    // The message is sent, not posted, so the dialog has handled the click by the time this
    // returns.
    void Press(int nID) { ::SendMessage(Item(nID), BM_CLICK, 0, 0); }
    // Enabled state of Add, Remove, Move Up, Move Down, OK.
    std::string Enabled() const
    {
        std::string s;
        for (int nID : { IDC_ADD, IDC_REMOVE, IDC_MOVEUP, IDC_MOVEDOWN, IDOK })
            s += ::IsWindowEnabled(Item(nID)) ? '1' : '0';
        return s;
    }

    CTableDlg m_dlg { nullptr };
    HWND m_hDlg = nullptr;
};

// Add needs a selected available column and Remove a selected current one. Move Up is off on the
// first current column, Move Down on the last, and OK needs at least one current column. A column
// that is moved stays selected, while one that is added or removed does not.
TEST_F(TableDlgTest, ButtonsMoveColumnsAndFollowTheEnablingRules)
{
    Open({ IDS_SUBJECT, IDS_FROM, IDS_PRIORITY }, { IDS_DATE, IDS_SIZE });
    using V = std::vector<std::string>;
    // The available list is sorted by caption, whatever order the ids came in; the current list
    // keeps the given order, because that is the order of the columns.
    EXPECT_EQ(Texts(Item(IDC_AVAILABLE)), (V { "From", "Priority", "Subject" }));
    EXPECT_EQ(Texts(Item(IDC_CURRENT)), (V { "Date", "Size" }));
    EXPECT_EQ(Enabled(), "00001"); // nothing selected: only OK

    // The rows are steps of one session on the same dialog, each starting where the last one
    // ended, so a row cannot be moved or dropped alone.
    struct {
        const char* name;
        std::function<void()> act;
        V avail;
        V curr;
        // For example, "01011" means that Remove, Move Down and OK are enabled: the first of
        // several current columns is selected, and nothing in the available list.
        std::string enabled; // Add, Remove, Up, Down, OK
    } const kCases[] = {
        { "select an available column", [&] { Select(IDC_AVAILABLE, 1); }, { "From", "Priority", "Subject" },
            { "Date", "Size" }, "10001" },
        { "the first current column", [&] { Select(IDC_CURRENT, 0); }, { "From", "Priority", "Subject" },
            { "Date", "Size" }, "11011" },
        { "add appends whatever is selected there", [&] { Press(IDC_ADD); }, { "From", "Subject" },
            { "Date", "Size", "Priority" }, "01011" },
        { "the last current column", [&] { Select(IDC_CURRENT, 2); }, { "From", "Subject" },
            { "Date", "Size", "Priority" }, "01101" },
        { "move up", [&] { Press(IDC_MOVEUP); }, { "From", "Subject" }, { "Date", "Priority", "Size" },
            "01111" },
        { "move up again to the top", [&] { Press(IDC_MOVEUP); }, { "From", "Subject" },
            { "Priority", "Date", "Size" }, "01011" },
        { "move down", [&] { Press(IDC_MOVEDOWN); }, { "From", "Subject" }, { "Date", "Priority", "Size" },
            "01111" },
        { "remove sorts back into place", [&] { Press(IDC_REMOVE); }, { "From", "Priority", "Subject" },
            { "Date", "Size" }, "00001" },
        { "double-click on an available column adds it", [&] { DoubleClick(IDC_AVAILABLE, 0); },
            { "Priority", "Subject" }, { "Date", "Size", "From" }, "00001" },
        { "double-click on a current column removes it", [&] { DoubleClick(IDC_CURRENT, 0); },
            { "Date", "Priority", "Subject" }, { "Size", "From" }, "00001" },
        { "one column left", [&] { DoubleClick(IDC_CURRENT, 0); }, { "Date", "Priority", "Size", "Subject" },
            { "From" }, "00001" },
        { "its up and down stay disabled", [&] { Select(IDC_CURRENT, 0); },
            { "Date", "Priority", "Size", "Subject" }, { "From" }, "01001" },
        { "removing the last column disables OK", [&] { Press(IDC_REMOVE); },
            { "Date", "From", "Priority", "Size", "Subject" }, {}, "00000" },
        { "adding one enables it again", [&] { DoubleClick(IDC_AVAILABLE, 4); },
            { "Date", "From", "Priority", "Size" }, { "Subject" }, "00001" },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(Texts(Item(IDC_AVAILABLE)), c.avail);
        EXPECT_EQ(Texts(Item(IDC_CURRENT)), c.curr);
        EXPECT_EQ(Enabled(), c.enabled);
    }
}

// Keyboard input goes to the window with the focus, and a disabled button cannot use it, so the
// focus has to pass to an enabled control.
TEST_F(TableDlgTest, ADisabledButtonGivesUpTheFocus)
{
    Open({}, { IDS_DATE, IDS_SIZE });
    Select(IDC_CURRENT, 0);
    ::SetFocus(Item(IDC_MOVEDOWN));
    Press(IDC_MOVEDOWN); // "Date" goes last, so Move Down is disabled under the focus
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_MOVEDOWN)));
    HWND hFocus = ::GetFocus();
    EXPECT_NE(hFocus, Item(IDC_MOVEDOWN));
    EXPECT_NE(hFocus, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(hFocus));
}

TEST_F(TableDlgTest, OKHandsBackBothListsAndCancelNothing)
{
    struct {
        const char* name;
        int nButton;
        std::vector<UINT> avail;
        // Adding "Priority" gives Subject, Size, Priority, and moving it up gives Subject,
        // Priority, Size. OK returns the available ids in sorted order, while Cancel leaves the
        // unsorted Date, Priority, From just as it was passed in.
        std::vector<UINT> curr;
    } const kCases[] = {
        { "OK", IDOK, { IDS_DATE, IDS_FROM }, { IDS_SUBJECT, IDS_PRIORITY, IDS_SIZE } },
        { "Cancel", IDCANCEL, { IDS_DATE, IDS_PRIORITY, IDS_FROM }, { IDS_SUBJECT, IDS_SIZE } },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CTableDlg dlg(&m_parent);
        const UINT avail[] = { IDS_DATE, IDS_PRIORITY, IDS_FROM, 0 };
        const UINT curr[] = { IDS_SUBJECT, IDS_SIZE, 0 };
        // The size of the whole array is copied, so the closing 0 goes with the ids.
        std::memcpy(dlg.m_anIDAvail, avail, sizeof avail);
        std::memcpy(dlg.m_anIDCurr, curr, sizeof curr);
        const int nButton = c.nButton;
        // The user adds "Priority", moves it up one place and presses the button.
        tlv::win::SetModalHook([nButton](HWND hDlg) {
            // DoModal returns only once the dialog ends, so these steps are set up beforehand and
            // run from the hook. The click on the case's button comes last because it closes the
            // dialog.
            HWND hAvail = ::GetDlgItem(hDlg, IDC_AVAILABLE);
            ::SendMessage(hAvail, LB_SETCURSEL, 2, 0); // sorted: Date, From, Priority
            ::SendMessage(
                hDlg, WM_COMMAND, MAKEWPARAM(IDC_AVAILABLE, LBN_DBLCLK), reinterpret_cast<LPARAM>(hAvail));
            // Added columns go to the end, so after the two given ones "Priority" is at index 2.
            HWND hCurr = ::GetDlgItem(hDlg, IDC_CURRENT);
            ::SendMessage(hCurr, LB_SETCURSEL, 2, 0);
            ::SendMessage(
                hDlg, WM_COMMAND, MAKEWPARAM(IDC_CURRENT, LBN_SELCHANGE), reinterpret_cast<LPARAM>(hCurr));
            ::SendMessage(::GetDlgItem(hDlg, IDC_MOVEUP), BM_CLICK, 0, 0);
            ::SendMessage(::GetDlgItem(hDlg, nButton), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(dlg.DoModal(), c.nButton);
        // Clears the hook so that it does not act on a modal dialog opened later.
        tlv::win::SetModalHook({});
        EXPECT_EQ(Ids(dlg.m_anIDAvail), c.avail);
        EXPECT_EQ(Ids(dlg.m_anIDCurr), c.curr);
    }
}

// ---- A pane's side ----

const SColumnDesc acdStd[] = {
    { IDS_FROM, IDS_FROM, PR_SENDER_NAME, 100 },
    { IDS_SUBJECT, IDS_SUBJECT, PR_SUBJECT, 200 },
    { IDS_DATE, IDS_DATE, PR_MESSAGE_DELIVERY_TIME, 80 },
    { IDS_SIZE, IDS_SIZE, PR_MESSAGE_SIZE, 40 },
};

// Available means present in the standard set but not among the current columns. Those ids come in
// the order of the standard set, From then Date, and the current ones in the pane's own order.
TEST(ColumnChoice, FillListsTheHiddenColumnsAsAvailable)
{
    CTableDlg dlg;
    const SColumnDesc acdCurr[] = { acdStd[1], acdStd[3] };
    FillColumnChoice(dlg, acdStd, 4, acdCurr, 2);
    EXPECT_EQ(Ids(dlg.m_anIDAvail), (std::vector<UINT> { IDS_FROM, IDS_DATE }));
    EXPECT_EQ(Ids(dlg.m_anIDCurr), (std::vector<UINT> { IDS_SUBJECT, IDS_SIZE }));
}

// A width comes from the pane's current columns if the id is among them, and otherwise from the
// standard set. Choosing Subject and Date therefore gives 250, the resized width, and 80, the
// standard one.
TEST(ColumnChoice, ColumnsKeepTheirWidthsAndNewOnesGetTheDefault)
{
    struct {
        const char* name;
        std::vector<UINT> order;
        std::vector<std::pair<UINT, int>> result; // name id, width
    } const kCases[] = {
        { "reordered columns keep their widths", { IDS_SIZE, IDS_SUBJECT },
            { { IDS_SIZE, 17 }, { IDS_SUBJECT, 250 } } },
        { "a column removed and added back keeps its width", { IDS_SUBJECT, IDS_SIZE },
            { { IDS_SUBJECT, 250 }, { IDS_SIZE, 17 } } },
        { "a new column gets the default width", { IDS_SUBJECT, IDS_DATE },
            { { IDS_SUBJECT, 250 }, { IDS_DATE, 80 } } },
        { "everything", { IDS_FROM, IDS_SUBJECT, IDS_DATE, IDS_SIZE },
            { { IDS_FROM, 100 }, { IDS_SUBJECT, 250 }, { IDS_DATE, 80 }, { IDS_SIZE, 17 } } },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Sized for the maximum because the result is written over this array and can be longer
        // than the two columns it starts with: "everything" gives four. It is built anew for each
        // case, so no widths carry over.
        SColumnDesc acdCurr[cColumnsMax] = { acdStd[1], acdStd[3] };
        // Both widths differ from the standard 200 and 40, so a width taken from the wrong table
        // makes the case fail.
        acdCurr[0].m_cxWidth = 250; // the user resized these
        acdCurr[1].m_cxWidth = 17;
        std::vector<UINT> ids = c.order;
        ids.push_back(0);
        const int cNew = ApplyColumnChoice(ids.data(), acdStd, 4, acdCurr, 2);
        std::vector<std::pair<UINT, int>> result;
        // Only the returned number of entries counts; what lies after them in the array is not
        // compared.
        for (int i = 0; i < cNew; ++i)
            result.emplace_back(acdCurr[i].m_nIDName, acdCurr[i].m_cxWidth);
        EXPECT_EQ(result, c.result);
    }
}

} // namespace
