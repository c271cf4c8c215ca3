// The hierarchy view on a real store with nested folders: expanding and collapsing by key and by
// mouse with the item data words they leave, open-folder lists, the rebuild after a folder is
// created, selection identifiers, and the Tab key.
#include "ControlsTestSupport.h"
#include "controls/HIERVIEW.h"

#include <string>

namespace {

// Also the key by which SelNotifications picks this list box's codes from the parent's log.
constexpr int kID = 300;

// Folders are identified by their entry ids, held as raw bytes in std::string. List indexes are
// looked up from them when needed, because every expansion or collapse shifts the rows below it.
class HierarchyViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The session, the default store and the Inbox used below are reached through theApp, so
        // the logon has to come before the first folder is made.
        Logon();
        // Inbox holds Alpha (which holds Deep) and Beta.
        m_alpha = MakeFolder(theApp.m_pfldrInBox, "Alpha");
        m_beta = MakeFolder(theApp.m_pfldrInBox, "Beta");
        // Deep needs an open parent object, not just Alpha's id. The reference is given up as soon
        // as the child exists.
        IMAPIFolder* pAlpha = Open(m_alpha);
        m_deep = MakeFolder(pAlpha, "Deep");
        pAlpha->Release();
        ASSERT_TRUE(m_hv.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT
                | LBS_DISABLENOSCROLL,
            CRect(0, 0, 250, 280), &m_parent, kID));
        LPMAPITABLE ptbl = nullptr;
        ASSERT_EQ(theApp.m_pSession->GetMsgStoresTable(0, &ptbl), S_OK);
        ASSERT_EQ(m_hv.SetRoot(MAPI_STORE, ptbl), S_OK);
        // SetRoot leaves the first row selected, so the selection's identifier is the store's.
        m_store = SelEntryID();
    }
    void TearDown() override
    {
        if (m_hv.m_hWnd)
            m_hv.DestroyWindow();
        // Delivers the notifications still queued from the folder changes after the view's window
        // is gone and before the base fixture is torn down.
        HrDispatchNotifications(0);
        ControlsTest::TearDown();
    }
    // Creates and saves the folder, then reads back its entry id, which is what the tests keep.
    // The checks are EXPECT because ASSERT can be used only in functions returning void.
    static std::string MakeFolder(IMAPIFolder* pParent, const char* pszName)
    {
        IMAPIFolder* pfldr = nullptr;
        EXPECT_EQ(
            pParent->CreateFolder(FOLDER_GENERIC, const_cast<LPSTR>(pszName), nullptr, nullptr, 0, &pfldr),
            S_OK);
        // The object stays open for reading after the save, which the GetProps call below needs.
        EXPECT_EQ(pfldr->SaveChanges(KEEP_OPEN_READONLY), S_OK);
        SizedSPropTagArray(1, tags) = { 1, { PR_ENTRYID } };
        ULONG c = 0;
        LPSPropValue pv = nullptr;
        EXPECT_EQ(pfldr->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pv), S_OK);
        // An entry id is binary and may contain zero bytes, so the string is built with an
        // explicit length. It must be copied before the buffer is freed.
        std::string eid(reinterpret_cast<char*>(pv[0].Value.bin.lpb), pv[0].Value.bin.cb);
        MAPIFreeBuffer(pv);
        pfldr->Release();
        return eid;
    }
    // The caller owns the returned reference and has to release it. MAPI_MODIFY is asked for
    // because the tests create subfolders in the folder.
    static IMAPIFolder* Open(const std::string& eid)
    {
        IMAPIFolder* pfldr = nullptr;
        ULONG ulType = 0;
        EXPECT_EQ(theApp.m_pDefaultStore->OpenEntry(ULONG(eid.size()), (LPENTRYID)eid.data(), nullptr,
                      MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pfldr)),
            S_OK);
        return pfldr;
    }
    // The tree as text: one line per item, two blanks per level, "+" after an expanded row.
    std::vector<std::string> Tree()
    {
        // Each line is rebuilt from the item's data word: LevelOf finds the table the row belongs
        // to, HvRow the position in it, and one row is then read from there. This moves the cursor
        // of the view's own tables, so nothing may rely on their position across a call.
        std::vector<std::string> lines;
        for (int i = 0; i < m_hv.GetCount(); ++i) {
            const DWORD dw = m_hv.ItemData(i);
            STableDescriptor* pTD = m_hv.LevelOf(i);
            std::string line(size_t(pTD ? pTD->m_nDepth * 2 : 0), ' ');
            LPSRowSet prws = nullptr;
            if (pTD && SUCCEEDED(pTD->m_ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(dw)), nullptr))
                && SUCCEEDED(pTD->m_ptbl->QueryRows(1, 0, &prws))) {
                // Item 0 gets a fixed word, so the expected trees do not depend on the store's
                // display name. For other rows the name is the third column of the view's table.
                if (prws->cRows == 1)
                    line += i == 0 ? "Store" : prws->aRow[0].lpProps[2].Value.lpszA;
                FreeRowSet(prws);
            }
            if (dw & hvExpanded)
                line += "+";
            lines.push_back(line);
        }
        return lines;
    }
    // Returns -1 along with a test failure when the folder is not in the list, for instance
    // because its parent is collapsed.
    int IndexOf(const std::string& eid)
    {
        int n = -1;
        EXPECT_EQ(m_hv.FindRowEntryID(ULONG(eid.size()), (LPENTRYID)eid.data(), &n), S_OK);
        return n;
    }
    // An empty string means that the call failed. The identifier arrives in a buffer that the
    // caller frees, so it is copied first.
    std::string SelEntryID(ULONG* pulType = nullptr)
    {
        ULONG cb = 0;
        LPENTRYID peid = nullptr;
        if (FAILED(m_hv.GetSelEntryID(&cb, &peid, pulType)))
            return {};
        std::string eid(reinterpret_cast<char*>(peid), cb);
        MAPIFreeBuffer(peid);
        return eid;
    }
    int Levels() const
    {
        // A collapsed level leaves a null slot behind, so GetLevelCount alone may be higher than
        // the number of open levels.
        int c = 0;
        for (int i = 0; i < m_hv.GetLevelCount(); ++i)
            c += m_hv.GetLevel(i) != nullptr;
        return c;
    }
    int RowHeight() const { return m_hv.GetItemHeight(0); }
    // The middle of a row, so that a click does not land on a border between two. With rows 16
    // high, index 3 gives 3 * 16 + 8 = 56. This holds while the list is not scrolled.
    QPoint At(int nIndex, int x) const { return QPoint(x, nIndex * RowHeight() + RowHeight() / 2); }
    // Expands store, Inbox and Alpha.
    void OpenInboxAndAlpha()
    {
        // Top down, since a folder has no index before its parent is open. The store must be
        // collapsed on entry: ExpandRow fails on a row that is already expanded.
        ASSERT_TRUE(m_hv.ExpandRow(0));
        ASSERT_TRUE(m_hv.ExpandRow(IndexOf(std::string(Inbox()))));
        ASSERT_TRUE(m_hv.ExpandRow(IndexOf(m_alpha)));
    }
    static std::string Inbox()
    {
        SizedSPropTagArray(1, tags) = { 1, { PR_ENTRYID } };
        ULONG c = 0;
        LPSPropValue pv = nullptr;
        EXPECT_EQ(theApp.m_pfldrInBox->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pv), S_OK);
        std::string eid(reinterpret_cast<char*>(pv[0].Value.bin.lpb), pv[0].Value.bin.cb);
        MAPIFreeBuffer(pv);
        return eid;
    }

    CHierarchyView m_hv;
    std::string m_store, m_alpha, m_beta, m_deep;
    // The parent's selection and double-click notifications (the list box also reports focus).
    std::vector<WORD> SelNotifications() const
    {
        // The codes stay in the order the parent got them and pile up over a whole test, as
        // nothing here clears the log.
        std::vector<WORD> codes;
        for (WORD w : m_parent.Notifications(kID))
            if (w == LBN_SELCHANGE || w == LBN_DBLCLK)
                codes.push_back(w);
        return codes;
    }
};

