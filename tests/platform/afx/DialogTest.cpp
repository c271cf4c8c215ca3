// Tests of CDialog and data exchange: a subclassed owner-drawn list box of a dialog draws its own
// items through reflection; DoModal disables the owner, runs OnInitDialog and ends with the OK or
// Cancel result; DDX_Radio reads -1 for an unchecked group and unchecks the whole group for -1.
#include "AfxTestSupport.h"
#include "DialogTemplateBuilder.h"

#include <string>
#include <vector>

namespace {

// The three radio ids are consecutive, 110 to 112, because CheckRadioButton takes the group as a
// range from first to last id.
enum : WORD {
    IDC_LIST = 100,
    IDC_NAME = 101,
    IDC_COUNT = 102,
    IDC_RADIO1 = 110,
    IDC_RADIO2,
    IDC_RADIO3,
    IDC_CHECK = 120,
    IDC_RADIO_OTHER = 121
};

// Records the index and text of each item it is asked to draw and paints nothing, so a test can
// compare the drawing requests with the list's contents.
class COwnerDrawList : public CListBox {
public:
    std::vector<UINT> m_drawn;
    std::vector<std::string> m_drawnText;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override
    {
        m_drawn.push_back(lpDIS->itemID);
        CString text;
        // An itemID of -1 means that there is no item, as with the focus of an empty list. The
        // text then stays empty, but is still stored so both vectors keep the same length.
        if (lpDIS->itemID != UINT(-1))
            GetText(static_cast<int>(lpDIS->itemID), text);
        m_drawnText.emplace_back(text);
    }
};

class CListDialog : public CDialog {
public:
    COwnerDrawList m_list;
    // The order matters: SubclassDlgItem ties m_list to the control that the template created, and
    // AddString needs that window. Returning TRUE leaves the initial focus to the dialog manager.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EXPECT_TRUE(m_list.SubclassDlgItem(IDC_LIST, this));
        for (const char* item : { "alpha", "beta", "gamma" })
            m_list.AddString(item);
        return TRUE;
    }
};

class CDialogTest : public AfxWindowTest {
protected:
    void SetUp() override { AfxWindowTest::SetUp(); }
};

TEST_F(CDialogTest, SubclassedListBoxDrawsItsOwnItems)
{
    DialogTemplateBuilder tmpl(WS_POPUP | WS_CAPTION | WS_VISIBLE, 160, 100, "List");
    // LBS_HASSTRINGS makes the owner-drawn list box keep the strings themselves. Without it only
    // item data would be stored and GetText in DrawItem would not return the texts.
    tmpl.Item(0x83, IDC_LIST, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER, 5, 5, 120, 80);
    CListDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);

    dlg.m_list.Invalidate();
    // UpdateWindow paints at once instead of waiting for a message loop, which this test does not
    // run, so the recorded items can be read straight after it.
    dlg.m_list.UpdateWindow();
    ASSERT_FALSE(dlg.m_list.m_drawn.empty()) << "the parent's WM_DRAWITEM reached the list box object";
    std::vector<std::string> expected { "alpha", "beta", "gamma" };
    // The list may be drawn more than once, so only the first three entries are compared. The
    // std::min keeps the range inside the vector when fewer were recorded.
    std::vector<std::string> drawn(dlg.m_list.m_drawnText.begin(),
        dlg.m_list.m_drawnText.begin() + std::min<size_t>(3, dlg.m_list.m_drawnText.size()));
    EXPECT_EQ(drawn, expected);
    dlg.DestroyWindow();
    // Destroying the dialog destroys its child windows too, and the subclassed object has to let
    // go of its handle.
    EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
}

TEST_F(CDialogTest, DoModalWithoutTemplateFails)
{
    CDialog dlg(static_cast<UINT>(0x7FF0));
    EXPECT_EQ(dlg.DoModal(), -1);
}

// The radio group IDC_RADIO1..3 ends at the check box (WS_GROUP); IDC_RADIO_OTHER is another group.
class CRadioDialog : public CDialog {
public:
    int m_nChoice = -1;
    BOOL m_bSave = FALSE;
    // One call serves both directions, chosen by pDX: UpdateData(TRUE) reads the buttons into
    // m_nChoice, UpdateData(FALSE) sets them from it. The value is the zero-based place in the
    // group, so 1 stands for IDC_RADIO2.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Radio(pDX, IDC_RADIO1, m_nChoice); }
};

