// Tests of the main frame's toolbar and status bar: their places around the MDI client, buttons
// enabled on idle through CCmdUI and sending their commands when clicked, tooltips and prompts
// from the command strings, the message pane following the menu, the View menu's bar items, and
// the placement of the main frame.
#include "DocFrameTestSupport.h"

namespace {

// Checks the main frame's toolbar and status bar against a live MDI frame: layout, command state,
// prompts, painting and window placement. The fixture adds both bars to the frame that
// DocFrameTest builds, then lays the frame out again. Tests drive the bars by sending the messages
// a user or the idle loop would cause, and read back styles, texts, rectangles or pixels. Button
// states are read after an idle update, so a test that opens a document runs Idle before it looks
// at them.
const UINT kButtons[]
    = { ID_FILE_NEW, ID_SEPARATOR, kCmdLetter, kCmdNowhere, ID_SEPARATOR, ID_WINDOW_CASCADE };
// The leading separator is the message pane, index 0; the indicators follow as panes 1 to 3.
const UINT kIndicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL };

class FrameBarsTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        ASSERT_TRUE(m_toolBar.Create(m_pMain, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR));
        ASSERT_TRUE(m_toolBar.LoadBitmap(IDR_MAINFRAME));
        ASSERT_TRUE(m_toolBar.SetButtons(kButtons, int(std::size(kButtons))));
        ASSERT_TRUE(m_statusBar.Create(m_pMain, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR));
        ASSERT_TRUE(m_statusBar.SetIndicators(kIndicators, int(std::size(kIndicators))));
        // The frame was laid out before the bars existed, so their places and the MDI client's
        // have to be worked out again.
        m_pMain->RecalcLayout();
    }
    // A window's rectangle in the main frame's client coordinates, so that bars and MDI client can
    // be compared with the frame's client area.
    CRect RectIn(HWND hWnd) const
    {
        CRect rect;
        ::GetWindowRect(hWnd, &rect);
        m_pMain->ScreenToClient(&rect);
        return rect;
    }
    // Sends the idle update to all levels of child windows, but only to those with a permanent
    // CWnd object. The first TRUE asks for commands without a handler to be disabled.
    void Idle() { m_pMain->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE); }
    BOOL Enabled(UINT nID)
    {
        return !(m_toolBar.GetButtonStyle(m_toolBar.CommandToIndex(nID)) & TBBS_DISABLED);
    }
    // Presses and releases at the centre of the button. Both messages are sent, not posted, so
    // they have been handled when this returns.
    void Click(UINT nID)
    {
        CRect rect;
        m_toolBar.GetItemRect(m_toolBar.CommandToIndex(nID), &rect);
        LPARAM lParam = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        m_toolBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        m_toolBar.SendMessage(WM_LBUTTONUP, 0, lParam);
    }
    CString MessagePane() { return m_statusBar.GetPaneText(0); }
    // The bars are members, so the objects outlive TearDown, which destroys the frame and with it
    // their windows.
    CToolBar m_toolBar;
    CStatusBar m_statusBar;
};

