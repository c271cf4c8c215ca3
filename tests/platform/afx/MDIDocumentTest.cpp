// Tests of documents, views, templates and MDI frames together: a main frame with two templates,
// two letters and one parcel open. Titles and window numbers, the active view as children are
// activated, commands reaching a document only while one of its views is active, menu items that
// no class handles disabled, updates reaching every view but the sender, the shared menu on the
// bar, and OpenDocumentFile handing its argument over unchanged or leaving nothing behind.
#include "DocFrameTestSupport.h"

#include "DebugCapture.h"
#include "afx/detail/MenuCmdUI_p.h"

namespace {

// Checks how templates, documents, views and frames work together once several documents are open.
// The set-up creates letters 1 and 2 from one template and a parcel from the other, in that order,
// so the parcel's child starts active and three children exist. Most tests first activate a child,
// because command routing, menu states and the main caption depend on it. They then send a command
// or call a document directly, and check captions, counters and the views' logs.
class MDIDocumentTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        m_pLetter1 = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
        m_pLetter2 = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
        m_pParcel = static_cast<CParcelDoc*>(m_pParcels->OpenDocumentFile(nullptr));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers unchecked.
        ASSERT_TRUE(m_pLetter1 && m_pLetter2 && m_pParcel);
    }
    // The menu item states a popup gets when it opens.
    UINT StateAfterInit(HMENU hPopup, UINT nID)
    {
        m_pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hPopup), 0);
        return ::GetMenuState(hPopup, nID, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    }
    CLetterDoc* m_pLetter1 = nullptr;
    CLetterDoc* m_pLetter2 = nullptr;
    CParcelDoc* m_pParcel = nullptr;
};

TEST_F(MDIDocumentTest, TitlesComeFromTheDocumentStringsAndTheActiveChild)
{
    // The number follows the document name from the template's string and is counted per template:
    // the letters get 1 and 2, and the parcel starts again at 1.
    EXPECT_STREQ(m_pLetter1->GetTitle(), "Message1");
    EXPECT_STREQ(m_pLetter2->GetTitle(), "Message2");
    EXPECT_STREQ(m_pParcel->GetTitle(), "Store1");
    EXPECT_STREQ(Caption(FrameOf(m_pLetter1)), "Message1");
    EXPECT_STREQ(Caption(FrameOf(m_pParcel)), "Store1");
    // The last opened child is active; the main caption names its document.
    EXPECT_EQ(m_pMain->MDIGetActive(), FrameOf(m_pParcel));
    EXPECT_STREQ(Caption(m_pMain), "Telvane - Store1");

    // Letter 2 is not the active child, so its caption has to follow the new title without an
    // activation.
    m_pLetter2->SetTitle("Hello");
    EXPECT_STREQ(Caption(FrameOf(m_pLetter2)), "Hello");
    EXPECT_EQ(ChildCount(), 3);
}

TEST_F(MDIDocumentTest, DocumentStringsAreTheFieldsOfTheTemplatesString)
{
    struct Case {
        CDocTemplate::DocStringIndex index;
        BOOL bFound;
        const char* text;
    };
    const Case cases[] = {
        { CDocTemplate::windowTitle, FALSE, "" }, // the first field is empty
        { CDocTemplate::docName, TRUE, "Message" },
        { CDocTemplate::fileNewName, TRUE, "Message Document" },
        { CDocTemplate::filterName, FALSE, "" },
        { CDocTemplate::regFileTypeId, TRUE, "Message.Document" },
        { CDocTemplate::regFileTypeName, TRUE, "Message Document" },
    };
    for (const Case& c : cases) {
        // The old text shows that a missing or empty field clears the string as well as returning
        // FALSE; a call that left the string alone would fail the comparison.
        CString s("old");
        EXPECT_EQ(m_pLetters->GetDocString(s, c.index), c.bFound) << int(c.index);
        EXPECT_STREQ(s, c.text) << int(c.index);
    }
    CString s;
    // This index lies past the parcel string's last field, which must give FALSE just as an empty
    // field does.
    EXPECT_FALSE(m_pParcels->GetDocString(s, CDocTemplate::regFileTypeId))
        << "the parcel string has three fields";
}

