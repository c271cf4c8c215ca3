// File > New from the menu command, Ctrl+N and the toolbar button: each opens a message window on
// a new message of the inbox, with its two tabs, its fields and its body, and never anything else.
#include "FormFixture.h"
#include "app/MAINFRM.h"
#include "controls/TAB.h"
#include "win/detail/Input_p.h"

namespace {

// Drives the started program with window messages and key input, then reads the view, document and
// controls that result. The class adds nothing to FormTest, whose SetUp has already run
// InitInstance, so MainFrame() is ready in each body. The first test runs one list of checks over
// three ways of giving the same command; the other two take a single form from NewForm() and look
// at its layout, font and focus order. No test here closes a window, and the form count in the
// first one relies on that.
class FileNewTest : public FormTest { };

TEST_F(FileNewTest, TheMenuCommandCtrlNAndTheToolbarButtonEachOpenAMessageWindow)
{
    struct Case {
        const char* name;
        std::function<void()> press;
    } cases[] = {
        { "File > New", [&] { MainFrame()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0); } },
        { "Ctrl+N",
            [&] {
                // The MSG carries only the 'N', so Ctrl has to be noted as down before
                // PreTranslateMessage looks for an accelerator, and noted as up again afterwards,
                // or later keys would still count as Ctrl combinations.
                tlv::win::detail::NoteKey(VK_CONTROL, true);
                CWnd* pTarget = ActiveForm() ? static_cast<CWnd*>(ActiveForm()) : MainFrame();
                MSG msg { pTarget->m_hWnd, WM_KEYDOWN, 'N', 0, 0, { 0, 0 } };
                BOOL fTaken = theApp.PreTranslateMessage(&msg);
                tlv::win::detail::NoteKey(VK_CONTROL, false);
                EXPECT_TRUE(fTaken);
            } },
        { "the toolbar button",
            [&] {
                theApp.OnIdle(0); // the buttons take their states
                auto* pBar = static_cast<CToolBar*>(MainFrame()->GetControlBar(AFX_IDW_TOOLBAR));
                // A failed ASSERT leaves only this lambda; the loop below goes on, and its checks
                // then find the same active form as before.
                ASSERT_NE(pBar, nullptr);
                int iButton = pBar->CommandToIndex(ID_FILE_NEW);
                ASSERT_GE(iButton, 0);
                CRect rc;
                pBar->GetItemRect(iButton, &rc);
                pBar->SendMessage(
                    WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
                pBar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
            } },
    };
    int cForms = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageView* pBefore = ActiveForm();
        c.press();
        Pump();
        CMessageView* pView = ActiveForm();
        ASSERT_NE(pView, nullptr);
        EXPECT_NE(pView, pBefore);
        // Windows of earlier cases stay open, so the count runs 1, 2, 3; a press that opened two
        // windows would fail here.
        EXPECT_EQ(FormCount(), ++cForms);
        CMessageDoc* pDoc = pView->GetDocument();
        ASSERT_NE(pDoc->m_pMsg, nullptr);
        EXPECT_STREQ(pDoc->GetTitle(), "New Message");
        EXPECT_FALSE(pDoc->IsModified());

        // The tab strip with Heading shown and Reports not yet loaded, the fields and the body.
        CTab* pTab = pView->GetTabControl();
        ASSERT_EQ(pTab->GetCount(), 2);
        EXPECT_EQ(pTab->GetCurSel(), 0);
        EXPECT_TRUE(pView->m_pgHeading.IsLoaded());
        EXPECT_FALSE(pView->m_pgReports.IsLoaded());
        for (int nID : { IDC_FROM, IDC_DATE, IDC_TO, IDC_CC, IDC_SUBJECT, IDC_BODY }) {
            ASSERT_NE(pView->GetDlgItem(nID), nullptr) << nID;
            EXPECT_EQ(Field(pView, nID), "") << nID;
        }
        EXPECT_EQ(pView->m_edtBody.m_hWnd, pView->GetDlgItem(IDC_BODY)->m_hWnd);
        EXPECT_EQ(pView->m_edtBody.GetFont()->GetSafeHandle(), theApp.GetFont()->GetSafeHandle());
        EXPECT_EQ(
            pView->GetDlgItem(IDC_TO)->GetFont()->GetSafeHandle(), theApp.GetDialogFont()->GetSafeHandle());
    }
}

TEST_F(FileNewTest, TheBodyFillsTheViewBelowTheTabsWhenTheWindowIsResized)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    CMDIChildWnd* pFrame = static_cast<CMDIChildWnd*>(pView->GetParentFrame());
    pFrame->MoveWindow(0, 0, 640, 480);
    CRect rcView;
    pView->GetClientRect(&rcView);
    CRect rcBody;
    pView->m_edtBody.GetWindowRect(&rcBody);
    // GetWindowRect gives screen coordinates; they must become client coordinates before they can
    // be compared with rcView.
    pView->ScreenToClient(&rcBody);
    EXPECT_EQ(rcBody.left, 1);
    EXPECT_EQ(rcBody.right, rcView.right);
    EXPECT_EQ(rcBody.bottom, rcView.bottom);
    CRect rcTab;
    pView->GetTabControl()->GetWindowRect(&rcTab);
    pView->ScreenToClient(&rcTab);
    EXPECT_GE(rcBody.top, rcTab.bottom);
}

TEST_F(FileNewTest, TheBodyTakesANewFontAndTabMovesThroughTheFields)
{
    CMessageView* pView = NewForm();
    ASSERT_NE(pView, nullptr);
    LOGFONT lf {};
    theApp.GetFont()->GetLogFont(&lf);
    // A negative lfHeight is a character height and a positive one a cell height, so moving away
    // from zero enlarges the font in both cases: -13 becomes -19, 16 becomes 22.
    lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight - 6 : lf.lfHeight + 6;
    HeronTestAccess::ApplyFontChoice(theApp, lf);
    EXPECT_EQ(pView->m_edtBody.GetFont()->GetSafeHandle(), theApp.GetFont()->GetSafeHandle());

    // Tab goes from field to field of the page as in a dialog.
    CWnd* pTo = pView->GetDlgItem(IDC_TO);
    pTo->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), pTo);
    // The key goes through PreTranslateMessage, where dialog navigation happens; the move starts
    // at the focused control, hence the focus check first.
    MSG msg { pTo->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, { 0, 0 } };
    EXPECT_TRUE(theApp.PreTranslateMessage(&msg));
    EXPECT_EQ(CWnd::GetFocus(), pView->GetDlgItem(IDC_CC));
}

} // namespace
