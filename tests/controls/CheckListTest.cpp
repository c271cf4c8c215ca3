// Tests of the check list on the Trace Options dialog's own list box (sorted, owner-drawn, with
// strings): clicks and typed characters toggle the right item, check states live in the item
// data, and an item draws its box image by state and its text in the selection colours.
#include "TlvResources.h"
#include "controls/CHECKLST.h"
#include "resource.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exposes the per-item bytes, which must stay in step with the items.
class CCheckListProbe : public CCheckList {
public:
    // Counts the bytes themselves, so a test can compare them with GetCount after items are added,
    // deleted or reset.
    int FlagCount() const { return m_abFlags.GetSize(); }
};

// The check list loads its images when constructed, so the resources come first.
struct ResourcesRegistered {
    // Being a base class of the fixture, this runs before the fixture's members are constructed,
    // m_list among them. SetUp would be too late.
    ResourcesRegistered()
    {
        TlvRegisterResources();
        // A handle that is already set is kept.
        if (!AfxGetResourceHandle())
            AfxSetResourceHandle(tlv::win::AppInstance());
    }
};

class CheckListTest : public testing::Test, private ResourcesRegistered {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dlg.Create(IDD_TRACEOPTIONS));
        ASSERT_TRUE(m_list.SubclassDlgItem(IDC_TAGLIST, &m_dlg));
        // The control already exists when the object is attached, so the height is set by hand.
        // The click positions in the tests are reckoned in rows of cyItem.
        m_list.SetItemHeight(0, CCheckList::cyItem);
        // Added out of order: the list sorts them.
        for (const char* psz :
            { "Cherry", "Banana", "Apple", "Blueberry", "Damson", "Elder", "Fig", "Grape", "Hazel", "Kiwi",
                "Lemon", "Mango", "Nectarine", "Olive", "Peach", "Quince", "Rowan", "Sloe" })
            m_list.AddString(psz);
    }
    void TearDown() override
    {
        if (m_dlg.GetSafeHwnd())
            m_dlg.DestroyWindow();
        AfxDeleteTempMaps();
        // Posted toolkit events are delivered first, then the message queue is emptied, so nothing
        // left over from this window reaches the next test.
        QCoreApplication::sendPostedEvents();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
    }

    // Takes client coordinates, so the item hit depends on the top index as well as on y.
    void Click(int x, int y)
    {
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    std::vector<int> Checked() const
    {
        std::vector<int> checked;
        for (int i = 0; i < m_list.GetCount(); ++i)
            if (m_list.GetCheck(i))
                checked.push_back(i);
        return checked;
    }
    std::string TextOf(int nIndex) const
    {
        CString str;
        m_list.GetText(nIndex, str);
        return static_cast<LPCSTR>(str);
    }

    CDialog m_dlg;
    CCheckListProbe m_list;
};

TEST_F(CheckListTest, ItemsStartUncheckedAndTheFlagsFollowTheItems)
{
    EXPECT_EQ(TextOf(0), "Apple");
    EXPECT_EQ(TextOf(2), "Blueberry");
    EXPECT_TRUE(Checked().empty());
    EXPECT_EQ(m_list.FlagCount(), m_list.GetCount());

    m_list.SetCheck(1, 1);
    // Avocado sorts between Apple and Banana, so it takes index 1 and pushes the checked item to
    // 2.
    EXPECT_EQ(m_list.AddString("Avocado"), 1);
    EXPECT_EQ(Checked(), (std::vector<int> { 2 })) << "Banana's state moved down with it";
    // Returns the number of items left: 18 + 1 - 1 = 18. The bad index after it must remove
    // neither an item nor a flag byte, which the count comparison below confirms.
    EXPECT_EQ(m_list.DeleteString(0), 18);
    EXPECT_EQ(m_list.DeleteString(99), LB_ERR);
    EXPECT_EQ(m_list.FlagCount(), m_list.GetCount());
    ASSERT_VALID(&m_list);
    m_list.ResetContent();
    EXPECT_EQ(m_list.GetCount(), 0);
    EXPECT_EQ(m_list.FlagCount(), 0);
}

TEST_F(CheckListTest, SetCheckWithTwoShowsCheckedAndToggleThenUnchecks)
{
    m_list.SetCheck(3, 2);
    EXPECT_EQ(m_list.GetCheck(3), 2);
    EXPECT_EQ(m_list.GetItemData(3), 2u);
    // Any nonzero state toggles to 0, and 0 toggles to 1, so the state goes 2, 0, 1 and toggling
    // does not bring the 2 back.
    m_list.ToggleCheck(3);
    EXPECT_EQ(m_list.GetCheck(3), 0);
    m_list.ToggleCheck(3);
    EXPECT_EQ(m_list.GetCheck(3), 1);
}

