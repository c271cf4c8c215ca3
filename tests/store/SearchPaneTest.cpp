// Edit > Find... in the store browser: Ctrl+Shift+F opens a search-results window over the
// selected folder; typing in its bar narrows the results at every key; the fields, "unread only",
// "with attachments" and the dates narrow them too, a bad date is said; the results' pane deletes
// real messages and follows new ones.
#include "StoreFixture.h"

#include "store/SEARCHDOC.h"
#include "store/SEARCHFRM.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

class SearchPaneTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        AddMessages(m_zeta,
            {
                { "Budget review" },
                { "Lunch menu", "Bob Baker", true },
                { "Budget draft", "Carol Jones", false, true },
                { "Travel plans", "Dan Dorn", true },
            });
        ClickTreeRow(RowNamed("Zeta"));
        ASSERT_EQ(SelectedFolderId(), m_zeta);
    }

    // Ctrl+Shift+F in the folder tree, as the message loop delivers it.
    CSearchFrame* OpenFind()
    {
        tlv::win::detail::NoteKey(VK_CONTROL, true);
        tlv::win::detail::NoteKey(VK_SHIFT, true);
        PressKey(m_browser.Tree().m_hWnd, 'F');
        tlv::win::detail::NoteKey(VK_SHIFT, false);
        tlv::win::detail::NoteKey(VK_CONTROL, false);
        Settle();
        return dynamic_cast<CSearchFrame*>(MainFrame()->GetActiveFrame());
    }

    static HWND Field(CSearchFrame* pFrame, UINT nID) { return pFrame->GetBar().GetDlgItem(nID)->m_hWnd; }

    // Types text into a field of the bar, key by key.
    static void Type(CSearchFrame* pFrame, UINT nID, const char* pszText)
    {
        HWND h = Field(pFrame, nID);
        ::SetFocus(h);
        QTest::keyClick(WidgetOf(h), Qt::Key_End);
        Pump();
        // A key at a time, each taken in before the next, as a user types.
        for (const char* p = pszText; *p; ++p) {
            QTest::keyClick(WidgetOf(h), *p);
            Pump();
        }
        AwaitSearch();
    }
    // Lets the bar's pause in typing pass, so that it searches.
    static void AwaitSearch()
    {
        QTest::qWait(250);
        Settle();
    }
    static void Clear(CSearchFrame* pFrame, UINT nID)
    {
        ::SetWindowText(Field(pFrame, nID), "");
        AwaitSearch();
    }
    static void Toggle(CSearchFrame* pFrame, UINT nID)
    {
        ::SendMessage(Field(pFrame, nID), BM_CLICK, 0, 0);
        AwaitSearch();
    }

    // The subjects of the results' list, from the table it shows.
    static std::multiset<std::string> Results(CSearchFrame* pFrame)
    {
        std::multiset<std::string> out;
        LPMAPITABLE ptbl = nullptr;
        if (FAILED(pFrame->GetResults()->GetList().GetTable(&ptbl)) || !ptbl)
            return { "(no table)" };
        EXPECT_EQ(ptbl->SeekRow(BOOKMARK_BEGINNING, 0, nullptr), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(100, 0, &prws), S_OK);
        for (ULONG r = 0; prws && r < prws->cRows; ++r)
            for (ULONG c = 0; c < prws->aRow[r].cValues; ++c)
                if (prws->aRow[r].lpProps[c].ulPropTag == PR_SUBJECT)
                    out.insert(prws->aRow[r].lpProps[c].Value.lpszA);
        if (prws)
            FreeRowSet(prws);
        EXPECT_EQ(pFrame->GetResults()->GetList().GetCount(), LONG(out.size()));
        return out;
    }
    static std::string Status(CSearchFrame* pFrame)
    {
        char sz[256] = "";
        ::GetWindowText(Field(pFrame, IDC_SEARCH_STATUS), sz, sizeof sz);
        return sz;
    }
};