TEST_F(FrameBarsTest, TheBarsSitAroundTheClientAsTheFrameIsResized)
{
    for (CSize size : { CSize(800, 600), CSize(500, 350) }) {
        m_pMain->MoveWindow(0, 0, size.cx, size.cy);
        CRect client;
        m_pMain->GetClientRect(&client);
        CRect rectTool = RectIn(m_toolBar.m_hWnd);
        CRect rectStatus = RectIn(m_statusBar.m_hWnd);
        EXPECT_EQ(rectTool, CRect(0, 0, client.right, m_toolBar.CalcFixedLayout(TRUE, TRUE).cy));
        // The bar's own height is used here, so this line checks its position and width; the
        // height need only be above zero.
        EXPECT_EQ(rectStatus, CRect(0, client.bottom - rectStatus.Height(), client.right, client.bottom));
        EXPECT_GT(rectStatus.Height(), 0);
        EXPECT_EQ(RectIn(m_pMain->m_hWndMDIClient), CRect(0, rectTool.bottom, client.right, rectStatus.top));
    }
    // View > Toolbar hides it (and the menu shows it checked while visible).
    HMENU hPopup = ::CreatePopupMenu();
    ::AppendMenu(hPopup, MF_STRING, ID_VIEW_TOOLBAR, "&Toolbar");
    // The frame updates a popup's items when the popup is about to open, so a loose popup menu is
    // enough to read the check mark.
    m_pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hPopup), 0);
    EXPECT_TRUE(::GetMenuState(hPopup, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
    Command(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(m_toolBar.IsWindowVisible());
    EXPECT_EQ(RectIn(m_pMain->m_hWndMDIClient).top, 0);
    // The check mark is not live: the popup has to be announced again after the command has
    // changed the bar.
    m_pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hPopup), 0);
    EXPECT_FALSE(::GetMenuState(hPopup, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
    ::DestroyMenu(hPopup);
}

TEST_F(FrameBarsTest, ButtonsFollowTheirCommandsOnIdleAndSendThemWhenClicked)
{
    struct Case {
        const char* name;
        UINT nID;
        BOOL bWithoutChild;
        BOOL bWithLetter;
    };
    const Case cases[] = {
        { "a document's command", kCmdLetter, FALSE, TRUE },
        { "a command nothing handles", kCmdNowhere, FALSE, FALSE },
        { "the frame's command that needs a child", ID_WINDOW_CASCADE, FALSE, TRUE },
    };
    // No child is open yet, so no document is there to handle the letter command and all three
    // buttons must be disabled.
    Idle();
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.nID), c.bWithoutChild) << c.name;
    // A null path makes a new, untitled document with its own child frame, which then takes part
    // in command routing.
    auto* pLetter = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
    Idle();
    for (const Case& c : cases)
        EXPECT_EQ(Enabled(c.nID), c.bWithLetter) << c.name;

    Click(kCmdLetter);
    EXPECT_EQ(pLetter->m_nLetterCommands, 1);
    EXPECT_FALSE(m_toolBar.GetButtonStyle(m_toolBar.CommandToIndex(kCmdLetter)) & TBBS_PRESSED);
    Click(kCmdNowhere); // disabled: nothing happens
    EXPECT_EQ(pLetter->m_nLetterCommands, 1);
    // A press that leaves the button before the release sends nothing.
    CRect rect;
    m_toolBar.GetItemRect(m_toolBar.CommandToIndex(kCmdLetter), &rect);
    m_toolBar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.left + 2, rect.top + 2));
    // The release is 40 pixels past the letter button. The next button takes 24 and the separator
    // 8, so it lands 8 pixels inside the cascade button, and the letter must still not get its
    // command.
    m_toolBar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rect.right + 40, rect.top + 2));
    EXPECT_EQ(pLetter->m_nLetterCommands, 1);
}

TEST_F(FrameBarsTest, ButtonsAreLaidOutFromTheLeftWithSeparators)
{
    CRect first;
    CRect second;
    CRect third;
    m_toolBar.GetItemRect(0, &first);
    // Separators count in the indexes: 0 is the first button, 1 a separator, 2 and 3 the letter
    // and nowhere buttons.
    m_toolBar.GetItemRect(2, &second);
    m_toolBar.GetItemRect(3, &third);
    // A 16x15 glyph with 8 pixels added across and 7 down gives 24x22.
    EXPECT_EQ(first.Width(), 24);
    EXPECT_EQ(first.Height(), 22);
    EXPECT_EQ(second.left, first.right + 8) << "one separator between";
    EXPECT_EQ(third.left, second.right);
    EXPECT_EQ(m_toolBar.CommandToIndex(kCmdNowhere), 3);
    EXPECT_EQ(m_toolBar.CommandToIndex(ID_APP_ABOUT), -1);
    EXPECT_EQ(m_toolBar.HitTest(first.CenterPoint()), 0);
    // Three pixels past the button is inside the 8-pixel separator.
    EXPECT_EQ(m_toolBar.HitTest(CPoint(first.right + 3, first.top + 3)), -1) << "a separator is no button";
}

TEST_F(FrameBarsTest, TheMessagePaneShowsTheMenuItemsPromptAndTheIdlePromptOtherwise)
{
    m_pMain->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    EXPECT_STREQ(MessagePane(), "For Help, press F1");
    // The low word of wParam is the item and the high word its flags.
    m_pMain->SendMessage(WM_MENUSELECT, MAKEWPARAM(32768, MF_MOUSESELECT), 0);
    EXPECT_STREQ(MessagePane(), "Open Browser on Message Store");
    m_pMain->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_SAVE, 0), 0);
    EXPECT_STREQ(MessagePane(), "Save the active message");
    // With MF_POPUP the low word is the position of a submenu, not a command, so there is no
    // prompt and the pane goes empty.
    m_pMain->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), 0);
    EXPECT_STREQ(MessagePane(), "");
    // Flags of 0xFFFF with a null menu handle mean that the menu has closed, which brings the idle
    // prompt back.
    m_pMain->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_STREQ(MessagePane(), "For Help, press F1");
    // Any frame's text goes to the top-level frame's message bar, a child frame's too.
    m_pMain->SetMessageText("Working");
    EXPECT_STREQ(MessagePane(), "Working");
    auto* pLetter = m_pLetters->OpenDocumentFile(nullptr);
    ASSERT_NE(pLetter, nullptr);
    // The child frame has no bar of its own and must find the main frame's.
    EXPECT_EQ(FrameOf(pLetter)->GetMessageBar(), &m_statusBar);
    FrameOf(pLetter)->SetMessageText(ID_VIEW_STATUS_BAR);
    EXPECT_STREQ(MessagePane(), "Show or hide the status bar");
    // Pointing at a toolbar button shows its prompt too.
    CRect rect;
    m_toolBar.GetItemRect(0, &rect);
    m_toolBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rect.left + 3, rect.top + 3));
    EXPECT_STREQ(MessagePane(), "Create a new message");
    EXPECT_STREQ(m_toolBar.GetButtonTip(0), "New");
}