using Lines = std::vector<std::string>;

TEST_F(HierarchyViewTest, RootRowIsSelectedWithItsIdentifierAndType)
{
    EXPECT_EQ(Tree(), Lines { "Store" });
    // Row 0 of slot 0, not expanded, so all the bits are clear.
    EXPECT_EQ(m_hv.ItemData(0), 0u);
    ULONG ulType = 0;
    const std::string eid = SelEntryID(&ulType);
    EXPECT_FALSE(eid.empty());
    EXPECT_EQ(ulType, ULONG(MAPI_STORE));
    EXPECT_EQ(m_hv.GetCurSel(), 0);
    // Programmatic selection does not notify.
    EXPECT_EQ(SelNotifications(), std::vector<WORD> {});
}

TEST_F(HierarchyViewTest, ExpandingAndCollapsingBuildTheTreeWithItsItemData)
{
    OpenInboxAndAlpha();
    EXPECT_EQ(Tree(),
        (Lines { "Store+", "  Deleted Mail", "  Inbox+", "    Alpha+", "      Deep", "    Beta", "  Outbox",
            "  Sent Mail" }));
    // Bits 0-15 the row, 16-30 the level's slot, 31 expanded.
    EXPECT_EQ(m_hv.ItemData(0), 0x80000000u);
    EXPECT_EQ(m_hv.ItemData(1), 0x00010000u);
    // Inbox: 0x80000000 for expanded, 0x00010000 for slot 1, and row 1 because Deleted Mail is row
    // 0 of the same level.
    EXPECT_EQ(m_hv.ItemData(2), 0x80010001u);
    EXPECT_EQ(m_hv.ItemData(3), 0x80020000u);
    EXPECT_EQ(m_hv.ItemData(4), 0x00030000u);
    // Beta is item 5 in the list but row 1 of slot 2. Rows are counted within their own table, and
    // Deep, drawn between Alpha and Beta, belongs to slot 3.
    EXPECT_EQ(m_hv.ItemData(5), 0x00020001u);
    EXPECT_EQ(m_hv.ItemData(6), 0x00010002u);
    EXPECT_EQ(m_hv.ItemData(7), 0x00010003u);
    EXPECT_EQ(Levels(), 4);

    // The cases run in order on one tree. Collapsing Inbox closes its own level and Alpha's, 4 - 2
    // = 2; opening it again adds one, since Alpha comes back collapsed.
    struct {
        const char* name;
        char ch;
        int nIndex;
        Lines tree;
        int cLevels;
    } const kCases[] = {
        { "+ on an expanded row changes nothing", '+', 2,
            { "Store+", "  Deleted Mail", "  Inbox+", "    Alpha+", "      Deep", "    Beta", "  Outbox",
                "  Sent Mail" },
            4 },
        { "- on a collapsed row changes nothing", '-', 5,
            { "Store+", "  Deleted Mail", "  Inbox+", "    Alpha+", "      Deep", "    Beta", "  Outbox",
                "  Sent Mail" },
            4 },
        { "- collapses the whole subtree and its levels", '-', 2,
            { "Store+", "  Deleted Mail", "  Inbox", "  Outbox", "  Sent Mail" }, 2 },
        { "+ expands again, its sub-levels closed", '+', 2,
            { "Store+", "  Deleted Mail", "  Inbox+", "    Alpha", "    Beta", "  Outbox", "  Sent Mail" },
            3 },
        { "Enter toggles", '\r', 2, { "Store+", "  Deleted Mail", "  Inbox", "  Outbox", "  Sent Mail" }, 2 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The keys act on the selected row, so it has to be selected before the character is sent.
        m_hv.SelectRow(c.nIndex);
        Char(m_hv.m_hWnd, c.ch);
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_EQ(Levels(), c.cLevels);
    }
    // The calls themselves: expanding an expanded row fails, collapsing a collapsed one succeeds.
    EXPECT_FALSE(m_hv.ExpandRow(0));
    // Item 1 is Deleted Mail, which was not opened in this test.
    EXPECT_TRUE(m_hv.CollapseRow(1));
    // A freed slot is taken by the next level.
    ASSERT_TRUE(m_hv.ExpandRow(2));
    // Only slots 0 and 1 are in use after the last collapse, so Inbox's folders return to slot 2.
    // Item 3 is Alpha, the first of them.
    EXPECT_EQ(HvSlot(m_hv.ItemData(3)), 2);
}

TEST_F(HierarchyViewTest, TheOutlineBoxTogglesEvenWithoutSubfolders)
{
    ASSERT_TRUE(m_hv.ExpandRow(0));
    // Beta has no index until Inbox is open, so the lambda expands first and looks up afterwards.
    const int iBeta = [&] {
        m_hv.ExpandRow(IndexOf(Inbox()));
        return IndexOf(m_beta);
    }();
    ASSERT_EQ(Tree()[size_t(iBeta)], "    Beta");
    const int cLevels = Levels();
    // Beta is at depth 2: its box spans x 36..51.
    Click(m_hv.m_hWnd, At(iBeta, 40));
    EXPECT_EQ(Tree()[size_t(iBeta)], "    Beta+");
    EXPECT_EQ(Levels(), cLevels + 1); // an empty level
    EXPECT_EQ(m_hv.GetCurSel(), iBeta);
    EXPECT_EQ(SelEntryID(), m_beta);
    // The click both selects and toggles, yet the parent hears of the selection once and gets
    // nothing for the toggle.
    EXPECT_EQ(SelNotifications(), std::vector<WORD> { LBN_SELCHANGE });
    // Collapsing it deletes the empty level too.
    Click(m_hv.m_hWnd, At(iBeta, 40));
    EXPECT_EQ(Tree()[size_t(iBeta)], "    Beta");
    EXPECT_EQ(Levels(), cLevels);
    // A click beside the box selects without toggling; a double-click there toggles.
    Click(m_hv.m_hWnd, At(iBeta, 120));
    EXPECT_EQ(Tree()[size_t(iBeta)], "    Beta");
    DoubleClick(m_hv.m_hWnd, At(iBeta, 120));
    EXPECT_EQ(Tree()[size_t(iBeta)], "    Beta+");
    // Just the last code is compared, because the log still holds those of the earlier clicks.
    EXPECT_EQ(SelNotifications().back(), WORD(LBN_DBLCLK));
}

TEST_F(HierarchyViewTest, OpenFolderListsNameTheExpandedRowsBelowALevel)
{
    OpenInboxAndAlpha(); // slots: 0 root, 1 the store's folders, 2 Inbox's, 3 Alpha's
    auto list = [&](int nSlot, BOOL* pfResult) {
        LPFLATENTRYLIST pList = nullptr;
        std::vector<std::string> eids;
        *pfResult = m_hv.GetOpenFolderList(nSlot, &pList);
        // A failed call and an empty list both give an empty vector, so the caller has to look at
        // *pfResult to tell them apart.
        if (!*pfResult)
            return eids;
        ULONG cbSeen = 0;
        const BYTE* pb = pList->abEntries;
        for (ULONG i = 0; i < pList->cEntries; ++i) {
            ULONG cb = 0;
            // Entries are packed one after another as a 4-byte length and that many bytes, without
            // padding: an id of 46 bytes puts the next length 50 bytes on. A length may thus lie
            // at an odd address, hence memcpy.
            std::memcpy(&cb, pb, 4);
            eids.emplace_back(reinterpret_cast<const char*>(pb + 4), cb);
            pb += 4 + cb;
            cbSeen += 4 + cb;
        }
        // cbEntries includes the length fields as well as the ids.
        EXPECT_EQ(pList->cbEntries, cbSeen);
        MAPIFreeBuffer(pList);
        return eids;
    };
    // The fourth case opens Beta, which adds slot 4 for its empty level. The last case needs that:
    // slot 4 exists but has no rows, so the call fails, whereas slot 3 shows Deep, with nothing
    // open below it, and gives an empty list.
    struct {
        const char* name;
        std::function<void()> act;
        int nSlot;
        BOOL fResult;
        std::vector<std::string> eids;
    } const kCases[] = {
        { "the root lists every expanded row", [] {}, 0, TRUE, { m_store, Inbox(), m_alpha } },
        { "the store's folders list Inbox and Alpha", [] {}, 1, TRUE, { Inbox(), m_alpha } },
        { "a level with nothing open below is empty", [] {}, 3, TRUE, {} },
        { "an expanded row without subfolders counts", [&] { m_hv.ExpandRow(IndexOf(m_beta)); }, 2, TRUE,
            { m_alpha, m_beta } },
        { "a level that shows no rows has no list", [] {}, 4, FALSE, {} },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.act();
        BOOL fResult = FALSE;
        EXPECT_EQ(list(c.nSlot, &fResult), c.eids);
        EXPECT_EQ(fResult, c.fResult);
    }
}

TEST_F(HierarchyViewTest, ANewFolderAppearsWithOpenFoldersAndTheSelectionKept)
{
    struct {
        const char* name;
        std::string* pSelected;
    } const kCases[] = {
        { "a plain folder selected", &m_beta },
        { "an expanded folder selected", &m_alpha },
    };
    int nCase = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Setting the root anew returns the tree to a single collapsed row, which
        // OpenInboxAndAlpha requires; in the second round the tree of the first would still be
        // open.
        m_hv.SetRoot(MAPI_STORE, [] {
            LPMAPITABLE ptbl = nullptr;
            theApp.m_pSession->GetMsgStoresTable(0, &ptbl);
            return ptbl;
        }());
        OpenInboxAndAlpha();
        // Works off notifications already waiting, so that a late rebuild cannot move the rows
        // between finding the index and checking the selection.
        HrDispatchNotifications(0);
        // At depth 2 the box ends at x 51, so x 150 selects the folder without toggling it.
        Click(m_hv.m_hWnd, At(IndexOf(*c.pSelected), 150));
        ASSERT_EQ(SelEntryID(), *c.pSelected);
        // The name sorts before Alpha, so the new row pushes the selected one down. The number
        // keeps the second folder apart from the first, which is still in the store.
        const std::string name = "Aardvark" + std::to_string(nCase++);
        MakeFolder(theApp.m_pfldrInBox, name.c_str());
        // The view learns of the new folder during this call, so the tree must not be read before
        // it.
        HrDispatchNotifications(0);
        Lines expected { "Store+", "  Deleted Mail", "  Inbox+", "    Aardvark0", "    Alpha+", "      Deep",
            "    Beta", "  Outbox", "  Sent Mail" };
        // nCase has already been incremented, so 2 means the second round. Position 4 is just
        // after Aardvark0, which follows the store, Deleted Mail and Inbox.
        if (nCase == 2)
            expected.insert(expected.begin() + 4, "    Aardvark1");
        EXPECT_EQ(Tree(), expected);
        // The selected folder moved down a row, and the selection with it.
        EXPECT_EQ(m_hv.GetCurSel(), IndexOf(*c.pSelected));
        EXPECT_EQ(SelEntryID(), *c.pSelected);
    }
}

