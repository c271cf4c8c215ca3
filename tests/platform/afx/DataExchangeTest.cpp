// Tests of number exchange and validation in a modal dialog: OK reads the fields back, text that is
// not a number or a value out of range shows a message box and keeps the dialog open with the focus
// on the field, and Cancel leaves the members alone.
#include "AfxTestSupport.h"
#include "DialogTemplateBuilder.h"

#include <string>
#include <vector>

namespace {

// Drives two dialogs through the exchange functions without a user. DoModal blocks, so CFormDialog
// feeds itself: it posts its first command from OnInitDialog and the next whenever OnOK leaves it
// open, while the fixture's modal hook answers the message boxes and records their captions.
// CSelectionDialog is modeless, so its test sets the controls and calls UpdateData or a single
// exchange function directly. The ids here tie the templates to the DoDataExchange methods.
enum : WORD { IDC_NAME = 101, IDC_COUNT = 102, IDC_LIST = 103, IDC_COMBO = 104, IDC_CHECK = 105 };

// The texts of the message boxes shown, each answered with OK through the layer's modal hook.
std::vector<std::string> g_boxes;

class DataExchangeTest : public AfxWindowTest {
protected:
    void SetUp() override
    {
        AfxWindowTest::SetUp();
        // The list is global because the hook fills it, so entries from an earlier test must be
        // dropped.
        g_boxes.clear();
        // The caption is read before the button is pressed, since the press may close the box. A
        // window is recorded only when the press succeeds, so the list counts answered boxes.
        m_previousHook = tlv::win::SetModalHook([](HWND hWnd) {
            char text[256] = {};
            ::GetWindowText(hWnd, text, sizeof text);
            if (tlv::win::PressMessageBoxButton(hWnd, IDOK))
                g_boxes.emplace_back(text);
        });
    }
    void TearDown() override
    {
        // Puts back the hook that was there before, so that later tests do not have their boxes
        // answered here.
        tlv::win::SetModalHook(m_previousHook);
        AfxWindowTest::TearDown();
    }
    tlv::win::ModalHook m_previousHook;
};

// A modal dialog with a text and a number: OnInitDialog fills them, OK reads them back.
class CFormDialog : public CDialog {
public:
    // The starting values matter: the cancel case expects 7 to survive, and "initial" fits the
    // limit of 10 characters.
    CString m_strName = "initial";
    int m_nCount = 7;
    std::vector<std::string> m_script; // texts to type into IDC_COUNT before each posted OK
    std::vector<WORD> m_commands; // posted one at a time: the first once the dialog is up, the
                                  // next when OK left it open
    BOOL m_bOwnerWasDisabled = FALSE;
    // Set before DoModal; while it is null, m_bOwnerWasDisabled stays FALSE.
    HWND m_hWndOwner = nullptr;

    // Each DDV call must directly follow the DDX call for its field, because a failed check puts
    // the focus on the field exchanged last. A failure also leaves this method at once, but by
    // then DDX_Text has stored the number: 1000 stays in m_nCount although the range check rejects
    // it.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDV_MaxChars(pDX, m_strName, 10);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 0, 100);
    }
    BOOL OnInitDialog() override
    {
        // The base class comes first, as it fills the fields from the members.
        CDialog::OnInitDialog();
        // This has to be noted while the dialog is up, because DoModal enables the owner again
        // before it returns.
        m_bOwnerWasDisabled = m_hWndOwner && !::IsWindowEnabled(m_hWndOwner);
        PostNextCommand();
        return TRUE;
    }
    void OnOK() override
    {
        // The scripted text must be in the field before the base class reads it. An empty script
        // leaves the field as it is.
        if (!m_script.empty()) {
            SetDlgItemText(IDC_COUNT, m_script.front().c_str());
            m_script.erase(m_script.begin());
        }
        CDialog::OnOK();
        if (m_bContinueModal) { // validation failed: the dialog stays
            // Read straight after the failure, before another message can move the focus.
            m_nFocusAfterFailure = ::GetDlgCtrlID(::GetFocus());
            PostNextCommand();
        }
    }
    // Posts rather than sends, so the command is handled by the modal loop after the current
    // handler has returned. The last command of a case must close the dialog; with the queue empty
    // and the dialog still open, DoModal would never return.
    void PostNextCommand()
    {
        if (m_commands.empty())
            return;
        PostMessage(WM_COMMAND, m_commands.front());
        m_commands.erase(m_commands.begin());
    }
    // Stays 0 if no OK failed.
    int m_nFocusAfterFailure = 0;
};

