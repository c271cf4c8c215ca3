// The main frame's menu and accelerators, the bitmaps and the column-sizing cursor of the program's
// resources, loaded through LoadMenu, LoadAccelerators, LoadBitmap and LoadCursor.
#include "TlvResources.h"
#include "win/Win32.h"
#include "win/detail/Accelerator_p.h"
#include "win/detail/Bitmap_p.h"
#include "win/detail/Cursor_p.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Loads the program's menu, accelerator table, bitmaps and one cursor by number and compares them
// with tables written into the tests. SetUp registers the resources before a test body runs, and
// the loads then find them through the module handle in self. The menu and accelerator tests walk
// an expected table and also compare counts, so an extra entry fails as surely as a missing one.
// The bitmap and cursor tests have no reference pictures: they turn the handle into a Qt image or
// cursor and check sizes, opacity and how many pixels differ.
class ProgramResources : public testing::Test {
protected:
    // Googletest builds a new fixture and calls this for each test, so in a run of several tests
    // the registration is repeated in the same process and has to tolerate that.
    void SetUp() override { TlvRegisterResources(); }
    HINSTANCE self = GetModuleHandle(nullptr);
};

// One expected row of a popup. Its index in the vector is the position it must have in the menu,
// so separators need rows of their own to keep later items aligned.
struct MenuItem {
    UINT id; // 0: separator
    const char* text; // before the tab; nullptr: not checked
};

struct Popup {
    const char* title;
    std::vector<MenuItem> items;
};

