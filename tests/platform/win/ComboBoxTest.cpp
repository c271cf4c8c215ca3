// Tests of the "ComboBox" class: only the user's choices notify, sorted items keep their data,
// string searches, the edit field of CBS_DROPDOWN, and the closed box's height.
#include "ControlTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

class ComboBoxTest : public ControlTest {
protected:
    // Item data count up from 100 in the order of the list passed in, not in the order shown. With
    // CBS_SORT an item may land anywhere, so the index that CB_ADDSTRING returns must be used to
    // attach its data.
    HWND MakeCombo(DWORD style, std::initializer_list<const char*> items)
    {
        HWND h = Make("ComboBox", "", style | WS_VSCROLL, 9, { 10, 10, 160, 200 });
        LPARAM data = 100;
        for (const char* item : items) {
            LRESULT i = SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            SendMessage(h, CB_SETITEMDATA, static_cast<WPARAM>(i), data++);
        }
        return h;
    }
    // CB_GETLBTEXT is given no buffer size, so a test item must fit into 64 bytes with its
    // terminator. A bad index gives "<err>".
    static std::string ItemText(HWND h, int i)
    {
        char buffer[64] = {};
        if (SendMessage(h, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer)) == CB_ERR)
            return "<err>";
        return buffer;
    }
};

TEST_F(ComboBoxTest, SelectionChangesNotifyOnlyWhenTheUserMakesThem)
{
    // Sorting ignores case, which gives Apple, fig, pear; index 1 is therefore "fig" and index 2
    // "pear".
    HWND h = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT, { "pear", "Apple", "fig" });
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), CB_ERR); // nothing chosen yet
    EXPECT_EQ(SendMessage(h, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Notifications(9).empty());

    // Key sets the focus first, which accounts for the CBN_SETFOCUS below; Down then moves the
    // selection from 1 to 2 as a user would.
    Key(h, Qt::Key_Down);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), 2);
    auto codes = Notifications(9);
    // Counting single codes leaves room for others in the log and does not fix their order.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SETFOCUS), 1);
    char text[32] = {};
    GetWindowText(h, text, sizeof text);
    EXPECT_STREQ(text, "pear");

    Recorder::Get().log.clear();
    SendMessage(h, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0));
    // The whole list is compared here: opening and closing without a choice must not report a
    // selection.
    EXPECT_EQ(Notifications(9), (std::vector<WORD> { CBN_DROPDOWN, CBN_CLOSEUP }));

    // Index -1 clears the selection, and CB_ERR is the normal answer to that, not a sign of
    // failure.
    EXPECT_EQ(SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ComboBoxTest, SortedItemsKeepTheirDataAndCanBeFound)
{
    HWND h = MakeCombo(CBS_DROPDOWNLIST | CBS_SORT, { "pear", "Apple", "fig", "apricot" });
    const char* order[] = { "Apple", "apricot", "fig", "pear" };
    // The data were given as pear 100, Apple 101, fig 102, apricot 103; in sorted order that reads
    // 101, 103, 102, 100.
    const LPARAM data[] = { 101, 103, 102, 100 };
    ASSERT_EQ(SendMessage(h, CB_GETCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ItemText(h, i), order[i]);
        EXPECT_EQ(SendMessage(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0), data[i]);
        EXPECT_EQ(SendMessage(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0),
            static_cast<LRESULT>(strlen(order[i])));
    }
    struct Case {
        const char* name;
        UINT msg;
        // The search begins after this index and -1 begins at the first item. "ap" from 0
        // therefore finds apricot at 1, while from 3 it wraps round to Apple at 0.
        int start;
        const char* text;
        LRESULT result;
    };
    const Case cases[] = {
        { "prefix without case", CB_FINDSTRING, -1, "AP", 0 },
        { "prefix after the start", CB_FINDSTRING, 0, "ap", 1 },
        { "prefix wraps round", CB_FINDSTRING, 3, "ap", 0 },
        { "no match", CB_FINDSTRING, -1, "kiwi", CB_ERR },
        { "exact without case", CB_FINDSTRINGEXACT, -1, "FIG", 2 },
        { "exact is not a prefix", CB_FINDSTRINGEXACT, -1, "fi", CB_ERR },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            SendMessage(h, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.result);
    }
    // Selecting by text returns the index found, 3 for "pear", and like CB_SETCURSEL it must not
    // notify the parent.
    EXPECT_EQ(SendMessage(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")), 3);
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), 3);
    EXPECT_TRUE(Notifications(9).empty());

    // The result is the number of items left. Removing apricot at 1 moves fig up from 2, and its
    // data 102 must move with it.
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 1, 0), 3);
    EXPECT_EQ(SendMessage(h, CB_GETITEMDATA, 1, 0), 102);
    EXPECT_EQ(SendMessage(h, CB_DELETESTRING, 7, 0), CB_ERR);
    EXPECT_EQ(ItemText(h, 7), "<err>");
    // CB_INSERTSTRING keeps the given position even with CBS_SORT, so "zz" stays ahead of Apple.
    EXPECT_EQ(SendMessage(h, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zz")), 0); // inserts unsorted
    EXPECT_EQ(ItemText(h, 0), "zz");
    SendMessage(h, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(h, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboBoxTest, TheEditFieldOfADropDownReportsTyping)
{
    HWND h = MakeCombo(CBS_DROPDOWN, { "one", "two" });
    auto* box = dynamic_cast<QComboBox*>(WidgetOf(h));
    ASSERT_NE(box, nullptr);
    SetFocus(h);
    // Keys go to the line edit inside the combo box, where typing takes place. Two keys must give
    // two CBN_EDITCHANGE codes.
    QTest::keyClicks(box->lineEdit(), "tw");
    char text[32] = {};
    GetWindowText(h, text, sizeof text);
    EXPECT_STREQ(text, "tw");
    auto codes = Notifications(9);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_EDITCHANGE), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELCHANGE), 0);
    // "tw" is the start of "two", yet typing it must neither complete the text nor select the
    // item.
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), CB_ERR);
    SetWindowText(h, "set");
    GetWindowText(h, text, sizeof text);
    EXPECT_STREQ(text, "set");

    // The window is the closed box; the height asked for was the list's.
    RECT r;
    // The box was made 190 high, from 10 to 200, so a height below 100 shows that the request was
    // not used for the closed box.
    GetWindowRect(h, &r);
    EXPECT_LT(r.bottom - r.top, 100);
}

} // namespace