TEST_F(MDIDocumentTest, ActivatingAChildMakesItsViewTheActiveView)
{
    // The elements of a braced list must share one type for the loop to deduce it, hence the cast
    // of the parcel to its base CLetterDoc.
    for (CLetterDoc* pDoc :
        { static_cast<CLetterDoc*>(m_pLetter1), m_pLetter2, static_cast<CLetterDoc*>(m_pParcel) }) {
        CMDIChildWnd* pChild = FrameOf(pDoc);
        m_pMain->MDIActivate(pChild);
        EXPECT_EQ(m_pMain->MDIGetActive(), pChild) << pDoc->GetTitle();
        EXPECT_EQ(m_pMain->GetActiveFrame(), pChild) << pDoc->GetTitle();
        EXPECT_EQ(pChild->GetActiveView(), FirstView(pDoc)) << pDoc->GetTitle();
        EXPECT_EQ(pChild->GetActiveDocument(), pDoc) << pDoc->GetTitle();
        EXPECT_STREQ(Caption(m_pMain), CString("Telvane - ") + pDoc->GetTitle());
    }
}

TEST_F(MDIDocumentTest, ADocumentCommandReachesItOnlyWhileOneOfItsViewsIsActive)
{
    m_pMain->MDIActivate(FrameOf(m_pLetter1));
    Command(kCmdLetter);
    Command(kCmdParcel); // a parcel command while a letter is active goes nowhere
    m_pMain->MDIActivate(FrameOf(m_pLetter2));
    Command(kCmdLetter);
    Command(kCmdLetter);
    m_pMain->MDIActivate(FrameOf(m_pParcel));
    Command(kCmdParcel);
    // The counts differ so that a misrouted command shows. Had the parcel command sent while
    // letter 1 was active reached the parcel, its count below would be 2 instead of 1.
    EXPECT_EQ(m_pLetter1->m_nLetterCommands, 1);
    EXPECT_EQ(m_pLetter2->m_nLetterCommands, 2);
    // The parcel inherits this counter from CLetterDoc, and no letter command was sent while it
    // was active.
    EXPECT_EQ(m_pParcel->m_nLetterCommands, 0);
    EXPECT_EQ(m_pParcel->m_nParcelCommands, 1);
}

