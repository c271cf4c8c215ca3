// The persisted settings: the five fonts built from "Settings"/"Font", a font choice that reaches
// every window, and the main frame's remembered placement in "Settings"/"WindowPos".
#include "HeronFixture.h"
#include "app/MAINFRM.h"

#include <map>

namespace {

// Drives the settings through the real profile file, which lies in the scratch folder the fixture
// makes for each test. The font tests write an entry or apply a choice, then read the resulting
// fonts back as LOGFONTs and count the messages that reach a small tree of windows. The placement
// tests first check the text entry by itself, then open, close and reopen whole main frames, so
// that what one frame saves on closing decides how the next one appears. Tests that install a
// stack CWnd as the main window must take it out again before they end.
LOGFONT LogFontOf(CFont* pFont)
{
    LOGFONT lf {};
    EXPECT_EQ(pFont->GetObject(sizeof(lf), &lf), int(sizeof(lf)));
    return lf;
}

// The LOGFONT fields the setting controls. As in any LOGFONT, a negative height is a character
// height and a positive one a cell height, so the sign matters in the comparison.
struct FontExpect {
    const char* face;
    LONG height;
    LONG weight;
    BYTE italic;
};

// Uses EXPECT checks throughout, so one call reports every field that differs.
void ExpectFont(CFont* pFont, const FontExpect& e)
{
    LOGFONT lf = LogFontOf(pFont);
    EXPECT_STREQ(lf.lfFaceName, e.face);
    EXPECT_EQ(lf.lfHeight, e.height);
    EXPECT_EQ(lf.lfWeight, e.weight);
    EXPECT_EQ(lf.lfItalic, e.italic);
}

class SettingsTest : public HeronTest { };

TEST_F(SettingsTest, FontsFromTheFontSetting)
{
    struct Case {
        const char* name;
        const char* entry; // null: no profile file at all
        FontExpect body, bold, heading;
    };
    // Kept outside the table because the dialog fonts must come out the same whatever the entry
    // says.
    const FontExpect dlg { "MS Sans Serif", 8, 400, 0 };
    const FontExpect dlgBold { "MS Sans Serif", 8, 700, 0 };
    // The bold font is the body at weight 700. The heading has weight 400 and is two units larger
    // in the direction of the body height's sign: -13 gives -15, 10 gives 12, and 0 counts as
    // positive and gives 2. Italic carries over to both. An entry that fails to parse gives the
    // same fonts as no entry, with no field kept from it.
    const Case cases[] = {
        { "no profile file", nullptr, { "MS Sans Serif", 10, 400, 0 }, { "MS Sans Serif", 10, 700, 0 },
            { "MS Sans Serif", 12, 400, 0 } },
        { "bold italic character height", "Courier New,-13,700,1", { "Courier New", -13, 700, 1 },
            { "Courier New", -13, 700, 1 }, { "Courier New", -15, 400, 1 } },
        { "a face with a comma fails the parse", "Lucida, Sans,-13,700,1", { "MS Sans Serif", 10, 400, 0 },
            { "MS Sans Serif", 10, 700, 0 }, { "MS Sans Serif", 12, 400, 0 } },
        { "too few fields", "Courier New,-13,700", { "MS Sans Serif", 10, 400, 0 },
            { "MS Sans Serif", 10, 700, 0 }, { "MS Sans Serif", 12, 400, 0 } },
        { "zero height grows upwards", "Arial,0,400,0", { "Arial", 0, 400, 0 }, { "Arial", 0, 700, 0 },
            { "Arial", 2, 400, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the profile written by the previous case; otherwise a case without an entry
        // would read the old one.
        std::filesystem::remove_all(m_strBase + "/config");
        if (c.entry) {
            ASSERT_TRUE(theApp.WriteProfileString("Settings", "Font", c.entry));
        }
        HeronTestAccess::CreateFonts(theApp);
        ExpectFont(theApp.GetFont(), c.body);
        ExpectFont(theApp.GetBoldFont(), c.bold);
        ExpectFont(theApp.GetHeadingFont(), c.heading);
        ExpectFont(theApp.GetDialogFont(), { dlg.face, dlg.height, dlg.weight, dlg.italic });
        ExpectFont(theApp.GetDialogBoldFont(), dlgBold);
        // Each pass deletes its fonts before the next CreateFonts builds a new set.
        HeronTestAccess::DeleteFonts(theApp);
    }
}

// Counts WM_FONTCHANGE per window.
std::map<HWND, int> g_fontChanges;

// Counts the message and still passes everything on, so the windows are created and destroyed
// normally. A window gets a map entry only with its first WM_FONTCHANGE, which lets the tests
// compare the whole map and so also notice a window that should have received nothing.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_FONTCHANGE)
        ++g_fontChanges[hwnd];
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(SettingsTest, AFontChoiceIsSavedAppliedAndSentToEveryDescendant)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "FontChangeCounter";
    ::RegisterClass(&wc);
    HWND hwndTop = ::CreateWindowEx(0, "FontChangeCounter", "top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
        nullptr, nullptr, nullptr, nullptr);
    HWND hwndChild = ::CreateWindowEx(
        0, "FontChangeCounter", "child", WS_CHILD, 0, 0, 50, 50, hwndTop, nullptr, nullptr, nullptr);
    HWND hwndGrandchild = ::CreateWindowEx(
        0, "FontChangeCounter", "grandchild", WS_CHILD, 0, 0, 20, 20, hwndChild, nullptr, nullptr, nullptr);
    // The application reaches the windows through m_pMainWnd, so the plain top window is wrapped
    // in a CWnd and put in the main frame's place.
    CWnd wndTop;
    wndTop.Attach(hwndTop);
    theApp.m_pMainWnd = &wndTop;
    // The map is global and outlives a test, so it is emptied before the part being measured.
    g_fontChanges.clear();

    HeronTestAccess::CreateFonts(theApp);
    LOGFONT lf {};
    ::lstrcpyn(lf.lfFaceName, "Courier New", LF_FACESIZE);
    lf.lfHeight = -13;
    lf.lfWeight = 400;
    HeronTestAccess::ApplyFontChoice(theApp, lf);

    ExpectFont(theApp.GetFont(), { "Courier New", -13, 400, 0 });
    ExpectFont(theApp.GetBoldFont(), { "Courier New", -13, 700, 0 });
    ExpectFont(theApp.GetHeadingFont(), { "Courier New", -15, 400, 0 });
    ExpectFont(theApp.GetDialogFont(), { "MS Sans Serif", 8, 400, 0 }); // the dialog fonts stay
    EXPECT_STREQ(theApp.GetProfileString("Settings", "Font"), "Courier New,-13,400,0");
    // The top window is missing from the expected map: the message goes to its descendants at both
    // levels, once each, and not to the main window itself.
    EXPECT_EQ(g_fontChanges, (std::map<HWND, int> { { hwndChild, 1 }, { hwndGrandchild, 1 } }));

    // The next start builds the same fonts from the saved setting.
    HeronTestAccess::DeleteFonts(theApp);
    HeronTestAccess::CreateFonts(theApp);
    // Still -15 and not -17: the setting stores the body height of -13, and the heading is derived
    // from it afresh.
    ExpectFont(theApp.GetHeadingFont(), { "Courier New", -15, 400, 0 });

    // wndTop lives on the stack, and the fixture's TearDown would use the pointer after it is
    // gone.
    theApp.m_pMainWnd = nullptr;
    wndTop.DestroyWindow();
}

TEST_F(SettingsTest, OptionsFontAppliesTheChosenFontOnOkAndNothingOnCancel)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "FontChangeCounter2";
    ::RegisterClass(&wc);
    HWND hwndTop = ::CreateWindowEx(0, "FontChangeCounter2", "top", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
        nullptr, nullptr, nullptr, nullptr);
    HWND hwndChild = ::CreateWindowEx(
        0, "FontChangeCounter2", "child", WS_CHILD, 0, 0, 50, 50, hwndTop, nullptr, nullptr, nullptr);
    CWnd wndTop;
    wndTop.Attach(hwndTop);
    theApp.m_pMainWnd = &wndTop;
    g_fontChanges.clear();
    ASSERT_TRUE(theApp.WriteProfileString("Settings", "Font", "Courier New,-13,700,1"));
    HeronTestAccess::CreateFonts(theApp);

    LOGFONT chosen {};
    ::lstrcpyn(chosen.lfFaceName, "DejaVu Sans", LF_FACESIZE);
    chosen.lfHeight = -20;
    chosen.lfWeight = 400;
    int nAnswer = IDCANCEL;
    // Replaces the fixture's hook, which would cancel the font dialog. nAnswer is captured by
    // reference, so the same hook cancels the first run and accepts the second.
    tlv::win::SetModalHook([&](HWND hwnd) {
        // The font is set on the cancelled run too, so that run shows that a choice made before
        // Cancel is dropped.
        tlv::win::SetToolkitDialogFont(hwnd, &chosen);
        ::SendMessage(hwnd, WM_COMMAND, nAnswer, 0);
    });

    // Cancel: the setting, the fonts and the windows are left alone.
    ASSERT_TRUE(theApp.OnCmdMsg(ID_OPTIONS_FONT, CN_COMMAND, nullptr, nullptr));
    EXPECT_STREQ(theApp.GetProfileString("Settings", "Font"), "Courier New,-13,700,1");
    ExpectFont(theApp.GetFont(), { "Courier New", -13, 700, 1 });
    EXPECT_TRUE(g_fontChanges.empty());

    nAnswer = IDOK;
    ASSERT_TRUE(theApp.OnCmdMsg(ID_OPTIONS_FONT, CN_COMMAND, nullptr, nullptr));
    // The face name is taken from the resulting font and not assumed to be the one requested; only
    // the height and weight are fixed.
    LOGFONT lf = LogFontOf(theApp.GetFont());
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(LogFontOf(theApp.GetHeadingFont()).lfHeight, -22);
    CString strExpected;
    strExpected.Format("%s,-20,400,0", lf.lfFaceName);
    EXPECT_STREQ(theApp.GetProfileString("Settings", "Font"), strExpected);
    // A count of exactly one covers both runs: the cancelled one added nothing.
    EXPECT_EQ(g_fontChanges, (std::map<HWND, int> { { hwndChild, 1 } }));

    theApp.m_pMainWnd = nullptr;
    wndTop.DestroyWindow();
}

TEST_F(SettingsTest, WindowPosEntries)
{
    struct Case {
        const char* name;
        const char* entry; // null: absent
        BOOL fRead;
    };
    // The entry holds flags, show command, minimized x and y, maximized x and y, then left, top,
    // right and bottom of the normal rectangle. All ten numbers must be there for the read to
    // succeed.
    const Case cases[] = {
        { "absent", nullptr, FALSE },
        { "empty", "", FALSE },
        { "ten numbers", "0,1,-1,-1,-1,-1,10,20,410,320", TRUE },
        { "nine numbers only", "0,1,-1,-1,-1,-1,10,20,410", FALSE },
        { "not numbers", "left,top", FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_strBase + "/config");
        if (c.entry) {
            ASSERT_TRUE(theApp.WriteProfileString("Settings", "WindowPos", c.entry));
        }
        WINDOWPLACEMENT wp {};
        EXPECT_EQ(ReadWindowPlacement(&wp), c.fRead);
    }

    // The two positions use four different values, so swapped fields would show up in the text.
    // The length is left at 0 because it is not part of the entry; reading fills it in.
    WINDOWPLACEMENT wp { 0, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED, { -1, -2 }, { -3, -4 },
        { 10, 20, 410, 320 } };
    WriteWindowPlacement(&wp);
    EXPECT_STREQ(theApp.GetProfileString("Settings", "WindowPos"), "2,3,-1,-2,-3,-4,10,20,410,320");
    WINDOWPLACEMENT back {};
    ASSERT_TRUE(ReadWindowPlacement(&back));
    EXPECT_EQ(back.length, sizeof(WINDOWPLACEMENT));
    EXPECT_EQ(back.flags, UINT(WPF_RESTORETOMAXIMIZED));
    EXPECT_EQ(back.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(back.ptMinPosition.y, -2);
    EXPECT_EQ(back.ptMaxPosition.x, -3);
    EXPECT_EQ(back.rcNormalPosition.right, 410);
    EXPECT_EQ(back.rcNormalPosition.bottom, 320);
}

// Works with whole main frames. NewFrame allocates on the heap and no test deletes the frame,
// because an MFC frame window deletes itself when its window is destroyed; pFrame must not be used
// after Close.
class PlacementTest : public HeronTest {
protected:
    static CMainFrame* NewFrame()
    {
        auto* pFrame = new CMainFrame;
        EXPECT_TRUE(pFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        return pFrame;
    }
    // Sent and not posted, so the close has been handled when this returns and the saved placement
    // can be read at once.
    static void Close(CMainFrame* pFrame) { pFrame->SendMessage(WM_CLOSE); }
};

TEST_F(PlacementTest, TheFrameHasTheToolbarAndStatusBarOfTheProgram)
{
    // A 0 stands for a separator, which the loop checks against the button style as well as the
    // id.
    const UINT aulButtons[] = { ID_FILE_NEW, 0, ID_FILE_SAVE, ID_MESSAGE_SEND, 0, ID_FILE_PRINT, 0,
        ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_MESSAGE_REPLY, ID_MESSAGE_REPLYALL,
        ID_MESSAGE_FORWARD, 0, ID_MESSAGE_ADDRESS, ID_MESSAGE_CHECKNAMES, ID_MESSAGE_OPTIONS, 0,
        ID_VIEW_MESSAGESTORE, ID_VIEW_ADDRESSBOOK, ID_FILE_NEWRECIPIENT };
    CMainFrame* pFrame = NewFrame();
    ASSERT_EQ(pFrame->GetControlBar(AFX_IDW_TOOLBAR), &pFrame->m_wndToolBox);
    ASSERT_EQ(pFrame->GetControlBar(AFX_IDW_STATUS_BAR), &pFrame->m_wndStatusBar);
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pFrame->m_wndToolBox.GetItemID(i), aulButtons[i]);
        EXPECT_EQ((pFrame->m_wndToolBox.GetButtonStyle(i) & TBBS_SEPARATOR) != 0, aulButtons[i] == 0);
    }
    const UINT aulPanes[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pFrame->m_wndStatusBar.GetItemID(i), aulPanes[i]);
    // The overwrite indicator has no pane, so looking it up gives -1.
    EXPECT_EQ(pFrame->m_wndStatusBar.CommandToIndex(ID_INDICATOR_OVR), -1);
    EXPECT_STREQ(pFrame->m_wndStatusBar.GetPaneText(1), "CAP");
    Close(pFrame);
}

TEST_F(PlacementTest, FirstRunShowsTheFrameWithTheStartCommand)
{
    CMainFrame* pFrame = NewFrame();
    // The fixture starts with an empty profile, so there is no saved placement and the start
    // command alone decides.
    pFrame->InitialShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(pFrame->IsWindowVisible());
    EXPECT_FALSE(pFrame->IsZoomed());
    EXPECT_FALSE(pFrame->IsIconic());
    Close(pFrame);
}

TEST_F(PlacementTest, ClosedMaximizedOpensMaximizedAndRestoresToTheLastNormalRectangle)
{
    CMainFrame* pFrame = NewFrame();
    pFrame->InitialShowWindow(SW_SHOWNORMAL);
    // Sets the normal rectangle before maximizing. Position 40, 30 and size 500 by 400 give the
    // corners 40, 30, 540, 430 expected after the restore in the second frame.
    pFrame->MoveWindow(40, 30, 500, 400);
    pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(pFrame->IsZoomed());
    Close(pFrame);

    WINDOWPLACEMENT wp {};
    ASSERT_TRUE(ReadWindowPlacement(&wp));
    EXPECT_EQ(wp.flags, UINT(WPF_RESTORETOMAXIMIZED));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));

    pFrame = NewFrame();
    // A normal start command gives way to the saved maximized state.
    pFrame->InitialShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(pFrame->IsZoomed());
    pFrame->ShowWindow(SW_RESTORE);
    CRect rect;
    pFrame->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(40, 30, 540, 430));
    Close(pFrame);
}