TEST_F(HierarchyViewTest, AnOpenLevelWithoutRowsIsNotRebuiltButItsParentKeepsItOpen)
{
    ASSERT_TRUE(m_hv.ExpandRow(0));
    ASSERT_TRUE(m_hv.ExpandRow(IndexOf(Inbox())));
    ASSERT_TRUE(m_hv.ExpandRow(IndexOf(m_beta)));
    HrDispatchNotifications(0);
    const Lines before = Tree();
    ASSERT_EQ(before,
        (Lines {
            "Store+", "  Deleted Mail", "  Inbox+", "    Alpha", "    Beta+", "  Outbox", "  Sent Mail" }));
    // Slots 0 to 2 hold the root, the store's folders and Inbox's, so slot 3 is Beta's empty
    // level.
    STableDescriptor* pEmpty = m_hv.GetLevel(3);
    ASSERT_NE(pEmpty, nullptr);

    // A row added to the empty level alone: there is no first item to rebuild from.
    NOTIFICATION notif {};
    // The notification is made by hand and passed straight to the view, because a real new
    // subfolder would also change Beta's row in the level above and bring about the rebuild tested
    // next.
    notif.ulEventType = fnevTableModified;
    notif.info.tab.ulTableEvent = TABLE_ROW_ADDED;
    EXPECT_EQ(m_hv.OnTableChanged(pEmpty, 1, &notif), 0u);
    EXPECT_EQ(Tree(), before);

    // A real subfolder of Beta also changes Beta's row in Inbox's level: that rebuild opens Beta
    // again, now with its new child, and the old empty level is gone.
    IMAPIFolder* pBeta = Open(m_beta);
    MakeFolder(pBeta, "Gamma");
    pBeta->Release();
    HrDispatchNotifications(0);
    EXPECT_EQ(Tree(),
        (Lines { "Store+", "  Deleted Mail", "  Inbox+", "    Alpha", "    Beta+", "      Gamma", "  Outbox",
            "  Sent Mail" }));
    // Still four, as Beta's new level replaces the empty one instead of adding to it.
    EXPECT_EQ(Levels(), 4);
}

