// The dialog pages and the two tabbed hosts: lazy loading into the tab's page area with the data
// exchange around it, switching back and forth, the hosts' fonts for page controls, the classes
// of template ordinals, templates that are missing or cut short, and the real message pages.
#include "TabFixture.h"
#include "controls/DIALOGPG.h"
#include "controls/MULTIDLG.h"
#include "controls/MULTIVW.h"

#include <cstring>
#include <strings.h>

namespace {

// Test-only template ids, far from the program's.
constexpr WORD kHostDialog = 0x6E00;
// Registered like the others in RegisterTemplates, which must run before a host or page looks an
// id up.
constexpr WORD kHostView = 0x6E01;
constexpr WORD kPageA = 0x6E10;
constexpr WORD kPageB = 0x6E11;
constexpr WORD kPageCut = 0x6E12;
// Left out of RegisterTemplates on purpose, so that looking it up fails.
constexpr WORD kPageMissing = 0x6E1F;

CTemplateBytes PageA()
{
    // The font differs from the hosts' MS Sans Serif, so that a control which took its font from
    // the page template would show in the font test.
    CTemplateBytes t(WS_CHILD, 200, 60, "Courier New");
    t.Item(0x80, nullptr, 200, BS_AUTOCHECKBOX, 4, 4, 80, 10, "Check");
    t.Item(0x85, nullptr, 201, CBS_DROPDOWNLIST, 4, 18, 80, 40);
    // The two words of creation data sit between this item and the next. A loader that did not
    // step over them would read item 203 from the wrong offset.
    t.Item(0x81, nullptr, 202, ES_AUTOHSCROLL, 90, 4, 100, 12, "", { 0xAAAA, 0xBBBB });
    t.Item(0, "Edit", 203, ES_AUTOHSCROLL, 90, 20, 100, 12);
    return t;
}

void RegisterTemplates()
{
    // SetUp calls this for each test, while the templates need registering once per process.
    static bool s_fDone = false;
    if (s_fDone)
        return;
    s_fDone = true;
    CTemplateBytes host(WS_POPUP | WS_VISIBLE | WS_CAPTION, 260, 140, "MS Sans Serif");
    // 1019 is the id under which PageArea finds the tab control, so both host templates have to
    // use it.
    host.Item(0, "Tab", 1019, WS_TABSTOP, 5, 5, 200, 120);
    host.Item(0x80, nullptr, IDOK, BS_DEFPUSHBUTTON, 210, 5, 40, 14, "OK");
    RegisterTestTemplate(kHostDialog, host.Bytes());
    CTemplateBytes view(WS_CHILD, 260, 140, "MS Sans Serif");
    view.Item(0, "Tab", 1019, WS_TABSTOP, 0, 0, 260, 100);
    view.Item(0x81, nullptr, 300, ES_MULTILINE, 0, 102, 260, 38);
    RegisterTestTemplate(kHostView, view.Bytes());
    RegisterTestTemplate(kPageA, PageA().Bytes());
    CTemplateBytes b(WS_CHILD, 200, 60);
    b.Item(0, "Edit", 210, ES_AUTOHSCROLL, 10, 10, 100, 12);
    RegisterTestTemplate(kPageB, b.Bytes());
    // Page A cut in the middle of its third item: the first two controls are made.
    CTemplateBytes a = PageA();
    size_t cbThirdItem = 0;
    {
        // Builds just the first two items to learn at which byte the third begins; ten bytes more
        // then end inside that item. The header and both items must match PageA(), or the cut
        // would fall elsewhere.
        CTemplateBytes two(WS_CHILD, 200, 60, "Courier New");
        two.Item(0x80, nullptr, 200, BS_AUTOCHECKBOX, 4, 4, 80, 10, "Check");
        two.Item(0x85, nullptr, 201, CBS_DROPDOWNLIST, 4, 18, 80, 40);
        cbThirdItem = two.Bytes().size();
    }
    RegisterTestTemplate(kPageCut, a.Truncated(cbThirdItem + 10));
}

// Ties control 202 to m_strText and counts the exchanges. The template id can be replaced, so the
// same exchange can be used with another template.
class CPageA : public CDialogPage {
public:
    explicit CPageA(UINT nIDTemplate = kPageA)
        : CDialogPage(IDS_HEADINGPAGE, nIDTemplate)
    {
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Counts both directions, saving from the controls and refreshing them, since pDX alone
        // decides which way DDX_Text copies.
        ++m_cExchanges;
        DDX_Text(pDX, 202, m_strText);
    }
    CString m_strText;
    int m_cExchanges = 0;
};

class CPageB : public CDialogPage {
public:
    CPageB()
        : CDialogPage(IDS_REPORTSPAGE, kPageB)
    {
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        ++m_cExchanges;
        DDX_Text(pDX, 210, m_strText);
    }
    CString m_strText;
    int m_cExchanges = 0;
};

class CTestMultiDialog : public CMultiDialog {
public:
    CTestMultiDialog()
        : CMultiDialog(kHostDialog)
    {
    }
};

class CTestMultiView : public CMultiView {
public:
    CTestMultiView()
        : CMultiView(kHostView)
    {
    }
    // Views delete themselves with their window; this one lives on the test's stack.
    void PostNcDestroy() override { }
};

std::string ClassOf(HWND hWnd)
{
    char sz[64] = {};
    ::GetClassName(hWnd, sz, sizeof sz);
    return sz;
}

// Counts direct children, visible or not. Comparing the count before and after a switch shows
// whether a page was created a second time.
int ChildCount(CWnd* pWnd)
{
    int c = 0;
    for (HWND h = ::GetWindow(pWnd->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        ++c;
    return c;
}

// The pages are members declared after the dialog and so are destroyed before it. TearDown
// therefore destroys the dialog's window while the pages still exist.
class PageHostTest : public TabTest {
protected:
    void SetUp() override
    {
        TabTest::SetUp();
        RegisterTemplates();
        // The host template has to be registered by now, as Create looks it up. No page is added
        // here, so each test decides which one comes first.
        ASSERT_TRUE(m_dlg.Create(kHostDialog, &m_parent));
    }
    void TearDown() override
    {
        if (m_dlg.GetSafeHwnd())
            m_dlg.DestroyWindow();
        TabTest::TearDown();
    }

    // The tab control's page area in the host's client coordinates.
    CRect PageArea(CWnd* pHost)
    {
        CTab* pTab = static_cast<CTab*>(pHost->GetDlgItem(1019));
        CRect rcPage;
        // GetPageRect answers relative to the tab control, so the control's corner within the host
        // has to be added: with the control at x 8, a page area starting at 2 begins at x 10 in
        // the host.
        pTab->GetPageRect(&rcPage);
        CRect rcTab;
        pTab->GetWindowRect(&rcTab);
        pHost->ScreenToClient(&rcTab);
        rcPage.OffsetRect(rcTab.TopLeft());
        return rcPage;
    }
    CRect ChildRect(CWnd* pHost, int nID)
    {
        CRect rc;
        pHost->GetDlgItem(nID)->GetWindowRect(&rc);
        pHost->ScreenToClient(&rc);
        return rc;
    }

    CTestMultiDialog m_dlg;
    CPageA m_a;
    CPageB m_b;
};

TEST_F(PageHostTest, TheFirstPageShowsAtOnceAndLaterOnesOnlyAddTabs)
{
    // The dialog's initialisation gave the tab control the dialog font and the focus.
    EXPECT_EQ(CTabTestAccess::Font(*m_dlg.GetTabControl()), theApp.GetDialogFont()->GetSafeHandle());
    EXPECT_EQ(CWnd::GetFocus(), m_dlg.GetTabControl());
    m_dlg.AddPage(&m_a);
    EXPECT_TRUE(m_a.IsLoaded());
    // Page controls become children of the host itself, which is why they are looked up in the
    // dialog and not in the page.
    ASSERT_NE(m_dlg.GetDlgItem(202), nullptr);
    EXPECT_TRUE(m_dlg.GetDlgItem(202)->IsWindowVisible());
    // m_cControls is the number of items in the template, m_ahwndControls the windows really made.
    // They agree here; with a cut template the second is smaller.
    EXPECT_EQ(m_a.m_cControls, 4);
    EXPECT_EQ(m_a.m_ahwndControls.GetSize(), 4);
    EXPECT_EQ(m_a.m_cExchanges, 1); // the refresh after loading; nothing was loaded to save before

    m_dlg.AddPage(&m_b);
    EXPECT_EQ(m_dlg.GetTabControl()->GetCount(), 2);
    EXPECT_FALSE(m_b.IsLoaded());
    // Until the page is first shown, its controls do not exist at all, not even hidden.
    EXPECT_EQ(m_dlg.GetDlgItem(210), nullptr);
    EXPECT_EQ(m_b.m_cExchanges, 0);
    EXPECT_EQ(m_dlg.m_iPage, 0);
}

TEST_F(PageHostTest, ANewPageSavesTheShownValuesThenLoadsInThePageAreaAndRefreshesAll)
{
    m_dlg.AddPage(&m_a);
    m_dlg.AddPage(&m_b);
    // Changes the control but not m_a.m_strText, which catches up when the host saves the shown
    // values before loading another page.
    m_dlg.SetDlgItemText(202, "typed on A");
    // Set before page B has controls, so the text can reach control 210 only through the refresh
    // that follows the loading.
    m_b.m_strText = "B's member";

    m_dlg.GetTabControl()->SetCurSel(1); // the tab tells the host
    EXPECT_EQ(m_dlg.m_iPage, 1);
    EXPECT_STREQ(m_a.m_strText, "typed on A");
    ASSERT_TRUE(m_b.IsLoaded());
    CString str;
    m_dlg.GetDlgItemText(210, str);
    EXPECT_STREQ(str, "B's member");
    // The controls of the page left behind are hidden, not destroyed.
    EXPECT_FALSE(m_dlg.GetDlgItem(202)->IsWindowVisible());
    EXPECT_TRUE(m_dlg.GetDlgItem(210)->IsWindowVisible());

    // Placed at the page area's corner plus the item's position in the host's dialog units.
    CRect rcItem(10, 10, 110, 22);
    // The rectangle holds item 210's edges, 10 + 100 = 110 and 10 + 12 = 22, in dialog units. They
    // are converted with the host's units, because the control ends up in the host and not in a
    // dialog made from the page's own template.
    m_dlg.MapDialogRect(&rcItem);
    CRect rcArea = PageArea(&m_dlg);
    rcItem.OffsetRect(rcArea.TopLeft());
    EXPECT_EQ(ChildRect(&m_dlg, 210), rcItem);
}

TEST_F(PageHostTest, SwitchingBackCreatesNothingAndKeepsWhatWasTyped)
{
    m_dlg.AddPage(&m_a);
    m_dlg.AddPage(&m_b);
    m_dlg.SetDlgItemText(202, "typed on A");
    m_dlg.GetTabControl()->SetCurSel(1);
    m_dlg.SetDlgItemText(210, "typed on B");
    HWND hA = m_dlg.GetDlgItem(202)->m_hWnd;
    // Taken when both pages are loaded, so any window created by a later switch would raise the
    // count.
    int cChildren = ChildCount(&m_dlg);

    m_dlg.GetTabControl()->SetCurSel(0);
    EXPECT_EQ(ChildCount(&m_dlg), cChildren);
    EXPECT_EQ(m_dlg.GetDlgItem(202)->m_hWnd, hA);
    CString str;
    m_dlg.GetDlgItemText(202, str);
    EXPECT_STREQ(str, "typed on A");
    m_dlg.GetDlgItemText(210, str);
    EXPECT_STREQ(str, "typed on B");
    EXPECT_TRUE(m_dlg.GetDlgItem(202)->IsWindowVisible());
    EXPECT_FALSE(m_dlg.GetDlgItem(210)->IsWindowVisible());

    // The shown page again, and an index beyond the pages: nothing happens.
    int cA = m_a.m_cExchanges, cB = m_b.m_cExchanges;
    // Page 0 is already shown, and with two pages 2 is the first index out of range. Neither call
    // may save or refresh, which the unchanged counters show.
    m_dlg.SelectPage(0);
    m_dlg.SelectPage(2);
    EXPECT_EQ(m_dlg.m_iPage, 0);
    EXPECT_EQ(m_a.m_cExchanges, cA);
    EXPECT_EQ(m_b.m_cExchanges, cB);
    EXPECT_TRUE(m_dlg.GetDlgItem(202)->IsWindowVisible());
    EXPECT_EQ(ChildCount(&m_dlg), cChildren);
}

TEST_F(PageHostTest, ClassOrdinalsNameThePredefinedClassesAndCreationDataIsSkipped)
{
    m_dlg.AddPage(&m_a);
    struct Case {
        int nID;
        const char* pszClass;
    } cases[] = {
        { 200, "Button" }, // 0x0080
        { 201, "Combobox" }, // 0x0085
        { 202, "Edit" }, // 0x0081, with creation data after it
        { 203, "Edit" }, // by name, after the creation data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        CWnd* pWnd = m_dlg.GetDlgItem(c.nID);
        ASSERT_NE(pWnd, nullptr);
        // Window class names are not case sensitive, so the comparison must not be either.
        EXPECT_EQ(strcasecmp(ClassOf(pWnd->m_hWnd).c_str(), c.pszClass), 0) << ClassOf(pWnd->m_hWnd);
    }
    CString str;
    m_dlg.GetDlgItemText(200, str);
    EXPECT_STREQ(str, "Check");
    // One run in the z-order, in template order, at the top.
    HWND h = ::GetWindow(m_dlg.m_hWnd, GW_CHILD);
    // The walk starts at the first child, so the page's controls come before the tab control in
    // the z-order. Dialog keyboard navigation follows this order, and template order keeps it
    // predictable.
    for (int nID : { 200, 201, 202, 203 }) {
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(::GetDlgCtrlID(h), nID);
        h = ::GetWindow(h, GW_HWNDNEXT);
    }
}

TEST_F(PageHostTest, PageControlsGetTheHostsFontNotTheirTemplates)
{
    m_dlg.AddPage(&m_a);
    ASSERT_NE(m_dlg.m_hFont, nullptr);
    for (int nID : { 200, 202, 203 })
        EXPECT_EQ(reinterpret_cast<HFONT>(m_dlg.GetDlgItem(nID)->SendMessage(WM_GETFONT)), m_dlg.m_hFont)
            << nID;

    CTestMultiView view;
    CPageA a;
    ASSERT_TRUE(
        view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 390, 290), &m_parent, 0xE900));
    view.AddPage(&a);
    // The view hands its pages the bold dialog font, unlike the dialog, whose controls get
    // m_hFont.
    HFONT hBold = static_cast<HFONT>(theApp.GetDialogBoldFont()->GetSafeHandle());
    ASSERT_NE(hBold, nullptr);
    for (int nID : { 200, 202, 203 })
        EXPECT_EQ(reinterpret_cast<HFONT>(view.GetDlgItem(nID)->SendMessage(WM_GETFONT)), hBold) << nID;
    // The fixture's TearDown knows only m_dlg. The window has to go before the locals do, and the
    // page a is destroyed ahead of the view.
    view.DestroyWindow();
}

TEST_F(PageHostTest, TemplatesThatAreMissingOrCutShort)
{
    CDialogPage missing(IDS_HEADINGPAGE, kPageMissing);
    CDialogPage cut(IDS_REPORTSPAGE, kPageCut);
    // As the first page it is loaded at once; the failure leaves it without controls but does not
    // keep the next page from being added.
    m_dlg.AddPage(&missing);
    m_dlg.AddPage(&cut);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.m_ahwndControls.GetSize(), 0);