DialogTemplateBuilder FormTemplate()
{
    DialogTemplateBuilder tmpl(WS_POPUP | WS_CAPTION, 160, 80, "Form");
    tmpl.Item(0x81, IDC_NAME, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 5, 100, 12);
    tmpl.Item(0x81, IDC_COUNT, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 5, 20, 100, 12);
    tmpl.Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 40, 50, 14, "OK");
    tmpl.Item(0x80, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 50, 14, "Cancel");
    return tmpl;
}

TEST_F(DataExchangeTest, DoModalExchangesDataAndKeepsTheDialogOpenWhileInvalid)
{
    // Message boxes take their caption from the application's name, which is checked below.
    CWinApp app("BoxTest");
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // Must outlive the loop, as every dialog is created from this one template.
    DialogTemplateBuilder tmpl = FormTemplate();

    struct Case {
        const char* name;
        std::vector<WORD> commands;
        std::vector<std::string> script;
        int expectedResult;
        int expectedCount;
        size_t expectedBoxes;
    };
    // In the second case "4x2" fails and shows one box, then the second OK types "9" and closes.
    // In the third, 1000 is a number but lies outside 0 to 100, and Cancel does not restore the 7.
    const Case cases[] = {
        { "OK with a valid number", { IDOK }, { "42" }, IDOK, 42, 0 },
        { "not a number, then valid", { IDOK, IDOK }, { "4x2", "9" }, IDOK, 9, 1 },
        { "out of range, then cancel: the member took the value", { IDOK, IDCANCEL }, { "1000" }, IDCANCEL,
            1000, 1 },
        { "cancel keeps the member", { IDCANCEL }, {}, IDCANCEL, 7, 0 },
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        // A new dialog for each case, so that the members start from their initial values.
        CFormDialog dlg;
        dlg.m_hWndOwner = owner.m_hWnd;
        dlg.m_commands = c.commands;
        dlg.m_script = c.script;
        ASSERT_TRUE(dlg.InitModalIndirect(tmpl.Get(), &owner));
        EXPECT_EQ(dlg.DoModal(), c.expectedResult) << c.name;
        EXPECT_EQ(dlg.m_nCount, c.expectedCount) << c.name;
        EXPECT_EQ(dlg.m_strName, "initial") << c.name << ": the text came back unchanged";
        EXPECT_EQ(g_boxes.size(), c.expectedBoxes) << c.name;
        for (const std::string& caption : g_boxes)
            EXPECT_EQ(caption, "BoxTest") << c.name << ": the box has the application's name";
        // A later OK that succeeds does not reset the noted focus, so the second case still
        // reports IDC_COUNT.
        EXPECT_EQ(dlg.m_nFocusAfterFailure, c.expectedBoxes ? IDC_COUNT : 0) << c.name;
        EXPECT_TRUE(dlg.m_bOwnerWasDisabled) << c.name;
        EXPECT_TRUE(owner.IsWindowEnabled()) << c.name;
        EXPECT_EQ(dlg.m_hWnd, nullptr) << c.name << ": the dialog window is gone";
    }
    owner.DestroyWindow();
}