// Works by position because popup titles have no command id to look up. The result still holds the
// tab and the key text after it, which callers cut off; text longer than 127 characters would be
// truncated.
std::string ItemText(HMENU menu, int pos)
{
    char buf[128];
    GetMenuString(menu, pos, buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

// Checks the tree by position first, for order and completeness, then looks up chosen commands by
// id for their key texts.
TEST_F(ProgramResources, MainMenuAsTheFrameDescribesIt)
{
    const std::vector<Popup> want = {
        { "&File",
            { { 57600, "&New" }, { 32793, "New Recipient..." }, { 57601, "&Open" }, { 57602, "&Close" },
                { 57603, "&Save" }, { 57604, "Save &As..." }, { 0, "" }, { 32787, "&Delete" },
                { 32780, "New &Folder..." }, { 32779, "R&ename..." }, { 0, "" }, { 57607, "&Print..." },
                { 57608, "Print Pre&view" }, { 57606, "P&rint Setup..." }, { 0, "" }, { 57665, "E&xit" } } },
        { "&Edit",
            { { 57643, "&Undo" }, { 0, "" }, { 57635, "Cu&t" }, { 57634, "&Copy" }, { 57637, "&Paste" },
                { 0, "" }, { 57636, "F&ind..." }, { 0, "" }, { 32784, "Insert &File..." },
                { 57856, "Insert &New Object..." }, { 57857, "Lin&ks..." }, { 57872, nullptr } } },
        { "&View",
            { { 32771, "&Address Book" }, { 32768, "&Message Store" }, { 0, "" }, { 32770, "&Columns..." },
                { 0, "" }, { 59392, "&Toolbar" }, { 59393, "&Status Bar" } } },
        { "&Message",
            { { 32781, "&Reply" }, { 32782, "Reply A&ll" }, { 32783, "&Forward" }, { 0, "" },
                { 32786, "Save Attachments..." }, { 0, "" }, { 32773, "&Address..." },
                { 32774, "&Check Names" }, { 0, "" }, { 32778, "&Options..." }, { 0, "" },
                { 32772, "&Send" } } },
        { "&Options", { { 32769, "&Font..." }, { 32794, "&Accounts..." } } },
        { "&Window", { { 57650, "&Cascade" }, { 57651, "&Tile" }, { 57649, "&Arrange Icons" } } },
        { "&Help",
            { { 57666, "&Index" }, { 57667, "&Using Help" }, { 0, "" }, { 57664, "&About Telvane..." } } },
        { " ",
            { { 32789, "&Trace Options..." }, { 32777, "&Object Properties..." },
                { 32792, "&Heap Checking" } } },
    };
    HMENU menu = LoadMenu(self, MAKEINTRESOURCE(2));
    ASSERT_NE(menu, nullptr);
    // Fatal on a mismatch, because the loop below uses the same index for the menu and for want.
    ASSERT_EQ(GetMenuItemCount(menu), int(want.size()));
    for (int p = 0; p < int(want.size()); ++p) {
        SCOPED_TRACE(want[p].title);
        EXPECT_EQ(ItemText(menu, p), want[p].title);
        HMENU sub = GetSubMenu(menu, p);
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(GetMenuItemCount(sub), int(want[p].items.size()));
        for (int i = 0; i < int(want[p].items.size()); ++i) {
            const MenuItem& w = want[p].items[i];
            // A separator reports id 0, so this comparison covers separators as well as commands.
            EXPECT_EQ(GetMenuItemID(sub, i), w.id) << "item " << i;
            if (w.id == 0) {
                EXPECT_EQ(GetMenuState(sub, i, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR))
                    << "item " << i;
                continue;
            }
            // The label ends at the tab: "&New\tCtrl+N" is compared as "&New". Without a tab, find
            // gives npos and substr keeps the whole text.
            std::string text = ItemText(sub, i);
            if (w.text) {
                EXPECT_EQ(text.substr(0, text.find('\t')), w.text) << "item " << i;
            }
            // No frame has updated this menu, so the bits come from the resource alone: items must
            // start enabled and unchecked.
            EXPECT_EQ(GetMenuState(sub, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u);
        }
    }
    // The key a menu item shows after its tab.
    const std::pair<UINT, const char*> shown[]
        = { { 57600, "Ctrl+N" }, { 57601, "Enter" }, { 57603, "Ctrl+S" }, { 32787, "Ctrl+D" },
              { 57607, "Ctrl+P" }, { 57643, "Ctrl+Z" }, { 57635, "Ctrl+X" }, { 57634, "Ctrl+C" },
              { 57637, "Ctrl+V" }, { 57636, "Ctrl+Shift+F" }, { 32781, "Ctrl+R" }, { 32782, "Ctrl+L" },
              { 32783, "Ctrl+F" }, { 32773, "Ctrl+A" }, { 32777, "Ctrl+Alt+D" } };
    // MF_BYCOMMAND searches the popups too, so the top-level handle is enough. These texts are
    // independent of the accelerator table: 57601 shows "Enter" here, while the accelerator test
    // finds it under Ctrl+O.
    for (const auto& [id, keys] : shown) {
        char buf[128];
        GetMenuString(menu, id, buf, sizeof buf, MF_BYCOMMAND);
        std::string text = buf;
        // With no tab, npos + 1 wraps to 0 and the whole label is compared, so an item that lost
        // its key text fails here.
        EXPECT_EQ(text.substr(text.find('\t') + 1), keys) << id;
    }
    // Destroys the popups along with the menu; the handles from GetSubMenu need no release of
    // their own.
    DestroyMenu(menu);
}

TEST_F(ProgramResources, Accelerators)
{
    HACCEL table = LoadAccelerators(self, MAKEINTRESOURCE(2));
    ASSERT_NE(table, nullptr);
    // Letter keys are virtual-key codes, which equal the capital's character code. A command may
    // occur twice, as 57643 does for Ctrl+Z and Alt+Backspace, but a combination of key and
    // modifiers may not.
    struct Case {
        const char* name;
        WORD key;
        bool shift, control, alt;
        WORD cmd;
    } cases[] = {
        { "Ctrl+N", 'N', false, true, false, 57600 },
        { "Ctrl+O", 'O', false, true, false, 57601 },
        { "Ctrl+S", 'S', false, true, false, 57603 },
        { "Ctrl+D", 'D', false, true, false, 32787 },
        { "Ctrl+P", 'P', false, true, false, 57607 },
        { "Ctrl+Z", 'Z', false, true, false, 57643 },
        { "Alt+Backspace", VK_BACK, false, false, true, 57643 },
        { "Ctrl+X", 'X', false, true, false, 57635 },
        { "Shift+Delete", VK_DELETE, true, false, false, 57635 },
        { "Ctrl+C", 'C', false, true, false, 57634 },
        { "Ctrl+Insert", VK_INSERT, false, true, false, 57634 },
        { "Ctrl+V", 'V', false, true, false, 57637 },
        { "Shift+Insert", VK_INSERT, true, false, false, 57637 },
        { "Ctrl+R", 'R', false, true, false, 32781 },
        { "Ctrl+L", 'L', false, true, false, 32782 },
        { "Ctrl+F", 'F', false, true, false, 32783 },
        { "Ctrl+Shift+F", 'F', true, true, false, 57636 },
        { "Ctrl+A", 'A', false, true, false, 32773 },
        { "Ctrl+Alt+D", 'D', false, true, true, 32777 },
        { "F1", VK_F1, false, false, false, 57669 },
        { "Shift+F1", VK_F1, true, false, false, 57668 },
        { "F6", VK_F6, false, false, false, 57680 },
        { "Shift+F6", VK_F6, true, false, false, 57681 },
    };
    for (const Case& c : cases) {
        // All three modifiers must take part in the match: F with Control gives 32783, and with
        // Shift added gives 57636.
        const ACCEL* a = tlv::win::FindAccelerator(table, { true, c.key, c.shift, c.control, c.alt });
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->cmd, c.cmd) << c.name;
    }
    // A null destination asks for the number of entries. As the cases are distinct combinations
    // and each was found, an equal count rules out further ones.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), int(std::size(cases))); // nothing more
}

TEST_F(ProgramResources, BitmapsHaveTheirSizesAndPictures)
{
    // A cells value of 0 skips the picture check. Otherwise 16 * cells must not exceed width, or
    // the scan would read past the right edge.
    struct Case {
        int id;
        int width, height, depth, cells; // cells: 16-pixel pictures side by side that must not be blank
    } cases[] = {
        { 2, 256, 15, 32, 16 }, // toolbar glyphs in button order
        { 104, 48, 16, 32, 3 }, // closed folder, open folder, store
        { 105, 80, 16, 32, 5 }, // envelopes and pages
        { 111, 32, 16, 32, 2 }, // plus and minus
        { 112, 16, 9, 32, 0 }, // tab corners
        { 128, 32, 16, 32, 2 }, // one and two persons
        { 130, 32, 16, 32, 2 }, // closed and open book
        { 133, 32, 14, 1, 2 }, // unchecked and checked box, monochrome
        { 139, 176, 208, 32, 0 }, // the logo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bitmap " + std::to_string(c.id));
        HBITMAP bm = LoadBitmap(self, MAKEINTRESOURCE(c.id));
        ASSERT_NE(bm, nullptr);
        QImage image = tlv::win::detail::ImageFromBitmap(bm);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        // Any depth other than 1 counts as 32, so the table tells only monochrome from colour.
        EXPECT_EQ(image.depth() == 1 ? 1 : 32, c.depth);
        // Each picture differs from the strip's transparent colour, its top-left pixel.
        QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // In RGB32 alpha reads as opaque, so the comparison depends on colour alone, and the
        // monochrome strip can be handled like the others.
        const QRgb transparent = rgb.pixel(0, 0);
        // Cell n spans columns 16n to 16n + 15: the last of bitmap 104's three covers 32 to 47 of
        // its 48 columns. More than 10 differing pixels are required, so a few stray dots do not
        // pass as a picture.
        for (int cell = 0; cell < c.cells; ++cell) {
            int painted = 0;
            for (int y = 0; y < rgb.height(); ++y)
                for (int x = 16 * cell; x < 16 * cell + 16; ++x)
                    painted += rgb.pixel(x, y) != transparent;
            EXPECT_GT(painted, 10) << "cell " << cell;
        }
        DeleteObject(bm);
    }
}

TEST_F(ProgramResources, CheckBoxImagesDifferOnlyByTheMark)
{
    HBITMAP bm = LoadBitmap(self, MAKEINTRESOURCE(133));
    ASSERT_NE(bm, nullptr);
    QImage image = tlv::win::detail::ImageFromBitmap(bm).convertToFormat(QImage::Format_RGB32);
    // The conditional below yields one of these two variables itself, so each pixel raises exactly
    // one of them. They add up to 16 * 14 = 224, and more than 150 equal pixels therefore leaves
    // at most 73 for the mark.
    int same = 0, differ = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x)
            ++(image.pixel(x, y) == image.pixel(x + 16, y) ? same : differ);
    EXPECT_GT(differ, 5); // the check mark
    EXPECT_GT(same, 150); // the same box around it
    DeleteObject(bm);
}

TEST_F(ProgramResources, ColumnSizingCursor)
{
    // Passing self selects the program's own cursor; a null instance would ask for a system one.
    HCURSOR cursor = LoadCursor(self, MAKEINTRESOURCE(106));
    ASSERT_NE(cursor, nullptr);
    const QCursor* q = tlv::win::detail::ToQCursor(cursor);
    ASSERT_NE(q, nullptr);
    QImage image = q->pixmap().toImage();
    // A QCursor made from a standard shape has a null pixmap, so this also shows that the cursor
    // carries its own picture.
    ASSERT_FALSE(image.isNull());
    const QPoint hot = q->hotSpot();
    EXPECT_TRUE(image.rect().contains(hot));
    EXPECT_EQ(qAlpha(image.pixel(hot)), 255); // the hot spot is on the bar itself
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0); // and the cursor is transparent around its shape
    // Comes last, after the final use of q, which was obtained from this handle.
    EXPECT_TRUE(DestroyCursor(cursor));
}

} // namespace