    m_dlg.SelectPage(1);
    EXPECT_TRUE(cut.IsLoaded());
    // The two whole items before the cut become windows, and the page still counts as loaded.
    EXPECT_EQ(cut.m_ahwndControls.GetSize(), 2);
    EXPECT_NE(m_dlg.GetDlgItem(200), nullptr);
    EXPECT_NE(m_dlg.GetDlgItem(201), nullptr);
    EXPECT_EQ(m_dlg.GetDlgItem(202), nullptr);

    // The missing page is tried again, and stays unloaded.
    m_dlg.SelectPage(0);
    // The index moves although there is nothing to show, so m_iPage does not prove that a page is
    // loaded.
    EXPECT_EQ(m_dlg.m_iPage, 0);
    EXPECT_FALSE(missing.IsLoaded());
}

TEST_F(PageHostTest, TheMessagePagesOfTheResourceScriptLoad)
{
    CDialogPage heading(IDS_HEADINGPAGE, IDD_HEADINGPAGE);
    CDialogPage reports(IDS_REPORTSPAGE, IDD_REPORTSPAGE);
    m_dlg.AddPage(&heading);
    m_dlg.AddPage(&reports);
    // The heading page was loaded when added, the reports page is loaded now. Both sets of
    // controls then exist in the dialog, so the table can look them up by id whichever page is
    // shown.
    m_dlg.SelectPage(1);
    EXPECT_STREQ(heading.GetName(), "Heading");
    EXPECT_EQ(heading.m_cControls, 10);
    EXPECT_EQ(heading.m_ahwndControls.GetSize(), 10);
    EXPECT_EQ(reports.m_cControls, 8);
    struct Case {
        int nID;
        const char* pszClass;
        DWORD dwStyleBits;
    } cases[] = {
        { IDC_FROM, "Static", SS_NOPREFIX },
        { IDC_DATE, "Static", SS_NOPREFIX },
        { IDC_TO, "Edit", ES_AUTOHSCROLL },
        { IDC_CC, "Edit", ES_AUTOHSCROLL },
        { IDC_SUBJECT, "Edit", ES_AUTOHSCROLL },
        { IDC_CORRELATE, "Button", BS_AUTOCHECKBOX },
        { IDC_REQUESTNRN, "Button", BS_AUTOCHECKBOX },
        { IDC_RETURNCONTENTS, "Button", BS_AUTOCHECKBOX },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        CWnd* pWnd = m_dlg.GetDlgItem(c.nID);
        ASSERT_NE(pWnd, nullptr);
        EXPECT_EQ(strcasecmp(ClassOf(pWnd->m_hWnd).c_str(), c.pszClass), 0) << ClassOf(pWnd->m_hWnd);
        // Compared with the whole mask instead of with zero, because some styles have several
        // bits: BS_AUTOCHECKBOX is 3, and BS_CHECKBOX, 2, would pass a test for non-zero.
        EXPECT_EQ(pWnd->GetStyle() & c.dwStyleBits, c.dwStyleBits);
    }
    CString str;
    m_dlg.GetDlgItemText(IDC_REQUESTNRN, str);
    EXPECT_STREQ(str, "Receipt");
    // The To field lies right of its label, inside the page area.
    CRect rcArea = PageArea(&m_dlg);
    CRect rcTo = ChildRect(&m_dlg, IDC_TO);
    EXPECT_GE(rcTo.left, rcArea.left);
    EXPECT_GE(rcTo.top, rcArea.top);
    // To belongs to the heading page, hidden since the reports page was selected. Its rectangle
    // can still be read, as the window exists.
    EXPECT_FALSE(m_dlg.GetDlgItem(IDC_TO)->IsWindowVisible());
}