TEST_F(CDialogTest, DdxRadioReadsMinusOneForNoCheckAndClearsTheGroupForMinusOne)
{
    DialogTemplateBuilder tmpl(WS_POPUP | WS_CAPTION, 160, 100, "Radio");
    tmpl.Item(0x80, IDC_RADIO1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 80, 10, "One");
    tmpl.Item(0x80, IDC_RADIO2, BS_AUTORADIOBUTTON, 5, 17, 80, 10, "Two");
    tmpl.Item(0x80, IDC_RADIO3, BS_AUTORADIOBUTTON, 5, 29, 80, 10, "Three");
    tmpl.Item(0x80, IDC_CHECK, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 41, 80, 10, "Check");
    tmpl.Item(0x80, IDC_RADIO_OTHER, BS_AUTORADIOBUTTON | WS_GROUP, 5, 53, 80, 10, "Other");
    CRadioDialog dlg;
    dlg.m_nChoice = 1; // OnInitDialog's UpdateData(FALSE) checks the second button
    ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_RADIO2), UINT(BST_CHECKED));

    auto checked = [&] {
        std::vector<UINT> states;
        for (int nID : { IDC_RADIO1, IDC_RADIO2, IDC_RADIO3, IDC_RADIO_OTHER })
            states.push_back(dlg.IsDlgButtonChecked(nID));
        return states;
    };
    struct Case {
        const char* name;
        std::vector<UINT> set; // the buttons' states before reading
        int expectedRead;
    };
    const Case reads[] = {
        { "none checked", { 0, 0, 0, 0 }, -1 },
        { "third checked", { 0, 0, 1, 0 }, 2 },
        { "a button of the next group does not count", { 0, 0, 0, 1 }, -1 },
        { "first checked", { 1, 0, 0, 1 }, 0 },
    };
    for (const Case& c : reads) {
        int i = 0;
        // CheckDlgButton sets one button and does not clear its neighbours as a click would. Each
        // case therefore writes all four states, leaving nothing over from the case before.
        for (int nID : { IDC_RADIO1, IDC_RADIO2, IDC_RADIO3, IDC_RADIO_OTHER })
            dlg.CheckDlgButton(nID, c.set[i++]);
        // No read of a three-button group yields 99, so an exchange that left the member untouched
        // would fail the comparison.
        dlg.m_nChoice = 99;
        ASSERT_TRUE(dlg.UpdateData(TRUE)) << c.name;
        EXPECT_EQ(dlg.m_nChoice, c.expectedRead) << c.name;
    }

    // The last case left the first button checked. Writing 2 has to clear it and check the third,
    // while the button of the other group stays on: 1,0,0,1 becomes 0,0,1,1.
    dlg.CheckDlgButton(IDC_RADIO_OTHER, BST_CHECKED);
    dlg.m_nChoice = 2;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(checked(), (std::vector<UINT> { 0, 0, 1, 1 })) << "only the group changed";
    dlg.m_nChoice = -1;
    dlg.UpdateData(FALSE);
    EXPECT_EQ(checked(), (std::vector<UINT> { 0, 0, 0, 1 })) << "-1 checks none of the group";
    dlg.DestroyWindow();
}

// A modal run: OnInitDialog posts the commands that end it, OK saves the radio choice.
class CModalRadioDialog : public CRadioDialog {
public:
    // Posted in this order from OnInitDialog. The list and m_hWndOwner must be set before DoModal,
    // and at least one command has to end the dialog or DoModal would not return.
    std::vector<WORD> m_commands;
    HWND m_hWndOwner = nullptr;
    BOOL m_bOwnerWasDisabled = FALSE;
    BOOL OnInitDialog() override
    {
        CRadioDialog::OnInitDialog();
        // The owner is enabled again by the time DoModal returns, so its disabled state has to be
        // noted while the dialog is up. Without an owner handle the result is FALSE.
        m_bOwnerWasDisabled = m_hWndOwner && !::IsWindowEnabled(m_hWndOwner);
        // Must follow the base OnInitDialog, which sets the buttons from m_nChoice and would undo
        // this choice. Checking the third button while the member is 0 tells the results apart: OK
        // reads 2, Cancel leaves 0.
        CheckRadioButton(IDC_RADIO1, IDC_RADIO3, IDC_RADIO3);
        for (WORD nID : m_commands)
            PostMessage(WM_COMMAND, nID);
        return TRUE;
    }
};

