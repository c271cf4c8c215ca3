// Tests of closing: the main frame asks each modified document whether to save it ("Save Changes
// to %1?"), Yes saves, No discards, Cancel keeps every window and document open; a child frame
// asks only for its own document, and only when it shows the document's last view.
#include "DocFrameTestSupport.h"

namespace {

class CloseFrameTest : public DocFrameTest {
protected:
    void SetUp() override
    {
        DocFrameTest::SetUp();
        OpenDocuments();
    }
    void OpenDocuments()
    {
        m_pFirst = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
        m_pSecond = static_cast<CLetterDoc*>(m_pLetters->OpenDocumentFile(nullptr));
        m_pClean = static_cast<CLetterDoc*>(m_pParcels->OpenDocumentFile(nullptr));
        ASSERT_TRUE(m_pFirst && m_pSecond && m_pClean);
        m_pFirst->SetPathName("/scratch/first.msg");
        m_pSecond->SetPathName("/scratch/second.msg");
        m_pFirst->SetModifiedFlag();
        m_pSecond->SetModifiedFlag();
    }
    void TearDown() override
    {
        AnswerMessageBoxes({}, nullptr);
        DocFrameTest::TearDown();
    }
    CLetterDoc* m_pFirst = nullptr;
    CLetterDoc* m_pSecond = nullptr;
    CLetterDoc* m_pClean = nullptr;
};

TEST_F(CloseFrameTest, ClosingTheMainFrameAsksEachModifiedDocument)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        std::vector<std::string> asked; // the message boxes' texts
        BOOL bClosed; // the main frame and every document are gone
        std::vector<std::string> saved;
    };
    const std::string kAskFirst = "Save Changes to first.msg?";
    const std::string kAskSecond = "Save Changes to second.msg?";
    const Case cases[] = {
        { "Yes to both", { IDYES, IDYES }, { kAskFirst, kAskSecond }, TRUE,
            { "/scratch/first.msg", "/scratch/second.msg" } },
        { "No to both", { IDNO, IDNO }, { kAskFirst, kAskSecond }, TRUE, {} },
        { "Yes then No", { IDYES, IDNO }, { kAskFirst, kAskSecond }, TRUE, { "/scratch/first.msg" } },
        { "Cancel at the first", { IDCANCEL }, { kAskFirst }, FALSE, {} },
        { "Cancel at the second after Yes", { IDYES, IDCANCEL }, { kAskFirst, kAskSecond }, FALSE,
            { "/scratch/first.msg" } },
    };
    for (const Case& c : cases) {
        if (!::IsWindow(m_hMain)) {
            TearDown();
            DocFrameTest::SetUp();
            OpenDocuments();
        }
        CLetterDoc::s_saved.clear();
        int nDestroyedBefore = CLetterDoc::s_nDestroyed;
        std::vector<std::string> texts;
        AnswerMessageBoxes(c.answers, &texts);
        m_pMain->SendMessage(WM_CLOSE);
        EXPECT_EQ(texts, c.asked) << c.name << ": only the modified documents are asked, in order";
        EXPECT_EQ(CLetterDoc::s_saved, c.saved) << c.name;
        EXPECT_EQ(!::IsWindow(m_hMain), c.bClosed) << c.name;
        if (c.bClosed) {
            EXPECT_EQ(CLetterDoc::s_nDestroyed - nDestroyedBefore, 3) << c.name << ": every document closes";
        } else {
            EXPECT_EQ(ChildCount(), 3) << c.name << ": every window stays";
            EXPECT_EQ(CLetterDoc::s_nDestroyed, nDestroyedBefore) << c.name;
            EXPECT_TRUE(m_pSecond->IsModified()) << c.name;
            // What was saved before the cancel stays saved; the rest stays modified.
            EXPECT_EQ(m_pFirst->IsModified(), c.saved.empty()) << c.name;
            m_pFirst->SetModifiedFlag();
        }
    }
}

TEST_F(CloseFrameTest, AChildFrameAsksOnlyForItsOwnDocumentAndOnlyForItsLastView)
{
    // A second window on the first document: closing one of the two asks nothing.
    m_pMain->MDIActivate(FrameOf(m_pFirst));
    Command(ID_WINDOW_NEW);
    std::vector<std::string> texts;
    AnswerMessageBoxes({ IDCANCEL, IDNO }, &texts);
    m_pMain->MDIGetActive()->SendMessage(WM_CLOSE);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(ChildCount(), 3);

    // The last window on it asks; Cancel keeps it, No closes it and its document only.
    CMDIChildWnd* pLast = FrameOf(m_pFirst);
    pLast->SendMessage(WM_CLOSE);
    EXPECT_EQ(texts, std::vector<std::string> { "Save Changes to first.msg?" });
    EXPECT_EQ(ChildCount(), 3);
    pLast->SendMessage(WM_CLOSE);
    EXPECT_EQ(ChildCount(), 2);
    EXPECT_EQ(CLetterDoc::s_nDestroyed, 1);
    EXPECT_TRUE(m_pSecond->IsModified());
    EXPECT_TRUE(::IsWindow(m_hMain));
}

TEST_F(CloseFrameTest, OnlyTheRegisteredTemplatesDocumentsAreAskedAndAllAreDeleted)
{
    // A browser-like template that the application does not register (as the program's store and
    // address-book templates): its documents are left out of the save pass but still go with
    // their windows.
    CMultiDocTemplate* pBrowsers = MakeTemplate(IDR_ABOOKTYPE, RUNTIME_CLASS(CParcelDoc));
    CDocument* pBrowser = pBrowsers->OpenDocumentFile(nullptr);
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_STREQ(pBrowser->GetTitle(), "AddressBook1");
    pBrowser->SetModifiedFlag();
    std::vector<std::string> texts;
    AnswerMessageBoxes({ IDNO, IDNO, IDNO }, &texts);
    Command(ID_APP_EXIT);
    EXPECT_FALSE(::IsWindow(m_hMain));
    EXPECT_EQ(texts.size(), 2u) << "the two registered modified letters only";
    EXPECT_EQ(CLetterDoc::s_nDestroyed, 4) << "the browser's document goes with its window";
    int nLeft = 0;
    for (POSITION pos = pBrowsers->GetFirstDocPosition(); pos; pBrowsers->GetNextDoc(pos))
        ++nLeft;
    EXPECT_EQ(nLeft, 0);
    delete pBrowsers;
}

} // namespace
