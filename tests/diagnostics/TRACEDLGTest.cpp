// Tests of the debug menu's Trace Options dialog and Heap Checking switch, run from the main
// frame's own menu: the tags listed by name in order, each box mapped to its tag, OK saving and
// Cancel keeping, and the heap switch's profile entry and check mark.
#include "diagnostics/TRACEDLG.h"
#include "app/HeronFixture.h"
#include "app/MAINFRM.h"
#include "diagnostics/TRACE.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Order in which the dialog lists its rows, which differs from tag order: "Main Application" is
// row 11 here but tag 3 in s_atiTags. The array is sized by cTraceTags, so a tag added without a
// name here leaves a null entry at the end.
const char* const aszNamesSorted[cTraceTags] = { "Address Book Document", "Address Book Hierarchy View",
    "Address Book View", "Compound Document", "Compound View", "Embedded Doc/View Templates",
    "Embedded File Objects", "Embedded Objects", "Embedded OLE Objects", "Folder Hierarchy View",
    "Hierarchy Table View", "Main Application", "Message Document", "Message Printing", "Message View",
    "OLE Object Site", "Table Viewer", "Text Buffer", "ToolBar/ToolBox", "Utility Functions" };

// The tag switches, fHeapChecking and afxMemDF are globals that outlive a test, so they are reset
// both before and after it. Otherwise a tag left on by one test would show up in the next one's
// TagsOn().
class DebugMenuTest : public HeronTest {
protected:
    void SetUp() override
    {
        HeronTest::SetUp();
        ResetSwitches();
        // The frame is allocated with new and has no matching delete here, because MFC frame
        // windows delete themselves when their window is destroyed. If LoadFrame fails, the
        // assertion ends SetUp and the test body is skipped, though TearDown still runs.
        m_pFrame = new CMainFrame;
        ASSERT_TRUE(m_pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        theApp.m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        ResetSwitches();
        HeronTest::TearDown();
    }
    static void ResetSwitches()
    {
        for (STagInfo& ti : s_atiTags)
            ti.m_fOn = FALSE;
        // Both halves of the heap switch go back together: the flag and the MFC bits. allocMemDF
        // alone means checkAlwaysMemDF is off.
        fHeapChecking = 0;
        afxMemDF = allocMemDF;
    }
    // Gives the indices into s_atiTags that are switched on, so comparing with a whole set also
    // catches a tag that came on by mistake.
    static std::set<int> TagsOn()
    {
        std::set<int> on;
        for (int i = 0; i < cTraceTags; ++i)
            if (s_atiTags[i].m_fOn)
                on.insert(i);
        return on;
    }
    // Maps a displayed name back to its tag index by exact match, or -1 if the table has no such
    // name. Callers must test for -1 before using the result as an index.
    static int TagNamed(const std::string& name)
    {
        for (int i = 0; i < cTraceTags; ++i)
            if (name == s_atiTags[i].m_szName)
                return i;
        return -1;
    }
    static std::string TextOf(const CCheckList& list, int nIndex)
    {
        CString str;
        list.GetText(nIndex, str);
        return static_cast<LPCSTR>(str);
    }

    // The debug menu: the frame's last popup.
    CMenu* DebugMenu() const
    {
        CMenu* pMenu = m_pFrame->GetMenu();
        // The popup is found by position, so a menu added after it would be picked up instead. The
        // result is null if the frame has no menu or its last item opens no popup.
        return pMenu ? pMenu->GetSubMenu(int(pMenu->GetMenuItemCount()) - 1) : nullptr;
    }
    BOOL HeapCheckingShownChecked() const
    {
        CMenu* pDebug = DebugMenu();
        // MFC refreshes check marks and graying through the update handlers when a popup is about
        // to open. Sending that message by hand stands in for opening the menu; without it
        // GetMenuState would report a stale mark.
        m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pDebug->m_hMenu), 0);
        return (pDebug->GetMenuState(ID_DEBUG_HEAPCHECKING, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    // SendMessage returns after the handler has finished, so the effects can be tested on the next
    // statement. For a command that opens a modal dialog, that means after the dialog has closed.
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0); }