TEST_F(PlacementTest, StartingMinimizedAfterClosingMaximized)
{
    CMainFrame* pFrame = NewFrame();
    pFrame->InitialShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(pFrame->IsZoomed());
    Close(pFrame);

    pFrame = NewFrame();
    // An explicit minimized start wins over the saved maximized state, unlike a normal one.
    pFrame->InitialShowWindow(SW_SHOWMINIMIZED);
    EXPECT_TRUE(pFrame->IsIconic());
    Close(pFrame);
}

TEST_F(PlacementTest, ClosedMinimizedOpensMinimized)
{
    CMainFrame* pFrame = NewFrame();
    pFrame->InitialShowWindow(SW_SHOWNORMAL);
    pFrame->ShowWindow(SW_SHOWMINIMIZED);
    Close(pFrame);
    WINDOWPLACEMENT wp {};
    ASSERT_TRUE(ReadWindowPlacement(&wp));
    // The frame was minimized from its normal state, so the flag for restoring to maximized must
    // not be set.
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMINIMIZED));

    pFrame = NewFrame();
    // The saved minimized state also takes precedence over a normal start command.
    pFrame->InitialShowWindow(SW_SHOWNORMAL);
    EXPECT_TRUE(pFrame->IsIconic());
    Close(pFrame);
}

} // namespace
