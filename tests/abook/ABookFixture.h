// The fixture of the address-book browser's tests: the whole program started on a scratch
// profile whose personal address book gets mail users, a distribution list and a subcontainer
// with an entry of its own; an address-book window opened through View > Address Book; readers
// of its tree and list; and the store browser's input helpers.
#pragma once

#include "StoreFixture.h"
#include "abook/ABCNTRVW.h"
#include "abook/ABOOKDOC.h"
#include "abook/ABOOKFRM.h"
#include "abook/ABOOKVW.h"
#include "mapi/abook/PabDatabase.h"

#include <atomic>
#include <filesystem>

// An address book over the real one that refuses what a test asks: opening the root container,
// NewEntry, Details (S_OK: passed on).
class CFaultyAddrBook final : public IAddrBook {
public:
    // Takes over the caller's reference to pInner: there is no AddRef here, and Release gives that
    // reference back when the wrapper's own count reaches zero. A test can therefore put the
    // wrapper straight into theApp.m_pAdrBook in place of the pointer it was made from.
    explicit CFaultyAddrBook(IAddrBook* pInner)
        : m_pInner(pInner)
    {
    }
    // The three switches start in the passing state, so a fresh wrapper behaves like the book it
    // holds. They are read at call time, so a test may change them between two commands.
    bool m_fRootFails = false;
    HRESULT m_hrNewEntry = S_OK;
    HRESULT m_hrDetails = S_OK;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The answer comes from the inner book, and so does its reference count. Calls made
        // through a pointer got here go past the wrapper and its refusals.
        return m_pInner->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the object may be deleted before the return. At
        // zero the inner book is released first, while m_pInner can still be read.
        ULONG c = --m_cRef;
        if (c == 0) {
            m_pInner->Release();
            delete this;
        }
        return c;
    }
    STDMETHODIMP GetLastError(HRESULT hr, ULONG f, LPMAPIERROR* pp) override
    {
        return m_pInner->GetLastError(hr, f, pp);
    }
    STDMETHODIMP SaveChanges(ULONG f) override { return m_pInner->SaveChanges(f); }
    STDMETHODIMP GetProps(LPSPropTagArray t, ULONG f, ULONG* c, LPSPropValue* pp) override
    {
        return m_pInner->GetProps(t, f, c, pp);
    }
    STDMETHODIMP GetPropList(ULONG f, LPSPropTagArray* pp) override { return m_pInner->GetPropList(f, pp); }
    STDMETHODIMP OpenProperty(ULONG t, LPCIID i, ULONG o, ULONG f, LPUNKNOWN* pp) override
    {
        return m_pInner->OpenProperty(t, i, o, f, pp);
    }
    STDMETHODIMP SetProps(ULONG c, LPSPropValue v, LPSPropProblemArray* pp) override
    {
        return m_pInner->SetProps(c, v, pp);
    }
    STDMETHODIMP DeleteProps(LPSPropTagArray t, LPSPropProblemArray* pp) override
    {
        return m_pInner->DeleteProps(t, pp);
    }
    STDMETHODIMP CopyTo(ULONG a, LPCIID b, LPSPropTagArray c, ULONG_PTR d, LPMAPIPROGRESS e, LPCIID f,
        LPVOID g, ULONG h, LPSPropProblemArray* i) override
    {
        return m_pInner->CopyTo(a, b, c, d, e, f, g, h, i);
    }
    STDMETHODIMP CopyProps(LPSPropTagArray a, ULONG_PTR b, LPMAPIPROGRESS c, LPCIID d, LPVOID e, ULONG f,
        LPSPropProblemArray* g) override
    {
        return m_pInner->CopyProps(a, b, c, d, e, f, g);
    }
    STDMETHODIMP GetNamesFromIDs(LPSPropTagArray* a, LPGUID b, ULONG c, ULONG* d, LPMAPINAMEID** e) override
    {
        return m_pInner->GetNamesFromIDs(a, b, c, d, e);
    }
    STDMETHODIMP GetIDsFromNames(ULONG a, LPMAPINAMEID* b, ULONG c, LPSPropTagArray* d) override
    {
        return m_pInner->GetIDsFromNames(a, b, c, d);
    }
    STDMETHODIMP OpenEntry(ULONG cb, LPENTRYID e, LPCIID i, ULONG f, ULONG* t, LPUNKNOWN* pp) override
    {
        // An entry identifier of zero length asks for the root container, so the refusal is
        // limited to that case. Containers and entries opened by identifier still work while
        // m_fRootFails is set. The out pointer is cleared so that the caller finds no object
        // beside the error.
        if (cb == 0 && m_fRootFails) {
            *pp = nullptr;
            return MAPI_E_NO_ACCESS;
        }
        return m_pInner->OpenEntry(cb, e, i, f, t, pp);
    }
    STDMETHODIMP CompareEntryIDs(ULONG a, LPENTRYID b, ULONG c, LPENTRYID d, ULONG e, ULONG* f) override
    {
        return m_pInner->CompareEntryIDs(a, b, c, d, e, f);
    }
    STDMETHODIMP Advise(ULONG a, LPENTRYID b, ULONG c, LPMAPIADVISESINK d, ULONG* e) override
    {
        return m_pInner->Advise(a, b, c, d, e);
    }
    STDMETHODIMP Unadvise(ULONG c) override { return m_pInner->Unadvise(c); }
    STDMETHODIMP CreateOneOff(LPCSTR a, LPCSTR b, LPCSTR c, ULONG d, ULONG* e, LPENTRYID* f) override
    {
        return m_pInner->CreateOneOff(a, b, c, d, e, f);
    }
    STDMETHODIMP NewEntry(
        ULONG_PTR a, ULONG b, ULONG c, LPENTRYID d, ULONG e, LPENTRYID f, ULONG* g, LPENTRYID* h) override
    {
        // A failure code is returned before the inner book is asked, so no dialog of its own comes
        // up. Success codes do not refuse: with S_OK, or a warning, the call goes through.
        if (FAILED(m_hrNewEntry))
            return m_hrNewEntry;
        return m_pInner->NewEntry(a, b, c, d, e, f, g, h);
    }
    STDMETHODIMP ResolveName(ULONG_PTR a, ULONG b, LPCSTR c, LPADRLIST d) override
    {
        return m_pInner->ResolveName(a, b, c, d);
    }
    STDMETHODIMP Address(ULONG_PTR* a, LPADRPARM b, LPADRLIST* c) override
    {
        return m_pInner->Address(a, b, c);
    }
    STDMETHODIMP Details(ULONG_PTR* a, LPFNDISMISS b, LPVOID c, ULONG d, LPENTRYID e, LPFNBUTTON f, LPVOID g,
        LPCSTR h, ULONG i) override
    {
        // Works like NewEntry. MAPI_E_USER_CANCEL is a failure code as well, so a test can play a
        // cancelled dialog without showing one.
        if (FAILED(m_hrDetails))
            return m_hrDetails;
        return m_pInner->Details(a, b, c, d, e, f, g, h, i);
    }
    STDMETHODIMP RecipOptions(ULONG_PTR a, ULONG b, LPADRENTRY c) override
    {
        return m_pInner->RecipOptions(a, b, c);
    }
    STDMETHODIMP QueryDefaultRecipOpt(LPCSTR a, ULONG b, ULONG* c, LPSPropValue* d) override
    {
        return m_pInner->QueryDefaultRecipOpt(a, b, c, d);
    }
    STDMETHODIMP GetPAB(ULONG* a, LPENTRYID* b) override { return m_pInner->GetPAB(a, b); }
    STDMETHODIMP SetPAB(ULONG a, LPENTRYID b) override { return m_pInner->SetPAB(a, b); }
    STDMETHODIMP GetDefaultDir(ULONG* a, LPENTRYID* b) override { return m_pInner->GetDefaultDir(a, b); }
    STDMETHODIMP SetDefaultDir(ULONG a, LPENTRYID b) override { return m_pInner->SetDefaultDir(a, b); }
    STDMETHODIMP GetSearchPath(ULONG a, LPSRowSet* b) override { return m_pInner->GetSearchPath(a, b); }
    STDMETHODIMP SetSearchPath(ULONG a, LPSRowSet b) override { return m_pInner->SetSearchPath(a, b); }
    STDMETHODIMP PrepareRecips(ULONG a, LPSPropTagArray b, LPADRLIST c) override
    {
        return m_pInner->PrepareRecips(a, b, c);
    }