TEST_F(PageHostTest, TheViewIsMadeAsAChildDialogAsAskedAndJoinsItsDocument)
{
    struct Case {
        const char* name;
        DWORD dwStyle;
    } cases[] = {
        { "visible with a border", WS_CHILD | WS_VISIBLE | WS_BORDER },
        { "hidden without a border", WS_CHILD },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocument doc;
        // The document is on the stack, and MFC would otherwise delete it when its last view is
        // gone.
        doc.m_bAutoDelete = FALSE;
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        CTestMultiView view;
        ASSERT_TRUE(
            view.Create(nullptr, nullptr, c.dwStyle, CRect(10, 20, 310, 220), &m_parent, 0xE900, &context));
        // The host template asks for neither border nor visibility, so both can come only from the
        // style passed to Create.
        EXPECT_EQ(view.GetStyle() & WS_BORDER, c.dwStyle & WS_BORDER);
        EXPECT_EQ(view.IsWindowVisible(), (c.dwStyle & WS_VISIBLE) != 0);
        EXPECT_EQ(view.GetDlgCtrlID(), 0xE900);
        EXPECT_EQ(view.GetParent(), &m_parent);
        // Position and size follow the rectangle given to Create, not the 260 by 140 units in the
        // template.
        EXPECT_EQ(ChildRect(&m_parent, 0xE900), CRect(10, 20, 310, 220));
        EXPECT_EQ(view.GetDocument(), &doc);
        // The context is the caller's local, so the view must not hold on to it once Create has
        // returned.
        EXPECT_EQ(view.m_pCreateContext, nullptr);
        EXPECT_EQ(CTabTestAccess::Font(*view.GetTabControl()), theApp.GetDialogFont()->GetSafeHandle());
        view.DestroyWindow();
    }
}

} // namespace