// Selections and check states both ways, and DDX_Control attaching a control object once.
class CSelectionDialog : public CDialog {
public:
    // An index of -1 means no selection, for the list and the combo box alike.
    int m_nList = -1;
    int m_nCombo = -1;
    int m_nCheck = 0;
    // Not part of DoDataExchange; the test exchanges it on its own with DDX_LBString.
    CString m_strList;
    CListBox m_list;
    CComboBox m_combo;
    // Items are added by control id because m_list and m_combo have no window until the first
    // exchange, which the base class call at the end runs.
    BOOL OnInitDialog() override
    {
        // The controls get their items before the first exchange fills the selections.
        for (const char* item : { "red", "green", "blue" }) {
            ::SendDlgItemMessage(m_hWnd, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            ::SendDlgItemMessage(m_hWnd, IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Attaches on the first exchange only; on later ones the object already has its window and
        // is left alone.
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Control(pDX, IDC_COMBO, m_combo);
        DDX_LBIndex(pDX, IDC_LIST, m_nList);
        DDX_CBIndex(pDX, IDC_COMBO, m_nCombo);
        DDX_Check(pDX, IDC_CHECK, m_nCheck);
    }
};

TEST_F(DataExchangeTest, SelectionsAndChecksBothWays)
{
    DialogTemplateBuilder tmpl(WS_POPUP | WS_CAPTION, 200, 120, "Selections");
    // Neither control has a sort style, so the items keep the order in which they were added: red
    // 0, green 1, blue 2.
    tmpl.Item(0x83, IDC_LIST, LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 5, 5, 80, 60);
    tmpl.Item(0x85, IDC_COMBO, CBS_DROPDOWNLIST | WS_VSCROLL, 90, 5, 80, 60);
    // A three-state box is needed for the value 2, the indeterminate state.
    tmpl.Item(0x80, IDC_CHECK, BS_AUTO3STATE | WS_TABSTOP, 5, 70, 80, 10, "Check");
    CSelectionDialog dlg;
    dlg.m_nList = 2;
    dlg.m_nCombo = 1;
    dlg.m_nCheck = 2;
    ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
    // FromHandlePermanent finds attached objects only and makes no temporary one, so a match
    // proves the attachment.
    ASSERT_EQ(CWnd::FromHandlePermanent(dlg.m_list.m_hWnd), &dlg.m_list) << "DDX_Control attached the object";
    EXPECT_EQ(dlg.m_list.GetCurSel(), 2);
    EXPECT_EQ(dlg.m_combo.GetCurSel(), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_CHECK), UINT(BST_INDETERMINATE));

    CString text;
    dlg.m_combo.GetLBText(1, text);
    EXPECT_EQ(text, "green");
    dlg.m_list.GetText(0, text);
    EXPECT_EQ(text, "red");
    // A start of -1 searches from the first item. FindStringExact needs the whole text, while
    // FindString below accepts the beginning "gr".
    EXPECT_EQ(dlg.m_list.FindStringExact(-1, "BLUE"), 2) << "case does not matter";
    EXPECT_EQ(dlg.m_combo.FindString(-1, "gr"), 1);

    struct Case {
        const char* name;
        int list;
        int combo;
        UINT check;
    };
    const Case cases[] = {
        { "first items, checked", 0, 0, BST_CHECKED },
        { "no selection, unchecked", -1, -1, BST_UNCHECKED },
    };
    for (const Case& c : cases) {
        dlg.m_list.SetCurSel(c.list);
        dlg.m_combo.SetCurSel(c.combo);
        dlg.CheckDlgButton(IDC_CHECK, c.check);
        // TRUE copies from the controls to the members, so each member must now hold what was just
        // set in its control.
        ASSERT_TRUE(dlg.UpdateData(TRUE)) << c.name;
        EXPECT_EQ(dlg.m_nList, c.list) << c.name;
        EXPECT_EQ(dlg.m_nCombo, c.combo) << c.name;
        EXPECT_EQ(dlg.m_nCheck, static_cast<int>(c.check)) << c.name;
    }
    dlg.m_list.SetCurSel(1);
    // A separate exchange object allows one DDX call without running the whole DoDataExchange.
    // TRUE reads from the control; FALSE, used below, writes to it.
    CDataExchange dx(&dlg, TRUE);
    DDX_LBString(&dx, IDC_LIST, dlg.m_strList);
    EXPECT_EQ(dlg.m_strList, "green");
    CDataExchange fill(&dlg, FALSE);
    dlg.m_strList = "bl";
    DDX_LBString(&fill, IDC_LIST, dlg.m_strList);
    EXPECT_EQ(dlg.m_list.GetCurSel(), 2) << "the first item starting with the text";
    dlg.m_strList = "purple";
    DDX_LBString(&fill, IDC_LIST, dlg.m_strList);
    EXPECT_EQ(dlg.m_list.GetCurSel(), -1) << "no such item: nothing selected";
    dlg.DestroyWindow();
}

} // namespace