private:
    // Private, so the wrapper can neither live on the stack nor be deleted from outside: it is
    // made with new and ends in Release.
    ~CFaultyAddrBook() = default;
    IAddrBook* m_pInner;
    // Starts at 1, which is the reference held by whoever made the object.
    std::atomic<ULONG> m_cRef { 1 };
};

// One address-book window.
struct SABook {
    // The pointers are borrowed from the window and hold nothing alive. They are all null when the
    // active frame is not an address-book frame, and a pane's pointer is null when the splitter
    // has no such pane. Tree and List do not check, so test pFrame and the panes before calling
    // them.
    CABookFrame* pFrame = nullptr;
    CABookDoc* pDoc = nullptr;
    CABookView* pContainers = nullptr;
    CABListView* pEntries = nullptr;
    CABookTableView& Tree() const { return pContainers->GetTree(); }
    CMailUserTableView& List() const { return pEntries->GetList(); }
};

class ABookTest : public StoreTest {
protected:
    // The order matters: the personal address book's identifier is needed to make the
    // subcontainer, and all entries exist before the window opens and reads them.
    void SetUp() override
    {
        // A failed ASSERT in the base only leaves the base's own function, so the fatal state has
        // to be asked for before going on.
        StoreTest::SetUp();
        if (HasFatalFailure())
            return;
        // The personal address book: Ann Archer, Bob Baker and the list Team at the top, and a
        // subcontainer Friends holding Fred Foster.
        m_pab = PabId();
        ASSERT_FALSE(m_pab.empty());
        m_friends = MakeSubcontainer("Friends");
        ASSERT_FALSE(m_friends.empty());
        MakeEntry(m_pab, PR_DEF_CREATE_MAILUSER, "Ann Archer", "ann@example.org");
        MakeEntry(m_pab, PR_DEF_CREATE_MAILUSER, "Bob Baker", "bob@example.org");
        // A list has no e-mail address; the null pointer makes MakeEntry set the name alone.
        MakeEntry(m_pab, PR_DEF_CREATE_DL, "Team", nullptr);
        MakeEntry(m_friends, PR_DEF_CREATE_MAILUSER, "Fred Foster", "fred@example.org");
        m_abook = OpenABook();
        ASSERT_NE(m_abook.pFrame, nullptr);
        // Drops what start-up and the set-up above traced, so a test that looks for a trace line
        // finds its own.
        ClearTrace();
    }