TEST_F(SearchPaneTest, TypingNarrowsTheResultsAtEveryKey)
{
    CSearchFrame* pFrame = OpenFind();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(::GetFocus(), Field(pFrame, IDC_SEARCH_WORDS));
    // Nothing typed: the whole folder, in the same columns as a folder's pane.
    EXPECT_EQ(Results(pFrame).size(), 4u);
    EXPECT_EQ(pFrame->GetResults()->GetColumnCount(), m_browser.pContents->GetColumnCount());

    Type(pFrame, IDC_SEARCH_WORDS, "b"); // a word of one letter: that word only
    EXPECT_EQ(Results(pFrame), std::multiset<std::string> {});
    Type(pFrame, IDC_SEARCH_WORDS, "o"); // Bob Baker's lunch
    EXPECT_EQ(Results(pFrame), (std::multiset<std::string> { "Lunch menu" }));
    Clear(pFrame, IDC_SEARCH_WORDS);
    Type(pFrame, IDC_SEARCH_WORDS, "budg");
    EXPECT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget review", "Budget draft" }));
    EXPECT_EQ(Status(pFrame), "2 messages found.");
    Type(pFrame, IDC_SEARCH_WORDS, " dr");
    EXPECT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget draft" }));
    Clear(pFrame, IDC_SEARCH_WORDS);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::multiset<std::string> expected;
    } cases[] = {
        { "from", [&] { Type(pFrame, IDC_SEARCH_FROM, "carol"); }, { "Budget draft" } },
        { "from cleared", [&] { Clear(pFrame, IDC_SEARCH_FROM); },
            { "Budget review", "Lunch menu", "Budget draft", "Travel plans" } },
        { "subject", [&] { Type(pFrame, IDC_SEARCH_SUBJECT, "plan"); }, { "Travel plans" } },
        { "subject cleared", [&] { Clear(pFrame, IDC_SEARCH_SUBJECT); },
            { "Budget review", "Lunch menu", "Budget draft", "Travel plans" } },
        { "unread only", [&] { Toggle(pFrame, IDC_SEARCH_UNREAD); }, { "Budget review", "Budget draft" } },
        { "and with attachments", [&] { Toggle(pFrame, IDC_SEARCH_ATTACH); }, { "Budget draft" } },
        { "both off",
            [&] {
                Toggle(pFrame, IDC_SEARCH_UNREAD);
                Toggle(pFrame, IDC_SEARCH_ATTACH);
            },
            { "Budget review", "Lunch menu", "Budget draft", "Travel plans" } },
        // Every message was delivered on 1994-03-05.
        { "since the day after", [&] { Type(pFrame, IDC_SEARCH_SINCE, "1994-03-06"); }, {} },
        { "until that day",
            [&] {
                Clear(pFrame, IDC_SEARCH_SINCE);
                Type(pFrame, IDC_SEARCH_UNTIL, "1994-03-05");
            },
            { "Budget review", "Lunch menu", "Budget draft", "Travel plans" } },
        { "until the day before",
            [&] {
                Clear(pFrame, IDC_SEARCH_UNTIL);
                Type(pFrame, IDC_SEARCH_UNTIL, "1994-03-04");
            },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Results(pFrame), c.expected) << Status(pFrame);
    }
    Clear(pFrame, IDC_SEARCH_UNTIL);
    Type(pFrame, IDC_SEARCH_SINCE, "1994-02-30");
    EXPECT_EQ(Status(pFrame), "Write dates as year-month-day, for example 2026-12-31.");
    EXPECT_EQ(Results(pFrame).size(), 4u) << "a date that cannot be read restricts nothing";
}

TEST_F(SearchPaneTest, TheResultsDeleteRealMessagesAndFollowNewOnes)
{
    CSearchFrame* pFrame = OpenFind();
    ASSERT_NE(pFrame, nullptr);
    Type(pFrame, IDC_SEARCH_WORDS, "budget");
    ASSERT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget review", "Budget draft" }));

    AddMessages(m_zeta, { { "Budget final" }, { "Unrelated" } });
    Settle();
    EXPECT_EQ(
        Results(pFrame), (std::multiset<std::string> { "Budget review", "Budget draft", "Budget final" }));

    // Delete acts on the selected row's real message in its folder.
    CMessageTableView& list = pFrame->GetResults()->GetList();
    ASSERT_EQ(list.SetSelIndex(BOOKMARK_BEGINNING, 0, TRUE), S_OK);
    pFrame->SetActiveView(pFrame->GetResults());
    pFrame->SendMessage(WM_COMMAND, ID_FILE_DELETE, 0);
    Settle();
    // The first row in the folder's order is the oldest match.
    EXPECT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget draft", "Budget final" }));
    std::vector<std::string> subjects = Subjects(m_zeta);
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects,
        (std::vector<std::string> {
            "Budget draft", "Budget final", "Lunch menu", "Travel plans", "Unrelated" }));
}

TEST_F(SearchPaneTest, AllFoldersSearchesTheStoreAndDeletesFromEachFolder)
{
    AddMessages(m_deep, { { "Budget archive", "Eve Evans" } });
    CSearchFrame* pFrame = OpenFind();
    ASSERT_NE(pFrame, nullptr);
    Type(pFrame, IDC_SEARCH_WORDS, "budget");
    EXPECT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget review", "Budget draft" }));
    Toggle(pFrame, IDC_SEARCH_ALLFOLDERS);
    EXPECT_EQ(
        Results(pFrame), (std::multiset<std::string> { "Budget review", "Budget draft", "Budget archive" }));
    Type(pFrame, IDC_SEARCH_FROM, "eve");
    ASSERT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget archive" }));

    // Delete takes the message from the folder that holds it.
    ASSERT_EQ(pFrame->GetResults()->GetList().SetSelIndex(BOOKMARK_BEGINNING, 0, TRUE), S_OK);
    pFrame->SetActiveView(pFrame->GetResults());
    pFrame->SendMessage(WM_COMMAND, ID_FILE_DELETE, 0);
    Settle();
    EXPECT_EQ(Subjects(m_deep), std::vector<std::string> {});
    EXPECT_EQ(Subjects(m_zeta).size(), 4u);
    EXPECT_EQ(Results(pFrame), std::multiset<std::string> {});
    Toggle(pFrame, IDC_SEARCH_THISFOLDER);
    Clear(pFrame, IDC_SEARCH_FROM);
    EXPECT_EQ(Results(pFrame), (std::multiset<std::string> { "Budget review", "Budget draft" }));
}

} // namespace