TEST_F(FrameBarsTest, IndicatorsShowTheirTextsAndFollowTheKeyToggles)
{
    EXPECT_EQ(m_statusBar.CommandToIndex(ID_INDICATOR_NUM), 2);
    EXPECT_STREQ(m_statusBar.GetPaneText(1), "CAP");
    EXPECT_STREQ(m_statusBar.GetPaneText(3), "SCRL");
    Idle();
    const std::pair<UINT, int> keys[] = { { ID_INDICATOR_CAPS, VK_CAPITAL }, { ID_INDICATOR_NUM, VK_NUMLOCK },
        { ID_INDICATOR_SCRL, VK_SCROLL } };
    for (auto [nID, vk] : keys) {
        // The low bit of the key state is the toggle. The test reads the keys as they are instead
        // of pressing them, so it holds whichever locks are on.
        BOOL bOn = (::GetKeyState(vk) & 1) != 0;
        UINT nStyle = m_statusBar.GetPaneStyle(m_statusBar.CommandToIndex(nID));
        EXPECT_EQ((nStyle & SBPS_DISABLED) == 0, bOn) << nID;
    }
    // The message pane stretches over what the indicators leave.
    CRect rectMessage;
    CRect rectCaps;
    m_statusBar.GetItemRect(0, &rectMessage);
    m_statusBar.GetItemRect(1, &rectCaps);
    EXPECT_GT(rectMessage.Width(), rectCaps.Width());
    // In whole pixels this means that the message pane ends at or before the left edge of the
    // first indicator.
    EXPECT_LT(rectMessage.right, rectCaps.left + 1);
}

