// The mail-user pane and its rows on the real personal address book: the default columns and
// the chooser's offer, distribution lists bold with the two-persons picture while the entry-type
// column is shown, the details dialog on a double-click or Enter with a silent Cancel, and the
// frame that says why when the address book's root cannot be opened.
#include "ABookFixture.h"

namespace {

class MailUserPaneTest : public ABookTest {
protected:
    void SetUp() override
    {
        ABookTest::SetUp();
        if (HasFatalFailure())
            return;
        ClickABookRow(ABookRowNamed("Personal Address Book"));
        ASSERT_EQ(ListNames(), (std::vector<std::string> { "Ann Archer", "Bob Baker", "Team" }));
    }
    // How many pixels of a row's Name cell are not the background: more for a bold name.
    int NameInk(LONG lRow)
    {
        Settle();
        const QImage img = Grab(m_abook.List().m_hWnd);
        const int cy = int(m_abook.List().GetRowHeight());
        const int x = m_abook.List().GetObjTypeColumn() >= 0 ? 20 : 0;
        const QRect rc(x, int(lRow) * cy, 150, cy);
        return rc.width() * rc.height() - CountColour(img, rc, Rgb(::GetSysColor(COLOR_WINDOW)));
    }
};

TEST_F(MailUserPaneTest, ANewPaneShowsTheDefaultColumnsAndTheChooserOffersTheOthers)
{
    CABListView& pane = *m_abook.pEntries;
    ASSERT_EQ(pane.GetColumnCount(), 3);
    struct Expected {
        UINT nIDName;
        ULONG ulPropTag;
        int cxWidth;
    } expected[] = {
        { IDS_ENTRYTYPE, PR_OBJECT_TYPE, 20 },
        { IDS_NAME, PR_DISPLAY_NAME, 150 },
        { IDS_EMAILADDRESS, PR_EMAIL_ADDRESS, 150 },
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pane.GetColumn(i).m_nIDName, expected[i].nIDName) << i;
        EXPECT_EQ(pane.GetColumn(i).m_ulPropTag, expected[i].ulPropTag) << i;
        EXPECT_EQ(pane.GetColumn(i).m_cxWidth, expected[i].cxWidth) << i;
    }
    std::vector<std::string> available;
    WhenModal([&](HWND hDlg) {
        HWND hList = ::GetDlgItem(hDlg, IDC_AVAILABLE);
        const int c = int(::SendMessage(hList, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < c; ++i) {
            char sz[64] = "";
            ::SendMessage(hList, LB_GETTEXT, WPARAM(i), LPARAM(sz));
            available.push_back(sz);
        }
        ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
    });
    // From the tree: the frame hands View > Columns... to the mail-user pane.
    m_abook.pFrame->SetActiveView(m_abook.pContainers);
    m_abook.pFrame->SendMessage(WM_COMMAND, ID_VIEW_COLUMNS, 0);
    EXPECT_EQ(available, (std::vector<std::string> { "Address Type", "Comments" }));
}

TEST_F(MailUserPaneTest, ListsAreBoldWithTwoPersonsUntilTheEntryTypeColumnGoes)
{
    const QImage img = (Settle(), Grab(m_abook.List().m_hWnd));
    CBitmap* pbmUsers = theApp.GetBitmapMailUsers();
    const int cy = int(m_abook.List().GetRowHeight());
    struct Case {
        const char* name;
        int xPicture;
    } cases[] = { { "Ann Archer", 0 }, { "Team", 16 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG lRow = ListRowNamed(c.name);
        ASSERT_GE(lRow, 0);
        // On the window colour, or on the highlight colour when the row is selected.
        const int y = int(lRow) * cy + (cy - 16) / 2;
        EXPECT_TRUE(HasCellAt(img, 4, y, StripCell(pbmUsers, c.xPicture, 0))
            || HasCellAt(img, 4, y, StripCell(pbmUsers, c.xPicture, 16)));
    }
    // "Team" and "Bob Baker" have similar lengths; the list's ink is the bolder.
    const int cTeamBold = NameInk(ListRowNamed("Team"));
    const int cAnn = NameInk(ListRowNamed("Ann Archer"));

    // Without the entry-type column every row is drawn in the normal font.
    CABListView& pane = *m_abook.pEntries;
    WhenModal([](HWND hDlg) {
        HWND hCurrent = ::GetDlgItem(hDlg, IDC_CURRENT);
        ::SendMessage(hCurrent, LB_SETCURSEL, 0, 0);
        ::SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDC_CURRENT, LBN_SELCHANGE), LPARAM(hCurrent));
        ::SendMessage(::GetDlgItem(hDlg, IDC_REMOVE), BM_CLICK, 0, 0);
        ::SendMessage(::GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
    });
    m_abook.pFrame->SendMessage(WM_COMMAND, ID_VIEW_COLUMNS, 0);
    ASSERT_EQ(pane.GetColumnCount(), 2);
    EXPECT_EQ(m_abook.List().GetObjTypeColumn(), -1);
    const int cTeamNormal = NameInk(ListRowNamed("Team"));
    EXPECT_GT(cTeamBold, cTeamNormal) << "the list was bold, now it is not";
    EXPECT_EQ(NameInk(ListRowNamed("Ann Archer")), cAnn) << "mail users stay normal";
}

TEST_F(MailUserPaneTest, DoubleClickAndEnterOpenTheDetailsAndCancelIsSilent)
{
    struct Case {
        const char* name;
        bool fEnter;
    } cases[] = { { "double-click", false }, { "Enter", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG lRow = ListRowNamed("Bob Baker");
        ASSERT_GE(lRow, 0);
        std::string strShown;
        m_boxes.clear();
        WhenModal([&](HWND hDlg) {
            char sz[64] = "";
            ::GetDlgItemText(hDlg, IDC_MAPI_DISPLAYNAME, sz, sizeof sz);
            strShown = sz;
            ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
        });
        if (c.fEnter) {
            Click(m_abook.List().m_hWnd, EntryRowPoint(lRow));
            Settle();
            WhenModal([&](HWND hDlg) {
                char sz[64] = "";
                ::GetDlgItemText(hDlg, IDC_MAPI_DISPLAYNAME, sz, sizeof sz);
                strShown = sz;
                ::SendMessage(::GetDlgItem(hDlg, IDCANCEL), BM_CLICK, 0, 0);
            });
            PressKey(m_abook.List().m_hWnd, VK_RETURN);
        } else {
            DoubleClick(m_abook.List().m_hWnd, EntryRowPoint(lRow));
        }
        Settle();
        EXPECT_EQ(strShown, "Bob Baker");
        EXPECT_TRUE(m_boxes.empty());
    }
}

// An address book whose root container cannot be opened.
class CRootlessAddrBook final : public IAddrBook {
public:
    explicit CRootlessAddrBook(IAddrBook* pInner)
        : m_pInner(pInner)
    {
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        return m_pInner->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_cRef; }
    STDMETHODIMP_(ULONG) Release() override
    {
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
        if (cb == 0) {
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
    ~CRootlessAddrBook() = default;
    IAddrBook* m_pInner;
    std::atomic<ULONG> m_cRef { 1 };
};

TEST_F(MailUserPaneTest, AFrameWhoseRootCannotBeOpenedSaysWhyAndCloses)
{
    theApp.m_pAdrBook = new CRootlessAddrBook(theApp.m_pAdrBook);
    SABook b = OpenABook();
    ASSERT_NE(b.pFrame, nullptr);
    ASSERT_NE(b.pFrame->GetFailureText(), nullptr);
    CString strText;
    b.pFrame->GetFailureText()->GetWindowText(strText);
    EXPECT_NE(std::string(strText).find(StringOf(IDS_ABOOKROOTFAILED)), std::string::npos) << strText;
    EXPECT_NE(std::string(strText).find(SzDecodeScodeFn(MAPI_E_NO_ACCESS)), std::string::npos) << strText;
    EXPECT_FALSE(b.pFrame->m_wndSplitter.IsWindowVisible());
    const std::vector<std::string> lines = TraceLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), FailureLine("OpenEntry", MAPI_E_NO_ACCESS)), lines.end());
    EXPECT_TRUE(m_boxes.empty());

    // Close, pressed with the mouse, ends the window.
    CButton* pClose = b.pFrame->GetFailureClose();
    ASSERT_NE(pClose, nullptr);
    CRect rc;
    pClose->GetClientRect(&rc);
    Click(pClose->m_hWnd, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    Settle();
    EXPECT_NE(ActiveABook().pFrame, b.pFrame);
}

} // namespace