TEST_F(MDIDocumentTest, MenuItemsThatNoTargetHandlesAreDisabledWhenThePopupOpens)
{
    // The popup is on no menu bar; the tests hand it straight to the main frame.
    HMENU hPopup = ::CreatePopupMenu();
    ::AppendMenu(hPopup, MF_STRING, kCmdLetter, "&Letter");
    ::AppendMenu(hPopup, MF_STRING, kCmdParcel, "&Parcel");
    ::AppendMenu(hPopup, MF_STRING, kCmdNowhere, "&Nowhere");
    ::AppendMenu(hPopup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(hPopup, MF_STRING, ID_WINDOW_CASCADE, "&Cascade"); // the frame's own command
    ::AppendMenu(hPopup, MF_STRING, ID_APP_EXIT, "E&xit"); // the application's
    struct Case {
        const char* name;
        CDocument* pActive;
        UINT nID;
        UINT state;
    };
    const Case cases[] = {
        { "a letter command with a letter active", m_pLetter1, kCmdLetter, MF_ENABLED },
        { "a parcel command with a letter active", m_pLetter2, kCmdParcel, MF_GRAYED | MF_DISABLED },
        { "a parcel command with the parcel active", m_pParcel, kCmdParcel, MF_ENABLED },
        { "a command nothing handles", m_pLetter1, kCmdNowhere, MF_GRAYED | MF_DISABLED },
        { "a command the frame handles", m_pParcel, ID_WINDOW_CASCADE, MF_ENABLED },
        { "a command the application handles", m_pParcel, ID_APP_EXIT, MF_ENABLED },
    };
    for (const Case& c : cases) {
        // Activation comes first because the update is routed through the active child. One popup
        // serves all the cases, so the parcel item, disabled in the second case, has to be enabled
        // again in the third: states are worked out anew at each opening.
        m_pMain->MDIActivate(FrameOf(c.pActive));
        EXPECT_EQ(StateAfterInit(hPopup, c.nID), c.state) << c.name;
    }
    // Without automatic disabling, an item keeps whatever state it had.
    m_pMain->m_bAutoMenuEnable = FALSE;
    ::EnableMenuItem(hPopup, kCmdNowhere, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(StateAfterInit(hPopup, kCmdNowhere), UINT(MF_ENABLED));
    ::DestroyMenu(hPopup);
}

TEST_F(MDIDocumentTest, TheObjectVerbPlaceholderIsADisabledObjectItem)
{
    HMENU hPopup = ::CreatePopupMenu();
    ::AppendMenu(hPopup, MF_STRING, ID_OLE_VERB_FIRST, "<<OLE VERBS GO HERE>>");
    COleDocument ole;
    // A document that is no container leaves the item to the frame, as no document at all does.
    m_pMain->MDIActivate(FrameOf(m_pLetter1));
    EXPECT_EQ(StateAfterInit(hPopup, ID_OLE_VERB_FIRST), UINT(MF_GRAYED | MF_DISABLED));
    char shown[64] = {};
    ::GetMenuString(hPopup, ID_OLE_VERB_FIRST, shown, sizeof shown, MF_BYCOMMAND);
    EXPECT_STREQ(shown, "&Object");
    // A container document's own update gives the same item.
    tlv::afx::MenuCmdUI state;
    CMenu* pMenu = CMenu::FromHandle(hPopup);
    state.m_pMenu = pMenu;
    state.m_nIndex = 0;
    state.m_nIndexMax = 1;
    state.m_nID = ID_OLE_VERB_FIRST;
    ::ModifyMenu(hPopup, 0, MF_BYPOSITION | MF_STRING, ID_OLE_VERB_FIRST, "<<OLE VERBS GO HERE>>");
    EXPECT_TRUE(state.DoUpdate(&ole, TRUE));
    char text[64] = {};
    ::GetMenuString(hPopup, ID_OLE_VERB_FIRST, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Object");
    EXPECT_EQ(::GetMenuState(hPopup, ID_OLE_VERB_FIRST, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
    ::DestroyMenu(hPopup);
}

TEST_F(MDIDocumentTest, UpdateAllViewsReachesEveryViewButTheSender)
{
    // A second window on the first letter (Window > New Window) gives it two views.
    m_pMain->MDIActivate(FrameOf(m_pLetter1));
    // New Window works on the active child, so letter 1 had to be activated first.
    Command(ID_WINDOW_NEW);
    std::vector<CNoteView*> views;
    // GetNextView moves pos on and sets it to null after the last view, so the loop needs no step
    // of its own.
    for (POSITION pos = m_pLetter1->GetFirstViewPosition(); pos;)
        views.push_back(static_cast<CNoteView*>(m_pLetter1->GetNextView(pos)));
    ASSERT_EQ(views.size(), 2u);
    // Creating a view can already have sent it updates; emptying the logs lets the counts below
    // start from zero.
    for (CNoteView* pView : views)
        pView->m_updates.clear();
    CNoteView* pOther = FirstView(m_pLetter2);
    pOther->m_updates.clear();

    CObject* pHint = m_pParcel; // any object will do as the hint
    m_pLetter1->UpdateAllViews(views[0], 7, pHint);
    EXPECT_TRUE(views[0]->m_updates.empty()) << "the sender is skipped";
    ASSERT_EQ(views[1]->m_updates.size(), 1u);
    EXPECT_EQ(views[1]->m_updates[0].pSender, views[0]);
    EXPECT_EQ(views[1]->m_updates[0].lHint, 7);
    EXPECT_EQ(views[1]->m_updates[0].pHint, pHint);
    EXPECT_TRUE(pOther->m_updates.empty()) << "another document's view";

    // With a null sender no view is skipped: the first view goes from 0 to 1 update and the second
    // from 1 to 2.
    m_pLetter1->UpdateAllViews(nullptr);
    EXPECT_EQ(views[0]->m_updates.size(), 1u);
    EXPECT_EQ(views[1]->m_updates.size(), 2u);
}

TEST_F(MDIDocumentTest, SeveralWindowsOnADocumentAreNumbered)
{
    m_pMain->MDIActivate(FrameOf(m_pLetter1));
    Command(ID_WINDOW_NEW);
    // The document has two frames now. FrameOf gives the older one, while the new window is the
    // active child.
    CMDIChildWnd* pFirst = FrameOf(m_pLetter1);
    CMDIChildWnd* pSecond = m_pMain->MDIGetActive();
    ASSERT_NE(pFirst, pSecond);
    EXPECT_STREQ(Caption(pFirst), "Message1:1");
    EXPECT_STREQ(Caption(pSecond), "Message1:2");
    EXPECT_STREQ(Caption(m_pMain), "Telvane - Message1:2");
    EXPECT_STREQ(Caption(FrameOf(m_pLetter2)), "Message2");

    // Closing one of the two leaves the document open, its window unnumbered again.
    pSecond->SendMessage(WM_CLOSE);
    // The second window made four children, so closing it leaves three. The document survives
    // because its first view is still attached.
    EXPECT_EQ(ChildCount(), 3);
    EXPECT_EQ(CLetterDoc::s_nDestroyed, 0);
    EXPECT_STREQ(Caption(pFirst), "Message1");
}

TEST_F(MDIDocumentTest, TheBarShowsTheActiveTemplatesMenuAndTheDefaultOneWithoutChildren)
{
    HMENU hDefault = m_pMain->GetDefaultMenu();
    ASSERT_NE(hDefault, nullptr);
    m_pMain->MDIActivate(FrameOf(m_pLetter1));
    // A template has one shared menu for its documents' windows, so the bar can be checked by
    // comparing handles.
    EXPECT_EQ(::GetMenu(m_hMain), m_pLetters->m_hMenuShared);
    m_pMain->MDIActivate(FrameOf(m_pParcel));
    EXPECT_EQ(::GetMenu(m_hMain), m_pParcels->m_hMenuShared);

    m_app->CloseAllDocuments(FALSE);
    EXPECT_EQ(ChildCount(), 0);
    // The parcel is counted too, being a CLetterDoc, so two letters and one parcel make three.
    EXPECT_EQ(CLetterDoc::s_nDestroyed, 3);
    EXPECT_EQ(::GetMenu(m_hMain), hDefault);
    EXPECT_STREQ(Caption(m_pMain), "Telvane");
}

TEST_F(MDIDocumentTest, OpenDocumentFileHandsItsArgumentOverUnchanged)
{
    // The program passes an interface pointer where a path name would go.
    int token = 0;
    // The address of a local int stands in for the pointer. It must not be read as text; the test
    // is only about the address arriving intact.
    auto pszToken = reinterpret_cast<LPCSTR>(&token);
    auto* pDoc = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(pszToken));
    ASSERT_NE(pDoc, nullptr);
    // EXPECT_EQ compares the two addresses, where EXPECT_STREQ would read the characters behind
    // them.
    EXPECT_EQ(pDoc->m_pOpenedWith, pszToken);
    EXPECT_TRUE(pDoc->GetPathName().IsEmpty()) << "the template does not take it as a path";
    EXPECT_EQ(m_pMain->MDIGetActive(), FrameOf(pDoc));
    EXPECT_EQ(ChildCount(), 4);
}

TEST_F(MDIDocumentTest, ADocumentThatFailsToStartLeavesNoWindowBehind)
{
    // The path picks the route: a non-null one leads to OnOpenDocument and a null one to
    // OnNewDocument, so each case sets the flag that its own route looks at.
    struct Case {
        const char* name;
        BOOL bFailOpen;
        BOOL bFailNew;
        LPCSTR lpszPath;
    };
    int token = 0;
    const Case cases[] = {
        { "OnOpenDocument fails", TRUE, FALSE, reinterpret_cast<LPCSTR>(&token) },
        { "OnNewDocument fails", FALSE, TRUE, nullptr },
    };
    for (const Case& c : cases) {
        // The flags are static because the document that is to fail does not exist yet. Both are
        // assigned in each round, so the first case's failure does not carry over into the second.
        CLetterDoc::s_bFailOpen = c.bFailOpen;
        CLetterDoc::s_bFailNew = c.bFailNew;
        // The counter runs on across the cases, so each one compares with its own starting value.
        int nDestroyed = CLetterDoc::s_nDestroyed;
        CMDIChildWnd* pActiveBefore = m_pMain->MDIGetActive();
        EXPECT_EQ(m_pLetters->OpenDocumentFile(c.lpszPath), nullptr) << c.name;
        EXPECT_EQ(ChildCount(), 3) << c.name;
        EXPECT_EQ(CLetterDoc::s_nDestroyed, nDestroyed + 1) << c.name << ": the document is deleted";
        EXPECT_EQ(m_pMain->MDIGetActive(), pActiveBefore) << c.name;
        int nDocs = 0;
        // GetNextDoc is called just to advance pos. The two letters from the set-up must be the
        // only ones left in the template's list.
        for (POSITION pos = m_pLetters->GetFirstDocPosition(); pos; m_pLetters->GetNextDoc(pos))
            ++nDocs;
        EXPECT_EQ(nDocs, 2) << c.name;
    }
}

TEST_F(MDIDocumentTest, FileNewMakesADocumentOfTheFirstRegisteredTemplateWithoutAsking)
{
    m_app->OnFileNew();
    CDocument* pDoc = m_pMain->GetActiveFrame()->GetActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    // Two templates are registered, yet the first is taken without a choice being offered. The
    // title below is number 3 because the set-up used 1 and 2.
    EXPECT_EQ(pDoc->GetDocTemplate(), m_pLetters);
    EXPECT_STREQ(pDoc->GetTitle(), "Message3");
}

TEST_F(MDIDocumentTest, FileSaveSavesTheActiveDocumentUnderItsPath)
{
    m_pLetter1->SetPathName("/scratch/a.msg");
    // Setting a path also replaces the title with the file name.
    EXPECT_STREQ(m_pLetter1->GetTitle(), "a.msg");
    m_pLetter1->SetModifiedFlag();
    // Both letters are modified, so the saved list shows that the command reached the active one
    // alone.
    m_pLetter2->SetModifiedFlag();
    m_pMain->MDIActivate(FrameOf(m_pLetter1));
    Command(ID_FILE_SAVE);
    EXPECT_EQ(CLetterDoc::s_saved, std::vector<std::string> { "/scratch/a.msg" });
    EXPECT_FALSE(m_pLetter1->IsModified());
    // Without a path the name would be asked for; with no file dialog nothing is saved.
    m_pMain->MDIActivate(FrameOf(m_pLetter2));
    Command(ID_FILE_SAVE);
    EXPECT_EQ(CLetterDoc::s_saved.size(), 1u);
    EXPECT_TRUE(m_pLetter2->IsModified());
}

TEST_F(MDIDocumentTest, PaintingAViewPreparesTheDCAndDrawsThroughOnDraw)
{
    CNoteView* pView = FirstView(m_pParcel);
    // This first UpdateWindow carries out any paint still pending, so that the cleared log then
    // records a single paint.
    pView->UpdateWindow();
    pView->m_paintSteps.clear();
    pView->Invalidate();
    // Invalidate just marks the view as needing paint; UpdateWindow sends WM_PAINT at once, so the
    // steps are there to compare on the next line.
    pView->UpdateWindow();
    EXPECT_EQ(pView->m_paintSteps, (std::vector<std::string> { "prepare", "draw" }));
}

TEST_F(MDIDocumentTest, ADocumentDumpsItsTitlePathAndViews)
{
    m_pLetter1->SetPathName("/scratch/dump.msg");
    m_pLetter1->AssertValid();
    DebugCapture capture;
    // The views are listed at a depth above zero. afxDump is a global, so the depth is put back to
    // 0 after the dump.
    afxDump.SetDepth(1);
    m_pLetter1->Dump(afxDump);
    afxDump.SetDepth(0);
    const std::string& text = capture.Text();
    EXPECT_NE(text.find("m_strTitle = dump.msg"), std::string::npos) << text;
    EXPECT_NE(text.find("m_strPathName = /scratch/dump.msg"), std::string::npos) << text;
    EXPECT_NE(text.find("with view"), std::string::npos) << text;
}

// This test uses the base fixture directly, so it starts with no document open.
TEST_F(DocFrameTest, TheResourceMenusItemsFollowTheActiveDocument)
{
    // The File menu of the bar as loaded from resource 2: with no document only what the frame and
    // the application handle is enabled; with a document its own commands (Save, Close) are too.
    HMENU hFile = ::GetSubMenu(::GetMenu(m_hMain), 0);
    ASSERT_NE(hFile, nullptr);
    // The lambda holds hFile by reference. Once hFile is reassigned below, the same lambda asks
    // about the new menu. Each call sends the init message again, so it sees states for the
    // current active document.
    auto enabled = [&](UINT nID) {
        m_pMain->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hFile), 0);
        return !(::GetMenuState(hFile, nID, MF_BYCOMMAND) & MF_GRAYED);
    };
    EXPECT_FALSE(enabled(ID_FILE_SAVE));
    EXPECT_FALSE(enabled(ID_FILE_CLOSE));
    EXPECT_TRUE(enabled(ID_APP_EXIT));
    char text[32] = {};
    ::GetMenuString(hFile, ID_FILE_SAVE, text, int(sizeof text), MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Save\tCtrl+S") << "the mnemonic and the shortcut text stay in the item";

    ASSERT_NE(m_pLetters->OpenDocumentFile(nullptr), nullptr);
    hFile = ::GetSubMenu(::GetMenu(m_hMain), 0); // the template's shared menu is on the bar now
    EXPECT_EQ(::GetMenu(m_hMain), m_pLetters->m_hMenuShared);
    EXPECT_TRUE(enabled(ID_FILE_SAVE));
    EXPECT_TRUE(enabled(ID_FILE_CLOSE));
    // An open document is not enough to enable an item: some class on the command's route must
    // have a handler for it.
    EXPECT_FALSE(enabled(ID_FILE_DELETE)) << "no class handles it here";
}

} // namespace