TEST_F(HierarchyViewTest, RowsDrawTheirNamesIndentedInTheSelectionColours)
{
    OpenInboxAndAlpha();
    const int iAlpha = IndexOf(m_alpha);
    Click(m_hv.m_hWnd, At(iAlpha, 150));
    QImage img = Grab(m_hv.m_hWnd);
    const QRgb window = Rgb(::GetSysColor(COLOR_WINDOW));
    const QRgb highlight = Rgb(::GetSysColor(COLOR_HIGHLIGHT));
    // The text rectangle starts at depth x 16 + 40; the selected row fills it with the highlight.
    const int cy = RowHeight();
    // x 200 lies beyond the short names and inside the 250 wide list, so the pixel shows the row's
    // bare background.
    EXPECT_EQ(img.pixel(200, iAlpha * cy + cy / 2), highlight);
    // The row below is Deep, which is not selected.
    EXPECT_EQ(img.pixel(200, (iAlpha + 1) * cy + cy / 2), window);
    // Left of the indent is the window colour even on the selected row.
    EXPECT_EQ(img.pixel(2, iAlpha * cy + cy / 2), window);
    // The name is drawn: some pixel of the row's text area is neither background.
    bool fText = false;
    // Alpha is at depth 2, so its text starts at 2 * 16 + 4 + 40 = 76 and the search covers x 76
    // to 115. On the selected row the background there is the highlight, so any other colour is
    // text.
    const int xText = 2 * 16 + 4 + 40;
    for (int x = xText; x < xText + 40 && !fText; ++x)
        for (int y = iAlpha * cy + 2; y < iAlpha * cy + cy - 2 && !fText; ++y)
            fText = img.pixel(x, y) != highlight;
    EXPECT_TRUE(fText);
}

TEST_F(HierarchyViewTest, TabGoesToTheParent)
{
    // Removes what the set-up logged, so a WM_CHAR found afterwards comes from this key. 9 is the
    // tab character.
    m_parent.m_log.clear();
    Char(m_hv.m_hWnd, '\t');
    bool fTab = false;
    for (const SParentMsg& m : m_parent.m_log)
        fTab = fTab || (m.message == WM_CHAR && m.wParam == 9);
    EXPECT_TRUE(fTab);
}

} // namespace