    // A further address-book window through View > Address Book, placed and settled.
    SABook OpenABook()
    {
        // SendMessage returns once the command is handled. The new window is then found by being
        // the active frame, so nothing else may be activated in between.
        MainFrame()->SendMessage(WM_COMMAND, ID_VIEW_ADDRESSBOOK, 0);
        Settle();
        SABook b = ActiveABook();
        if (b.pFrame) {
            // A fixed size gives the tests that click at computed points or read pixels the same
            // layout in each run.
            b.pFrame->MoveWindow(0, 0, 900, 500);
            Settle();
        }
        return b;
    }
    SABook ActiveABook() const
    {
        SABook b;
        // The cast fails when another kind of frame, or none, is active, and the result is then
        // returned with all its pointers null.
        b.pFrame = dynamic_cast<CABookFrame*>(MainFrame()->GetActiveFrame());
        if (!b.pFrame)
            return b;
        // The left pane holds the container tree and the right one the entries. The document is
        // taken from the tree's view, so it is null whenever that pane is missing.
        b.pContainers = dynamic_cast<CABookView*>(b.pFrame->m_wndSplitter.GetPane(0, 0));
        b.pEntries = dynamic_cast<CABListView*>(b.pFrame->m_wndSplitter.GetPane(0, 1));
        b.pDoc = b.pContainers ? b.pContainers->GetDocument() : nullptr;
        return b;
    }