TEST_F(FrameBarsTest, ButtonsDrawRaisedPressedAndEmbossedWhenDisabled)
{
    auto* pLetter = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
    ASSERT_NE(pLetter, nullptr);
    Idle(); // the letter's and the cascade buttons enabled, the nowhere button disabled
    // Sets the pressed look directly through the style, with no mouse message involved.
    m_toolBar.SetButtonStyle(2, m_toolBar.GetButtonStyle(2) | TBBS_PRESSED);
    CRect client;
    m_toolBar.GetClientRect(&client);
    HDC hdcScreen = ::GetDC(nullptr);
    HDC hdc = ::CreateCompatibleDC(hdcScreen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would give a bitmap without colours.
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, client.Width(), client.Height());
    ::ReleaseDC(nullptr, hdcScreen);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);
    // Painting into the bitmap makes the pixels independent of what is visible on the screen.
    m_toolBar.DoPaint(CDC::FromHandle(hdc));

    // The glyphs as the strip holds them (16x15 each, the top-left pixel transparent).
    HBITMAP hStrip = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
    HDC hdcStrip = ::CreateCompatibleDC(nullptr);
    HGDIOBJ hOldStrip = ::SelectObject(hdcStrip, hStrip);
    COLORREF clrTransparent = ::GetPixel(hdcStrip, 0, 0);
    const COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    auto faceOf = [&](int nIndex) {
        CRect rect;
        m_toolBar.GetItemRect(nIndex, &rect);
        return rect;
    };
    // Counts the glyph area's pixels that show the glyph's own ink, and those of other colours
    // than the face, highlight and shadow.
    auto inkOf = [&](int nIndex, int iImage, int dx, int* pForeign) {
        CRect rect = faceOf(nIndex);
        // Centres the glyph in the button: (24 - 16) / 2 = 4 across and, in whole numbers, (22 -
        // 15) / 2 = 3 down. For a pressed button dx is 1 and shifts both, to 5 and 4.
        int x0 = rect.left + (rect.Width() - 16) / 2 + dx;
        int y0 = rect.top + (rect.Height() - 15) / 2 + dx;
        int nInk = 0;
        *pForeign = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) {
                // The images stand side by side in the strip, so image 3 starts at column 48.
                COLORREF glyph = ::GetPixel(hdcStrip, iImage * 16 + x, y);
                COLORREF shown = ::GetPixel(hdc, x0 + x, y0 + y);
                // Glyph pixels in the face colour are left out, since they would match an empty
                // button as well.
                if (glyph != clrTransparent && glyph != clrFace && shown == glyph)
                    ++nInk;
                if (shown != clrFace && shown != clrHilite && shown != clrShadow)
                    ++*pForeign;
            }
        return nInk;
    };
    int nForeign = 0;
    // Separators have no image, so button 5 uses image 3 and button 2 image 1.
    CRect raised = faceOf(5);
    EXPECT_EQ(::GetPixel(hdc, raised.left + 1, raised.top + 1), clrHilite) << "a raised face is lit top-left";
    // The right and bottom edges are exclusive, so minus 2 is one pixel inside the last column and
    // row, matching the plus 1 at the top left.
    EXPECT_EQ(::GetPixel(hdc, raised.right - 2, raised.bottom - 2), clrShadow);
    EXPECT_GT(inkOf(5, 3, 0, &nForeign), 10) << "an enabled button shows its glyph";
    CRect pressed = faceOf(2);
    EXPECT_EQ(::GetPixel(hdc, pressed.left + 1, pressed.top + 1), clrShadow) << "a pressed face is sunken";
    EXPECT_GT(inkOf(2, 1, 1, &nForeign), 10) << "the glyph moves down-right when pressed";
    // Only the count of foreign colours matters here; the ink count is dropped.
    inkOf(3, 2, 0, &nForeign);
    EXPECT_EQ(nForeign, 0) << "a disabled glyph is embossed in highlight and shadow only";
    // Its outline shows: the shadow falls exactly on the glyph's dark pixels, so its white and
    // light fills stay face-coloured instead of turning the glyph into a block.
    {
        CRect rect = faceOf(3);
        int x0 = rect.left + (rect.Width() - 16) / 2;
        int y0 = rect.top + (rect.Height() - 15) / 2;
        int nDark = 0, nLight = 0, nWrong = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x) {
                COLORREF glyph = ::GetPixel(hdcStrip, 2 * 16 + x, y);
                if (glyph == clrTransparent)
                    continue;
                // Weighted brightness from 0 to 255, since the weights add up to 1000. Pure red
                // gives 76 and is dark; a grey of 192 gives 192 and is light.
                int lum = (GetRValue(glyph) * 299 + GetGValue(glyph) * 587 + GetBValue(glyph) * 114) / 1000;
                bool dark = lum < 160;
                (dark ? nDark : nLight)++;
                // Counts errors in both directions: a dark pixel without shadow and a light pixel
                // with it.
                if ((::GetPixel(hdc, x0 + x, y0 + y) == clrShadow) != dark)
                    ++nWrong;
            }
        EXPECT_GT(nDark, 0);
        EXPECT_GT(nLight, 0) << "the glyph has light fills to leave out";
        EXPECT_EQ(nWrong, 0);
    }

    ::SelectObject(hdcStrip, hOldStrip);
    ::DeleteDC(hdcStrip);
    ::DeleteObject(hStrip);
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hbm);
    ::DeleteDC(hdc);
}

TEST_F(FrameBarsTest, PlacementRoundTripsTheNormalRectangleAndTheMaximizedAndMinimizedStates)
{
    m_pMain->ShowWindow(SW_SHOWNORMAL);
    m_pMain->MoveWindow(40, 30, 640, 480);
    WINDOWPLACEMENT wp {};
    // The length has to be filled in before the call, which checks it.
    wp.length = sizeof(WINDOWPLACEMENT);
    ASSERT_TRUE(m_pMain->GetWindowPlacement(&wp));
    const RECT rcNormal = wp.rcNormalPosition;
    // Only the size is compared, because the rectangle's origin is in workspace coordinates, which
    // can differ from the screen position given to MoveWindow.
    EXPECT_EQ(CRect(rcNormal).Size(), CSize(640, 480));
    // Each state is entered from the one before, so the frame goes from maximized straight to
    // minimized and ends up normal.
    for (UINT showCmd : { UINT(SW_SHOWMAXIMIZED), UINT(SW_SHOWMINIMIZED), UINT(SW_SHOWNORMAL) }) {
        WINDOWPLACEMENT set {};
        set.length = sizeof(WINDOWPLACEMENT);
        set.showCmd = showCmd;
        set.rcNormalPosition = rcNormal;
        ASSERT_TRUE(m_pMain->SetWindowPlacement(&set));
        EXPECT_EQ(m_pMain->IsZoomed(), showCmd == SW_SHOWMAXIMIZED) << showCmd;
        EXPECT_EQ(m_pMain->IsIconic(), showCmd == SW_SHOWMINIMIZED) << showCmd;
        WINDOWPLACEMENT got {};
        got.length = sizeof(WINDOWPLACEMENT);
        ASSERT_TRUE(m_pMain->GetWindowPlacement(&got));
        EXPECT_EQ(got.showCmd, showCmd);
        // The normal rectangle must survive while the window is maximized or minimized, though its
        // actual size is then different.
        EXPECT_EQ(CRect(got.rcNormalPosition), CRect(rcNormal)) << showCmd;
    }
}

} // namespace