    // Chooses Trace Options... in the menu; once the dialog is up, act on it, then press idButton.
    // Gives back the names listed and their check states as the dialog opened.
    std::vector<std::pair<std::string, int>> RunTraceOptions(
        const std::function<void(CTraceDialog&)>& act, int idButton)
    {
        std::vector<std::pair<std::string, int>> shown;
        int cDialogs = 0;
        // The hook must be installed before the command is sent, since Command() does not return
        // while the dialog is up. What happens inside the dialog therefore has to happen in here.
        tlv::win::SetModalHook([&](HWND hwnd) {
            ++cDialogs;
            // FromHandlePermanent finds the existing C++ object and does not make a temporary
            // wrapper, so the cast gives null for a window of another class.
            auto* pDlg = dynamic_cast<CTraceDialog*>(CWnd::FromHandlePermanent(hwnd));
            // An unexpected window is cancelled as well as reported, so that its modal loop can
            // end and the test fails instead of hanging.
            if (!pDlg) {
                ADD_FAILURE() << "another modal window came up";
                ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return;
            }
            CString strTitle;
            pDlg->GetWindowText(strTitle);
            EXPECT_STREQ(strTitle, "Trace Options");
            // The rows are copied before act runs, so the result holds the opening state even if
            // act changes the boxes.
            for (int i = 0; i < pDlg->m_chklst.GetCount(); ++i)
                shown.emplace_back(TextOf(pDlg->m_chklst, i), pDlg->m_chklst.GetCheck(i));
            EXPECT_EQ(pDlg->m_chklst.GetCurSel(), 0);
            act(*pDlg);
            pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(idButton, BN_CLICKED),
                reinterpret_cast<LPARAM>(pDlg->GetDlgItem(idButton)->m_hWnd));
        });
        Command(ID_DEBUG_TRACEOPTIONS);
        // The hook captures locals of this function by reference, so it must be removed before
        // they go out of scope.
        tlv::win::SetModalHook({});
        // Catches a command that opened nothing, in which case the checks in the hook would have
        // been skipped silently.
        EXPECT_EQ(cDialogs, 1);
        return shown;
    }
    static void Press(CTraceDialog& dlg, int nID)
    {
        dlg.SendMessage(
            WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(dlg.GetDlgItem(nID)->m_hWnd));
    }

    CMainFrame* m_pFrame = nullptr;
};

TEST_F(DebugMenuTest, TheMenuOffersTheThreeCommands)
{
    CMenu* pDebug = DebugMenu();
    ASSERT_NE(pDebug, nullptr);
    ASSERT_EQ(pDebug->GetMenuItemCount(), 3u);
    EXPECT_EQ(pDebug->GetMenuItemID(0), UINT(ID_DEBUG_TRACEOPTIONS));
    EXPECT_EQ(pDebug->GetMenuItemID(1), UINT(ID_DEBUG_OBJECTPROPERTIES));
    EXPECT_EQ(pDebug->GetMenuItemID(2), UINT(ID_DEBUG_HEAPCHECKING));
    CString str;
    pDebug->GetMenuString(ID_DEBUG_OBJECTPROPERTIES, str, MF_BYCOMMAND);
    EXPECT_STREQ(str, "&Object Properties...\tCtrl+Alt+D");

    // The update handlers must run first, or the graying tested below would be whatever the menu
    // had before.
    m_pFrame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pDebug->m_hMenu), 0);
    EXPECT_FALSE(pDebug->GetMenuState(ID_DEBUG_TRACEOPTIONS, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(pDebug->GetMenuState(ID_DEBUG_HEAPCHECKING, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(DebugMenuTest, TraceOpts0001ShowsOnlyMainApplicationCheckedAndOkRewritesItInFull)
{
    // The entry must be written before DbgInitialize reads it. The '1' is at position 3, which is
    // tagHeron.
    theApp.WriteProfileString("Debug", "TraceOpts", "0001");
    DbgInitialize();
    auto shown = RunTraceOptions([](CTraceDialog&) {}, IDOK);

    ASSERT_EQ(shown.size(), size_t(cTraceTags));
    for (int i = 0; i < cTraceTags; ++i) {
        EXPECT_EQ(shown[i].first, aszNamesSorted[i]) << "the names in alphabetical order";
        EXPECT_EQ(shown[i].second != 0, shown[i].first == "Main Application") << shown[i].first;
    }
    // OK writes one character per tag, so the four-character entry grows to twenty, with the tags
    // it did not mention as '0'.
    EXPECT_STREQ(theApp.GetProfileString("Debug", "TraceOpts"), "00010000000000000000");
    EXPECT_EQ(TagsOn(), (std::set<int> { tagHeron }));
}

TEST_F(DebugMenuTest, EachBoxSwitchesItsOwnTag)
{
    for (const char* pszName : aszNamesSorted) {
        SCOPED_TRACE(pszName);
        const int nTag = TagNamed(pszName);
        ASSERT_GE(nTag, 0);
        // Click the item's box, scrolled into view.
        RunTraceOptions(
            [&](CTraceDialog& dlg) {
                const int nIndex = dlg.m_chklst.FindStringExact(-1, pszName);
                // A list box cannot scroll past its last page, so the item may not end up at the
                // top. The click position is therefore worked out from the actual top index: with
                // top index 12, row 19 is at 7 * cyItem + 3.
                dlg.m_chklst.SetTopIndex(nIndex);
                const int y = (nIndex - dlg.m_chklst.GetTopIndex()) * CCheckList::cyItem + 3;
                dlg.m_chklst.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, y));
                dlg.m_chklst.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, y));
            },
            IDOK);
        EXPECT_EQ(TagsOn(), (std::set<int> { nTag }));
        // The string is indexed by tag, not by row: "Main Application" sits in row 11 but must set
        // the character at position 3.
        std::string strExpected(cTraceTags, '0');
        strExpected[nTag] = '1';
        EXPECT_STREQ(theApp.GetProfileString("Debug", "TraceOpts"), strExpected.c_str());
        // The next round starts with every tag off again.
        s_atiTags[nTag].m_fOn = FALSE;
    }

    // A tag switched on shows checked in the next run, on the right row.
    s_atiTags[tagMsgPrint].m_fOn = TRUE;
    // These are switched on directly in the table, bypassing the profile, so the dialog must take
    // its opening state from there. tagMsgPrint is the last tag but shows in row 13, so mixing up
    // tag and row would check the wrong name.
    s_atiTags[tagABookDoc].m_fOn = TRUE;
    auto shown = RunTraceOptions([](CTraceDialog&) {}, IDCANCEL);
    std::set<std::string> checked;
    for (const auto& [name, state] : shown)
        if (state)
            checked.insert(name);
    EXPECT_EQ(checked, (std::set<std::string> { "Message Printing", "Address Book Document" }));
}