TEST_F(CDialogTest, DoModalRunsUntilOkOrCancel)
{
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    DialogTemplateBuilder tmpl(WS_POPUP | WS_CAPTION, 160, 100, "Radio");
    tmpl.Item(0x80, IDC_RADIO1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 5, 80, 10, "One");
    tmpl.Item(0x80, IDC_RADIO2, BS_AUTORADIOBUTTON, 5, 17, 80, 10, "Two");
    tmpl.Item(0x80, IDC_RADIO3, BS_AUTORADIOBUTTON, 5, 29, 80, 10, "Three");
    // WS_GROUP on the OK button ends the radio group before it.
    tmpl.Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 45, 50, 14, "OK");
    struct Case {
        const char* name;
        WORD command;
        int expectedResult;
        int expectedChoice;
    };
    const Case cases[] = {
        { "OK saves the choice", IDOK, IDOK, 2 },
        { "Cancel keeps the member", IDCANCEL, IDCANCEL, 0 },
    };
    for (const Case& c : cases) {
        CModalRadioDialog dlg;
        dlg.m_nChoice = 0;
        dlg.m_hWndOwner = owner.m_hWnd;
        dlg.m_commands = { c.command };
        ASSERT_TRUE(dlg.InitModalIndirect(tmpl.Get(), &owner));
        EXPECT_EQ(dlg.DoModal(), c.expectedResult) << c.name;
        EXPECT_EQ(dlg.m_nChoice, c.expectedChoice) << c.name;
        EXPECT_TRUE(dlg.m_bOwnerWasDisabled) << c.name;
        EXPECT_TRUE(owner.IsWindowEnabled()) << c.name;
        EXPECT_EQ(dlg.m_hWnd, nullptr) << c.name << ": the dialog window is gone";
    }
    owner.DestroyWindow();
}

// The dialog helpers, and the application's dialog colours answering WM_CTLCOLOR for the dialog
// and its static texts but not for edits.
TEST_F(CDialogTest, DialogHelpersAndColours)
{
    DialogTemplateBuilder tmpl(WS_POPUP | WS_CAPTION | WS_VISIBLE, 160, 100, "Helpers");
    tmpl.Item(0x82, 130, SS_LEFT, 5, 5, 60, 10, "Label");
    tmpl.Item(0x81, 131, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 20, 100, 12);
    tmpl.Item(0x81, 132, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 35, 100, 12);
    tmpl.Item(0x80, IDOK, BS_PUSHBUTTON | WS_TABSTOP, 5, 55, 50, 14, "OK");
    // Created before the dialog, since the colours set on the application are the ones the dialog
    // answers with.
    CWinApp app("Colours");
    app.SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 128));
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));

    // 131 comes earlier in the tab order, so focus on the second edit shows that the call moved
    // it.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(132));
    EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), 132);
    dlg.SetDefID(IDOK);
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
    EXPECT_EQ(HIWORD(dlg.GetDefID()), DC_HASDEFID);
    // Four by eight dialog units are one average character cell. Its size in pixels depends on the
    // font, so only positive sizes are checked.
    CRect rc(0, 0, 4, 8);
    dlg.MapDialogRect(rc);
    EXPECT_GT(rc.Width(), 0);
    EXPECT_GT(rc.Height(), 0);

    CClientDC dc(&dlg);
    // Asks the dialog as a control does before painting: the DC goes in wParam, the control's
    // window in lParam, and the result is the background brush.
    auto colour = [&](UINT message, int nID) {
        return reinterpret_cast<HBRUSH>(dlg.SendMessage(
            message, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(::GetDlgItem(dlg, nID))));
    };
    dc.SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(colour(WM_CTLCOLORSTATIC, 130), app.m_hbrDlgBk);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 128));
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    // The static text's message has just changed the DC to the dialog's text colour. Putting the
    // marker colour back shows whether the edit's message touches it.
    dc.SetTextColor(RGB(1, 2, 3));
    EXPECT_NE(colour(WM_CTLCOLOREDIT, 131), app.m_hbrDlgBk) << "edits keep their own colours";
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    dlg.DestroyWindow();
}

} // namespace