    // Copies the identifier into a vector and frees the MAPI buffer at once, so callers own plain
    // bytes. A failure gives an empty vector, which SetUp turns into a fatal failure.
    static Bytes PabId()
    {
        ULONG cb = 0;
        LPENTRYID peid = nullptr;
        if (FAILED(theApp.m_pAdrBook->GetPAB(&cb, &peid)))
            return {};
        Bytes id(reinterpret_cast<BYTE*>(peid), reinterpret_cast<BYTE*>(peid) + cb);
        MAPIFreeBuffer(peid);
        return id;
    }
    // The caller must release the container. MAPI_MODIFY is asked for because MakeEntry creates
    // entries in it. A failed open is recorded as a test failure and does not stop the test, so
    // the result can still be null.
    static IABContainer* OpenContainer(const Bytes& id)
    {
        IABContainer* pabc = nullptr;
        ULONG ulType = 0;
        EXPECT_EQ(theApp.m_pAdrBook->OpenEntry(ULONG(id.size()), (LPENTRYID)id.data(), nullptr, MAPI_MODIFY,
                      &ulType, reinterpret_cast<LPUNKNOWN*>(&pabc)),
            S_OK);
        return pabc;
    }
    // A subcontainer of the personal address book's top container, made in its file (the
    // subsystem offers no call for it); gives back its entry identifier.
    Bytes MakeSubcontainer(const char* pszName)
    {
        // The scratch profile's folder is searched for the file by name at whatever depth it lies.
        // No file found, or one that will not open, gives an empty identifier.
        std::string strPath;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_strBase))
            if (e.path().filename() == "addressbook.db")
                strPath = e.path().string();
        std::unique_ptr<tlv::mapi::abook::CPabDatabase> db;
        if (strPath.empty()
            || tlv::mapi::abook::CPabDatabase::Open(strPath, db) != tlv::mapi::abook::PabStatus::Ok)
            return {};
        std::int64_t id = 0;
        EXPECT_EQ(db->createContainer(db->rootContainer(), pszName, id), tlv::mapi::abook::PabStatus::Ok);
        // Closes the database before the address book is asked for its hierarchy, so the new row
        // is not read while this second connection is open.
        db.reset();
        IABContainer* pabc = OpenContainer(m_pab);
        Bytes found;
        // The id from createContainer is the database's own number and not an entry identifier.
        // The entry identifier is therefore read from the hierarchy table by name; with two
        // containers of the same name the last one would win.
        for (const auto& [name, eid] : Rows(pabc, true))
            if (name == pszName)
                found = eid;
        pabc->Release();
        return found;
    }
    // A mail user (with the address) or a list in the container, saved.
    static void MakeEntry(
        const Bytes& container, ULONG ulTemplateTag, const char* pszName, const char* pszEmail)
    {
        // The container names its own template for the kind of entry: ulTemplateTag is the
        // property that holds the template's identifier. CreateEntry makes an unsaved object from
        // it, and the entry reaches the container with SaveChanges.
        IABContainer* pabc = OpenContainer(container);
        ASSERT_NE(pabc, nullptr);
        Bytes tpl = BinaryProp(pabc, ulTemplateTag);
        ASSERT_FALSE(tpl.empty());
        LPMAPIPROP pEntry = nullptr;
        ASSERT_EQ(pabc->CreateEntry(ULONG(tpl.size()), (LPENTRYID)tpl.data(), 0, &pEntry), S_OK);
        SPropValue v[2] {};
        v[0].ulPropTag = PR_DISPLAY_NAME;
        v[0].Value.lpszA = const_cast<char*>(pszName);
        v[1].ulPropTag = PR_EMAIL_ADDRESS;
        v[1].Value.lpszA = const_cast<char*>(pszEmail);
        LPSPropProblemArray pProblems = nullptr;
        // The count hides the second value when there is no address, so the null string in v[1] is
        // not passed on.
        EXPECT_EQ(pEntry->SetProps(pszEmail ? 2 : 1, v, &pProblems), S_OK);
        // SetProps can return S_OK and still refuse single properties, which it lists in the
        // problem array. A null array means that all were taken.
        EXPECT_EQ(pProblems, nullptr);
        MAPIFreeBuffer(pProblems);
        EXPECT_EQ(pEntry->SaveChanges(0), S_OK);
        pEntry->Release();
        pabc->Release();
    }
    // The names and identifiers of a container's hierarchy (fHierarchy) or contents table.
    static std::vector<std::pair<std::string, Bytes>> Rows(IABContainer* pabc, bool fHierarchy)
    {
        // The two columns are asked for in a fixed order, so the name is value 0 and the
        // identifier value 1 in each row. A row without a name has an error type in place of
        // PT_STRING8 and yields an empty string.
        std::vector<std::pair<std::string, Bytes>> out;
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(fHierarchy ? pabc->GetHierarchyTable(0, &ptbl) : pabc->GetContentsTable(0, &ptbl), S_OK);
        SizedSPropTagArray(2, cols) = { 2, { PR_DISPLAY_NAME, PR_ENTRYID } };
        LPSRowSet prws = nullptr;
        EXPECT_EQ(HrQueryAllRows(ptbl, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &prws), S_OK);
        for (ULONG i = 0; prws && i < prws->cRows; ++i) {
            const SPropValue* pv = prws->aRow[i].lpProps;
            out.emplace_back(PROP_TYPE(pv[0].ulPropTag) == PT_STRING8 ? pv[0].Value.lpszA : "",
                Bytes(pv[1].Value.bin.lpb, pv[1].Value.bin.lpb + pv[1].Value.bin.cb));
        }
        FreeProws(prws);
        ptbl->Release();
        return out;
    }
    // GetProps also succeeds, with a warning, when the property is missing, and then returns a
    // value of error type. The tag is compared before the string is read, and a missing name gives
    // an empty string.
    static std::string NameOf(IMAPIProp* pobj)
    {
        SizedSPropTagArray(1, tags) = { 1, { PR_DISPLAY_NAME } };
        ULONG c = 0;
        LPSPropValue pv = nullptr;
        std::string name;
        if (SUCCEEDED(pobj->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &pv))
            && pv[0].ulPropTag == PR_DISPLAY_NAME)
            name = pv[0].Value.lpszA;
        MAPIFreeBuffer(pv);
        return name;
    }

    // The tree as text: two blanks per level, the row's name, "+" after an expanded row.
    std::vector<std::string> ABookTree() const
    {
        // Works on m_abook, not on the active window. A row named Friends at depth 1 comes out as
        // "  Friends", and as "  Friends +" once it is expanded.
        CABookTableView& tv = m_abook.Tree();
        std::vector<std::string> lines;
        for (int i = 0; i < tv.GetCount(); ++i) {
            const STableDescriptor* pTD = tv.LevelOf(i);
            std::string line(size_t(pTD ? pTD->m_nDepth * 2 : 0), ' ');
            line += ABookRowName(i);
            if (tv.ItemData(i) & hvExpanded)
                line += " +";
            lines.push_back(line);
        }
        return lines;
    }
    // The tree's item data holds a row number and flags, not the name. HvRow takes out the row
    // number, the level's table is moved to that row, and one row is read without advancing. The
    // name is the third column of that table. A row without a level, or a failed call, gives an
    // empty string.
    std::string ABookRowName(int nIndex) const
    {
        CABookTableView& tv = m_abook.Tree();
        const STableDescriptor* pTD = tv.LevelOf(nIndex);
        std::string name;
        LPSRowSet prws = nullptr;
        if (pTD
            && SUCCEEDED(pTD->m_ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(tv.ItemData(nIndex))), nullptr))
            && SUCCEEDED(pTD->m_ptbl->QueryRows(1, TBL_NOADVANCE, &prws))) {
            if (prws->cRows == 1 && PROP_TYPE(prws->aRow[0].lpProps[2].ulPropTag) == PT_STRING8)
                name = prws->aRow[0].lpProps[2].Value.lpszA;
            FreeRowSet(prws);
        }
        return name;
    }
    // Gives the first match from the top, or -1, so a name used at two levels finds the upper row.
    int ABookRowNamed(const std::string& name) const
    {
        for (int i = 0; i < m_abook.Tree().GetCount(); ++i)
            if (ABookRowName(i) == name)
                return i;
        return -1;
    }
    // The post office's directory: the top-level row that is not the personal address book.
    std::string DirectoryName() const
    {
        for (int i = 0; i < m_abook.Tree().GetCount(); ++i) {
            const STableDescriptor* pTD = m_abook.Tree().LevelOf(i);
            if (pTD && pTD->m_nDepth == 0 && ABookRowName(i) != "Personal Address Book")
                return ABookRowName(i);
        }
        return {};
    }
    void ClickABookRow(int nIndex)
    {
        CRect rc;
        m_abook.Tree().GetItemRect(nIndex, &rc);
        // The point is measured from the right edge of the row, so it does not depend on how deep
        // the row is indented.
        Click(m_abook.Tree().m_hWnd, QPoint(rc.right - 20, rc.CenterPoint().y));
        Settle();
    }
    // The name of the document's selected container.
    std::string SelectedName() const
    {
        // The container is used without being released, as it is held by the document. No
        // selection gives an empty name.
        IABContainer* pabc = m_abook.pDoc->GetSelectedContainer();
        return pabc ? NameOf(pabc) : std::string();
    }

    // The display names of the list's rows, in the table's order.
    std::vector<std::string> ListNames() const
    {
        std::vector<std::string> out;
        LPMAPITABLE ptbl = nullptr;
        if (FAILED(m_abook.List().GetTable(&ptbl)) || !ptbl)
            return out;
        // No restriction, no sort order and a limit of 0 mean all rows in the order the table has.
        // HrQueryAllRows sets the one-column set on the table it is given, which is why
        // UpdateTableView has to follow the query.
        SizedSPropTagArray(1, cols) = { 1, { PR_DISPLAY_NAME } };
        LPSRowSet prws = nullptr;
        // A table of its own, so the list's columns and position stay as they are.
        EXPECT_EQ(HrQueryAllRows(ptbl, LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &prws), S_OK);
        for (ULONG i = 0; prws && i < prws->cRows; ++i)
            out.push_back(prws->aRow[i].lpProps[0].Value.lpszA);
        FreeProws(prws);
        m_abook.pEntries->UpdateTableView(); // the list's own columns again
        return out;
    }
    // The list's row with that display name, found by painting order (0-based), or -1.
    LONG ListRowNamed(const std::string& name) const
    {
        // Index 0 is the first row of the table. With the set-up's entries listed as Ann Archer,
        // Bob Baker, Team, "Team" gives 2.
        std::vector<std::string> names = ListNames();
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : LONG(it - names.begin());
    }
    QPoint EntryRowPoint(LONG lRow) const
    {
        // The middle of the row, counted from the top of the list's window, so the list must not
        // be scrolled. With rows 18 pixels high, row 2 gives 2 * 18 + 9 = 45. With the default
        // columns of 20 and 150 pixels, x = 200 lies in the third one.
        const int cy = int(m_abook.List().GetRowHeight());
        return QPoint(200, int(lRow) * cy + cy / 2);
    }

    // Set once in SetUp and used as the parents for further entries. m_abook is the window that
    // the readers above look at; OpenABook returns a further window without changing it.
    Bytes m_pab, m_friends;
    SABook m_abook;
};