TEST_F(DebugMenuTest, SetAllAndClearAllTakeEffectOnlyOnOk)
{
    theApp.WriteProfileString("Debug", "TraceOpts", "01");
    DbgInitialize();

    RunTraceOptions([](CTraceDialog& dlg) { Press(dlg, IDC_SETALL); }, IDCANCEL);
    EXPECT_EQ(TagsOn(), (std::set<int> { 1 })) << "Set All then Cancel changes nothing";
    // The entry is still two characters long, which shows that Cancel did not write it back at
    // all, since OK would have padded it to twenty.
    EXPECT_STREQ(theApp.GetProfileString("Debug", "TraceOpts"), "01");

    RunTraceOptions(
        [](CTraceDialog& dlg) {
            Press(dlg, IDC_SETALL);
            for (int i = 0; i < dlg.m_chklst.GetCount(); ++i)
                EXPECT_NE(dlg.m_chklst.GetCheck(i), 0);
        },
        IDOK);
    EXPECT_EQ(TagsOn().size(), size_t(cTraceTags));
    EXPECT_STREQ(theApp.GetProfileString("Debug", "TraceOpts"), std::string(cTraceTags, '1').c_str());

    // The tags are all on from the OK before, so Clear All has something to clear.
    RunTraceOptions([](CTraceDialog& dlg) { Press(dlg, IDC_CLEARALL); }, IDOK);
    EXPECT_TRUE(TagsOn().empty());
    EXPECT_STREQ(theApp.GetProfileString("Debug", "TraceOpts"), std::string(cTraceTags, '0').c_str());
}

TEST_F(DebugMenuTest, HeapCheckingToggledTwiceWritesOneThenZeroAndEndsUnchecked)
{
    DbgInitialize();
    EXPECT_FALSE(HeapCheckingShownChecked());

    ClearTrace();
    Command(ID_DEBUG_HEAPCHECKING);
    // The default of -1 tells a missing entry from a stored 0, which matters for the second
    // toggle.
    EXPECT_EQ(theApp.GetProfileInt("Debug", "HeapChecking", -1), 1u);
    EXPECT_TRUE(afxMemDF & checkAlwaysMemDF);
    EXPECT_TRUE(HeapCheckingShownChecked());
    EXPECT_NE(m_strDebug.find("use the sanitizer build"), std::string::npos)
        << "the debug output says where the heap is really checked";

    Command(ID_DEBUG_HEAPCHECKING);
    EXPECT_EQ(theApp.GetProfileInt("Debug", "HeapChecking", -1), 0u);
    EXPECT_FALSE(afxMemDF & checkAlwaysMemDF);
    EXPECT_FALSE(HeapCheckingShownChecked());
    EXPECT_TRUE(afxMemDF & allocMemDF) << "the other flags are left alone";

    // The switch survives a restart.
    Command(ID_DEBUG_HEAPCHECKING);
    // Imitates a restart: the globals return to their starting values while the profile keeps the
    // 1 just written, so DbgInitialize has to restore the switch from there.
    fHeapChecking = 0;
    afxMemDF = allocMemDF;
    DbgInitialize();
    EXPECT_EQ(fHeapChecking, 1);
    EXPECT_TRUE(HeapCheckingShownChecked());
}

} // namespace