TEST_F(CheckListTest, AClickTogglesAndSelectsTheItemUnderIt)
{
    CRect rcClient;
    m_list.GetClientRect(&rcClient);
    // With every item in view the list could not take a top index of 3, and the scrolled case
    // would test nothing.
    ASSERT_LT(rcClient.Height() / CCheckList::cyItem, m_list.GetCount()) << "the list must scroll";

    struct Case {
        const char* pszName;
        int nTop; // top index before the clicks
        int x, y;
        int cClicks;
        std::vector<int> checked;
        int nSel;
    };
    // The item hit is the top index plus y divided by the row height: in the last case 3 + 1 = 4.
    // Two clicks on one item cancel each other's check but leave it selected.
    const Case cases[] = {
        { "on the box", 0, 4, 3, 1, { 0 }, 0 },
        { "on the far end of the text", 0, rcClient.right - 3, 2 * CCheckList::cyItem + 13, 1, { 2 }, 2 },
        { "twice on one item", 0, 40, 1, 2, {}, 0 },
        { "scrolled down", 3, 40, CCheckList::cyItem + 1, 1, { 4 }, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_list.SetTopIndex(c.nTop);
        ASSERT_EQ(m_list.GetTopIndex(), c.nTop);
        for (int i = 0; i < c.cClicks; ++i)
            Click(c.x, c.y);
        EXPECT_EQ(Checked(), c.checked);
        EXPECT_EQ(m_list.GetCurSel(), c.nSel);
        // Clears the checks for the next case. The selection can stay, since every case clicks and
        // so sets its own.
        for (int i = 0; i < m_list.GetCount(); ++i)
            m_list.SetCheck(i, 0);
    }
}

TEST_F(CheckListTest, AClickBelowTheLastItemTogglesNothing)
{
    m_list.ResetContent();
    m_list.AddString("Only");
    m_list.AddString("Other");
    CRect rcClient;
    m_list.GetClientRect(&rcClient);
    // Ensures there is a blank third row inside the client area; the two items fill only rows 0
    // and 1.
    ASSERT_GT(rcClient.bottom, 3 * CCheckList::cyItem);
    // The first click falls just under the last item and the second near the bottom edge; neither
    // may be credited to the nearest item.
    Click(40, 2 * CCheckList::cyItem + 1);
    Click(40, rcClient.bottom - 2);
    EXPECT_TRUE(Checked().empty());
}

TEST_F(CheckListTest, ATypedLetterTogglesTheCurrentItemThenMovesOn)
{
    m_list.SetFocus();
    // No current item: nothing is toggled, the letter only selects.
    m_list.SendMessage(WM_CHAR, 'b', 1);
    EXPECT_TRUE(Checked().empty());
    EXPECT_EQ(TextOf(m_list.GetCurSel()), "Banana");

    // The toggle applies to the item that is current before the search moves the selection: Banana
    // at 1 is checked, then Kiwi at 9 becomes current.
    m_list.SendMessage(WM_CHAR, 'k', 1);
    EXPECT_EQ(Checked(), (std::vector<int> { 1 })) << "Banana, current when the letter came";
    EXPECT_EQ(TextOf(m_list.GetCurSel()), "Kiwi");

    m_list.SendMessage(WM_CHAR, 'x', 1); // no item starts with it: the selection stays
    // Kiwi is checked although the search found nothing, so the toggle does not depend on a match.
    EXPECT_EQ(Checked(), (std::vector<int> { 1, 9 }));
    EXPECT_EQ(TextOf(m_list.GetCurSel()), "Kiwi");
}

TEST_F(CheckListTest, AnItemDrawsItsBoxByStateAndItsTextInTheSelectionColours)
{
    const COLORREF crWindow = ::GetSysColor(COLOR_WINDOW);
    const COLORREF crWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF crHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    // If the two colours were equal, the checks on the selected rows could not fail.
    ASSERT_NE(crWindow, crHighlight);

    HDC hdcScreen = ::GetDC(nullptr);
    HDC hdc = ::CreateCompatibleDC(hdcScreen);
    // Made from the screen's DC, because a fresh memory DC holds a monochrome bitmap and one
    // compatible with it would lose the colours.
    HBITMAP hbm = ::CreateCompatibleBitmap(hdcScreen, 120, 3 * CCheckList::cyItem);
    ::ReleaseDC(nullptr, hdcScreen);
    HGDIOBJ hOld = ::SelectObject(hdc, hbm);

    struct Case {
        const char* pszName;
        ULONG_PTR itemData;
        UINT itemState;
        COLORREF crMark; // a pixel of the check mark
        COLORREF crText; // the text area's background, far right of the text
    };
    // The item data alone decides the mark and ODS_SELECTED alone the text background. The last
    // case follows a checked one on the same bitmap, so it also shows that the old mark is painted
    // over.
    const Case cases[] = {
        { "unchecked", 0, 0, crWindow, crWindow },
        { "checked", 1, 0, crWindowText, crWindow },
        { "checked with 2, selected", 2, ODS_SELECTED, crWindowText, crHighlight },
        { "unchecked, selected with focus", 0, ODS_SELECTED | ODS_FOCUS, crWindow, crHighlight },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const int yTop = CCheckList::cyItem; // the second row, so the top offset counts
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_LISTBOX;
        dis.itemID = 1;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = c.itemState;
        dis.hwndItem = m_list.m_hWnd;
        dis.hDC = hdc;
        dis.rcItem = { 0, yTop, 120, yTop + CCheckList::cyItem };
        // The list's own item 1 is unchecked throughout, so a mark can come only from the state
        // passed here.
        dis.itemData = c.itemData;
        m_list.DrawItem(&dis);

        EXPECT_EQ(::GetPixel(hdc, 0, yTop), crWindow) << "outside the box, never highlighted";
        EXPECT_EQ(::GetPixel(hdc, 1, yTop + 1), crWindowText) << "the box's corner";
        EXPECT_EQ(::GetPixel(hdc, 6, yTop + 8), c.crMark);
        // Four pixels from the right edge of the 120 wide row, clear of the letters, so it reads
        // the background.
        EXPECT_EQ(::GetPixel(hdc, 116, yTop + 6), c.crText);
    }
    ::SelectObject(hdc, hOld);
    ::DeleteObject(hbm);
    ::DeleteDC(hdc);
}

} // namespace
