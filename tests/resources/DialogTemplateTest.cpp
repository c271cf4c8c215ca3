// Every dialog template of the program read back through FindResource, LoadResource and LockResource,
// the way the dialog-page loader reads it (16-bit units narrowed to their low byte, class ordinals
// 0x80..0x85, DWORD-aligned items): each control the program relies on is there with its class, text,
// place and style.
#include "TlvResources.h"
#include "win/Win32.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Style bits, with the values the templates use.
constexpr DWORD kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000, kCaption = 0x00C00000,
                kBorder = 0x00800000, kDlgFrame = 0x00400000, kVScroll = 0x00200000, kSysMenu = 0x00080000,
                kGroup = 0x00020000, kTabStop = 0x00010000, kSetFont = 0x40, kModalFrame = 0x80;
// The low half of a style is read per window class, so one value can stand for different things:
// 0x1 is notify on a list box and default push on a button, 0x80 is a modal frame on a dialog and
// auto-scroll on an edit. Test each group of constants against its own class.
constexpr DWORD kLbsNotify = 0x1, kLbsSort = 0x2, kLbsOwnerDrawFixed = 0x10, kLbsHasStrings = 0x40,
                kLbsNoIntegralHeight = 0x100;
constexpr DWORD kEsMultiline = 0x4, kEsAutoHScroll = 0x80, kEsReadOnly = 0x800, kEsWantReturn = 0x1000;
// Button kinds are numbers held in the low four bits, not flags to combine: an auto check box (3)
// contains the bit of a default push button (1). They go in Control::kind, which is compared for
// equality, and not in Control::set.
constexpr DWORD kBsDefPush = 0x1, kBsAutoCheck = 0x3, kBsGroupBox = 0x7, kBsAutoRadio = 0x9,
                kBsOwnerDraw = 0xB;
// Shares the value 3 with the auto check box. It is also checked as a kind, and the class name
// tells the two apart.
constexpr DWORD kCbsDropDownList = 0x3;

// One control as stored in the template, in dialog units. Its place in Template::items carries
// meaning too: the label checks and the radio group checks depend on which item follows which.
struct Item {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int id = 0; // signed: -1 for the unnamed statics
    std::string cls, text;
};

// The header fields and the controls in stored order. The face stays empty and the point size 0
// when the style lacks kSetFont, since the data then holds neither.
struct Template {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string cls, caption, face;
    int pointSize = 0;
    std::vector<Item> items;
};

// Reads a template as the page loader does. Fails the test on any overrun or trailing bytes.
class Reader {
public:
    // Keeps the pointer without copying, so the bytes must stay valid until Read returns.
    Reader(const BYTE* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Walks the data once from front to back; each helper call moves m_pos, so the order of the
    // statements is the layout of the format. On failure t keeps whatever had been read up to
    // then, and only the return value tells the caller about it.
    bool Read(Template& t)
    {
        t.style = Dword();
        Dword(); // extended style
        const int count = Word();
        // The comma operator runs left to right, so the four values are taken in stored order: x,
        // y, width, height.
        t.x = Short(), t.y = Short(), t.cx = Short(), t.cy = Short();
        // The first unit tells what kind of menu field follows: 0 is no menu (one unit), 0xFF in
        // the low byte announces an ordinal (two units), and anything else is already the first
        // letter of a name. It is peeked rather than read so that String() still gets that letter.
        WORD menu = Peek();
        if ((menu & 0xFF) == 0)
            Word();
        else if ((menu & 0xFF) == 0xFF)
            Word(), Word();
        else
            String();
        // Read as text; a field that holds just the zero unit gives an empty string and moves on
        // two bytes.
        t.cls = String();
        t.caption = String();
        // These two fields exist in the data only when the style has the bit. Reading them
        // regardless would swallow the start of the first item and shift everything after it.
        if (t.style & kSetFont) {
            t.pointSize = Word();
            t.face = String();
        }
        // Testing m_ok stops the loop at the first overrun, so a count that is too large ends in a
        // failed read and not in a long list of empty items.
        for (int i = 0; i < count && m_ok; ++i) {
            // Rounds up to the next multiple of four, counted from the start of the template: 46
            // becomes 48, and 48 stays 48. Strings have varying lengths, so without this the style
            // of the next item could be read two bytes early.
            m_pos = (m_pos + 3) & ~std::size_t(3);
            Item item;
            item.style = Dword();
            Dword();
            item.x = Short(), item.y = Short(), item.cx = Short(), item.cy = Short();
            // The cast through short turns the stored 0xFFFF into -1, the id that Find and the
            // duplicate check treat as "unnamed".
            item.id = static_cast<short>(Word());
            // A low byte of 0xFF marks a predefined class, stored as the marker unit and then the
            // ordinal; anything else is the first letter of a class name.
            if ((Peek() & 0xFF) == 0xFF) {
                static const char* const kNames[]
                    = { "Button", "Edit", "Static", "Listbox", "Scrollbar", "Combobox" };
                Word();
                // Dropping the high bits turns 0x80..0x85 into an index 0..5: 0x83 gives 3,
                // "Listbox". An index of 6 or more gives "?", which matches no class in the specs.
                unsigned ordinal = Word() & 0x0F;
                item.cls = ordinal < 6 ? kNames[ordinal] : "?";
            } else {
                // A class given by name is kept as written. The "Tab" controls of the specs arrive
                // this way, as that name is not in the table above.
                item.cls = String();
            }
            item.text = String();
            WORD creation = Word();
            // The count is stepped over in 16-bit units, so 0 leaves the position at the end of
            // the item. A step beyond the data is not noticed here but by the next Peek, or after
            // the last item by the size comparison at the end.
            m_pos += 2 * (creation & 0xFF);
            t.items.push_back(item);
        }
        // Demands an exact fit: stopping short of the end is as much a failure as running over it,
        // because either means that some field was taken with the wrong length.
        return m_ok && m_pos == m_size;
    }

private:
    // The one place where the data is touched, and so the one place with a bounds check. A failure
    // sticks in m_ok and yields 0, which lets the callers carry on without checks of their own.
    WORD Peek()
    {
        if (m_pos + 2 > m_size) {
            m_ok = false;
            return 0;
        }
        // Low byte first: the bytes 0x2C 0x01 give 0x012C, which is 300.
        return WORD(m_data[m_pos] | m_data[m_pos + 1] << 8);
    }
    // Moves on even when Peek failed. The position may then lie beyond the end, but m_ok is
    // already false and the read counts as failed.
    WORD Word()
    {
        WORD w = Peek();
        m_pos += 2;
        return w;
    }
    int Short() { return static_cast<short>(Word()); }
    // The low half is read in a statement of its own because the operands of | may be evaluated in
    // either order. The high half is widened before the shift, since 0x8000 << 16 would not fit an
    // int: the halves 0x0040 and 0x8000 give 0x80000040.
    DWORD Dword()
    {
        DWORD lo = Word();
        return lo | DWORD(Word()) << 16;
    }
    // Takes units up to and including the zero terminator, keeping the low byte of each. With an
    // unterminated string Peek fails at the end of the data, and the 0 it returns ends the loop.
    std::string String()
    {
        std::string s;
        while (m_ok) {
            WORD c = Word();
            if (c == 0)
                break;
            s += static_cast<char>(c & 0xFF);
        }
        return s;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    // Goes from true to false at the first read past the end and is not set back, so a Reader
    // serves for one template.
    bool m_ok = true;
};

// Finds, reads and releases one template. Problems are reported with EXPECT because the ASSERT
// macros return without a value and so cannot be used in a function that returns one. The caller
// may therefore get an empty or half-filled Template, with the test already marked as failed.
Template Load(int id)
{
    Template t;
    HINSTANCE self = GetModuleHandle(nullptr);
    HRSRC res = FindResource(self, MAKEINTRESOURCE(id), RT_DIALOG);
    EXPECT_NE(res, nullptr) << "dialog " << id;
    if (!res)
        return t;
    HGLOBAL mem = LoadResource(self, res);
    const auto* bytes = static_cast<const BYTE*>(LockResource(mem));
    EXPECT_NE(bytes, nullptr) << "dialog " << id;
    // The resource's own size is the limit for the reader, so both a truncated template and
    // leftover bytes show up here.
    EXPECT_TRUE(Reader(bytes, SizeofResource(self, res)).Read(t)) << "dialog " << id << " is malformed";
    // Possible before the return because t holds its own copies of all strings.
    FreeResource(mem);
    return t;
}

// One control the program names. A rectangle field of -1 is not checked; "set" bits must be on, the
// button kind (low four bits) must match when not -1.
constexpr std::array<int, 4> kAnyRect = { -1, -1, -1, -1 };

// Trailing members may be left out of a row and then go unchecked. A row that needs set or kind
// but no position passes kAnyRect to reach them. Single coordinates can be left open too: { 128,
// 8, -1, -1 } checks the corner and not the size.
struct Control {
    int id;
    const char* cls;
    const char* text;
    std::array<int, 4> rect = { -1, -1, -1, -1 };
    DWORD set = 0;
    int kind = -1;
};

// Looks up by id, and by text just for the shared id -1. A named control with the wrong text is
// therefore still found, and reported as a text mismatch. In dialog 116 this also separates the
// "Delivery" group box (-1) from the "Delivery" check box (1042). The pointer leads into t.items,
// so t must outlive it; it is null when nothing matches.
const Item* Find(const Template& t, const Control& c)
{
    for (const Item& item : t.items)
        if (item.id == c.id && (c.id != -1 || item.text == c.text))
            return &item;
    return nullptr;
}

// What one dialog must contain. Controls that are in the template but not listed here do not fail
// the test. The labelled pairs matter because the mnemonic of a static moves the focus to the
// control that follows it.
struct DialogSpec {
    int id;
    const char* caption;
    // Both or neither: the test looks at the first value to decide whether to compare the pair.
    std::array<int, 2> size; // -1: not checked
    std::vector<Control> controls;
    std::vector<std::pair<const char*, int>> labelled; // a label and the control right after it
};

// Built on the first call and shared by the tests that walk all dialogs, so a row added here is
// covered by both. Ids are unique within one dialog only: 1064 is a static in dialog 100 and an
// edit in 125. Dialog 131 has empty lists because CustomizeToolbarHasItsButtons checks its
// controls by text.
const std::vector<DialogSpec>& Specs()
{
    static const std::vector<DialogSpec> specs = {
        { 100, "About Telvane", { -1, -1 },
            {
                { 1001, "Button", "", { 8, 8, 101, 131 }, 0, kBsOwnerDraw },
                { 1078, "Static", "", { 128, 8, -1, -1 } },
                { -1, "Button", "User Identity", { 128, 76, 152, 40 }, 0, kBsGroupBox },
                { -1, "Static", "Name:" },
                { -1, "Static", "Email:" },
                { 1064, "Static", "", { 155, 89, 121, 8 } },
                { 1065, "Static", "", { 155, 101, 121, 8 } },
                { 1, "Button", "OK", { 231, 122, -1, -1 }, 0, kBsDefPush },
            },
            { { "Name:", 1064 }, { "Email:", 1065 } } },
        { 102, "", { 293, 136 },
            {
                { 1001, "Button", "", { 2, 2, 101, 131 }, 0, kBsOwnerDraw },
                { -1, "Static", "Telvane Version 2.0 (Pre-Alpha Release)", { 106, 4, -1, -1 } },
                { -1, "Static", "", { 106, 30, 184, 1 } },
            },
            {} },
        { 107, "Configure Table", { 267, 135 },
            {
                { -1, "Static", "A&vailable Columns:", { 3, 4, 81, 8 } },
                { 1003, "Listbox", "", { 3, 14, 73, 89 },
                    kLbsSort | kLbsNotify | kVScroll | kBorder | kTabStop },
                { 1004, "Button", "&Add ->", { 82, 39, 41, 14 } },
                { 1005, "Button", "<- &Remove", { 82, 57, 41, 14 } },
                { -1, "Static", "&Current Columns:", { 130, 5, 75, 8 } },
                { 1006, "Listbox", "", { 129, 15, 73, 89 }, kLbsNotify | kVScroll | kBorder | kTabStop },
                { 1007, "Button", "Move &Up", { 210, 39, 50, 14 } },
                { 1008, "Button", "Move &Down", { 210, 57, 50, 14 } },
                { 1, "Button", "OK", { 77, 114, 50, 14 }, 0, kBsDefPush },
                { 2, "Button", "Cancel", { 140, 114, 50, 14 } },
            },
            { { "A&vailable Columns:", 1003 }, { "&Current Columns:", 1006 } } },
        { 108, "", { -1, -1 },
            {
                { 1009, "Static", "" },
                { 1010, "Static", "" },
                { 1011, "Edit", "" },
                { 1012, "Edit", "" },
                { 1013, "Edit", "" },
            },
            { { "From:", 1009 }, { "Date:", 1010 }, { "&TO:", 1011 }, { "&CC:", 1012 },
                { "&Subject:", 1013 } } },
        { 110, "Object Properties", { -1, -1 },
            {
                { -1, "Static", "&Property:", { 5, 5, 30, 8 } },
                { 1015, "Listbox", "", { 5, 15, 165, 80 }, kLbsNotify },
                { 1017, "Static", "<property type>", { 5, 100, 185, 8 } },
                { 1016, "Edit", "", { 5, 110, 225, 75 }, kEsMultiline | kEsReadOnly | kVScroll },
                { 1, "Button", "Close", { 180, 10, 50, 14 }, 0, kBsDefPush },
                { 1018, "Button", "&Open...", { 180, 35, 50, 14 } },
            },
            { { "&Property:", 1015 } } },
        { 113, "Message Options", { -1, -1 },
            {
                { 1019, "Tab", "" },
                { 1, "Button", "OK", kAnyRect, 0, kBsDefPush },
                { 2, "Button", "Cancel" },
            },
            {} },
        { 114, "", { -1, -1 },
            {
                { 1051, "Button", "&Correlate Reports with Saved Copy", kAnyRect, 0, kBsAutoCheck },
                { 1042, "Button", "Delivery", kAnyRect, 0, kBsAutoCheck },
                { 1043, "Button", "Non-Delivery", kAnyRect, 0, kBsAutoCheck },
                { 1045, "Button", "Non-Receipt", kAnyRect, 0, kBsAutoCheck },
                { 1044, "Button", "Receipt", kAnyRect, 0, kBsAutoCheck },
                { 1039, "Button", "R&eturn this Message with Reports", kAnyRect, 0, kBsAutoCheck },
            },
            {} },
        { 116, "", { -1, -1 },
            {
                { -1, "Button", "Delivery", kAnyRect, 0, kBsGroupBox },
                { 1050, "Button", "S&ave Copy in 'Sent Messages' Folder", kAnyRect, 0, kBsAutoCheck },
                { 1026, "Button", "Low", kAnyRect, kGroup, kBsAutoRadio },
                { 1037, "Button", "Non-Important", kAnyRect, kGroup, kBsAutoRadio },
                { 1046, "Button", "Normal", kAnyRect, kGroup, kBsAutoRadio },
                { -1, "Button", "Reports", kAnyRect, 0, kBsGroupBox },
                { 1051, "Button", "&Correlate Reports with Saved Copy", kAnyRect, 0, kBsAutoCheck },
                { 1042, "Button", "Delivery", kAnyRect, 0, kBsAutoCheck },
                { 1043, "Button", "Non-Delivery", kAnyRect, 0, kBsAutoCheck },
                { 1045, "Button", "Non-Receipt", kAnyRect, 0, kBsAutoCheck },
                { 1044, "Button", "Receipt", kAnyRect, 0, kBsAutoCheck },
                { 1039, "Button", "R&eturn this Message with Reports", kAnyRect, 0, kBsAutoCheck },
            },
            { { "&Priority:", 1026 }, { "&Importance:", 1037 }, { "&Sensitivity:", 1046 },
                { "&Delivery Reports:", 1042 }, { "&Receipt Reports:", 1044 } } },
        { 117, "", { -1, -1 },
            {
                { 1031, "Combobox", "", kAnyRect, kVScroll, kCbsDropDownList },
                { 1029, "Button", "&Prohibit implicit conversion", kAnyRect, 0, kBsAutoCheck },
                { 1052, "Button", "Pr&ohihit data loss in conversion", kAnyRect, 0, kBsAutoCheck },
                { 1040, "Button", "Prohibit Distribution List &Expansion", kAnyRect, 0, kBsAutoCheck },
                { 1055, "Button", "Prohibit Message &Redirection", kAnyRect, 0, kBsAutoCheck },
                { -1, "Button", "Dates && Times", kAnyRect, 0, kBsGroupBox },
                { 1053, "Edit", "" },
                { 1054, "Edit", "" },
                { 1056, "Edit", "" },
                { 1057, "Edit", "" },
            },
            { { "&Convert:", 1031 }, { "Message E&xpires On:", 1053 }, { "Re&ply to Message By:", 1054 },
                { "&Defer Delivery Until:", 1056 }, { "Deliver Message &By:", 1057 } } },
        { 125, "Rename Folder", { 166, 58 },
            {
                { -1, "Static", "&Name:", { 4, 13, 25, 8 } },
                { 1064, "Edit", "", { 30, 10, 130, 13 }, kBorder | kTabStop | kEsAutoHScroll },
                { 1, "Button", "OK", { 30, 35, 50, 14 }, 0, kBsDefPush },
                { 2, "Button", "Cancel", { 90, 35, 50, 14 } },
            },
            { { "&Name:", 1064 } } },
        { 127, "New Folder", { 166, 58 },
            {
                { -1, "Static", "&Name:", { 4, 13, 25, 8 } },
                { 1064, "Edit", "", { 30, 10, 130, 13 }, kBorder | kTabStop | kEsAutoHScroll },
                { 1, "Button", "OK", { 30, 35, 50, 14 }, 0, kBsDefPush },
                { 2, "Button", "Cancel", { 90, 35, 50, 14 } },
            },
            { { "&Name:", 1064 } } },
        { 131, "Customize Toolbar", { -1, -1 }, {}, {} },
        { 132, "Trace Options", { -1, -1 },
            {
                { -1, "Static", "Available Tags:" },
                { 1074, "Listbox", "", kAnyRect,
                    kLbsNotify | kLbsSort | kLbsOwnerDrawFixed | kLbsHasStrings | kLbsNoIntegralHeight },
                { 1, "Button", "OK", kAnyRect, 0, kBsDefPush },
                { 2, "Button", "Cancel" },
                { 1075, "Button", "&Set All" },
                { 1076, "Button", "&Clear All" },
            },
            { { "Available Tags:", 1074 } } },
        { 1536, "", { -1, -1 },
            {
                { 1065, "Listbox", "" },
                { 1152, "Edit", "" },
                { 1088, "Static", "" },
                { 1, "Button", "&Save", kAnyRect, 0, kBsDefPush },
                { 1039, "Button", "Save &All" },
                { 2, "Button", "Cl&ose" },
                { 1038, "Button", "&Help" },
            },
            { { "Attached &Files:", 1065 }, { "File &Name:", 1152 } } },
        { 1537, "", { -1, -1 },
            {
                { 1019, "Tab", "" },
                { 1014, "Edit", "", kAnyRect, kEsMultiline | kEsWantReturn | kVScroll },
            },
            {} },
    };
    return specs;
}

class Dialogs : public testing::Test {
protected:
    // Runs before each test body, so the resources are registered before the first Load, and
    // registered again for every further test in the same process.
    void SetUp() override { TlvRegisterResources(); }
};

// Mismatches in class, text, place or style are collected with EXPECT, so one run shows them all.
// A missing control or label ends the test at once, because the lines after it would dereference
// it.
TEST_F(Dialogs, EveryNamedControlIsThereWithItsClassTextPlaceAndStyle)
{
    for (const DialogSpec& spec : Specs()) {
        SCOPED_TRACE("dialog " + std::to_string(spec.id));
        Template t = Load(spec.id);
        if (spec.id != 1536) { // the file dialog's title is set when it runs
            EXPECT_EQ(t.caption, spec.caption);
        }
        if (spec.size[0] >= 0) {
            EXPECT_EQ((std::array<int, 2> { t.cx, t.cy }), spec.size);
        }
        for (const Control& c : spec.controls) {
            SCOPED_TRACE("control " + std::to_string(c.id) + " " + c.text);
            const Item* item = Find(t, c);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->cls, c.cls);
            EXPECT_EQ(item->text, c.text);
            // Same order as Control::rect, so that one index serves both.
            const int got[4] = { item->x, item->y, item->cx, item->cy };
            for (int i = 0; i < 4; ++i)
                if (c.rect[i] >= 0) {
                    EXPECT_EQ(got[i], c.rect[i]) << "coordinate " << i;
                }
            // The child bit is required of every control, whatever the row says. Extra style bits
            // are accepted: with set at 0 the comparison comes down to kChild alone.
            EXPECT_EQ(item->style & (kChild | c.set), kChild | c.set);
            // Compared as a whole number. A bit test for kBsDefPush (1) would also accept an auto
            // check box (3) or a radio button (9).
            if (c.kind >= 0) {
                EXPECT_EQ(int(item->style & 0xF), c.kind);
            }
        }
        for (const auto& [label, id] : spec.labelled) {
            // Takes the first item with this text, so a label must come before any other control
            // that carries the same text.
            auto at = std::find_if(
                t.items.begin(), t.items.end(), [&](const Item& i) { return i.text == label; });
            ASSERT_NE(at, t.items.end()) << label;
            EXPECT_EQ(at->cls, "Static") << label;
            // A label that is the last item has no control after it; this must be known before the
            // next line reads that item.
            ASSERT_NE(at + 1, t.items.end()) << label;
            EXPECT_EQ((at + 1)->id, id) << "the control after " << label;
        }
    }
}

// Holds each template to rules that need no row of their own: the common font, unique ids, and
// controls that have a size and end inside the dialog. Load itself reports data that does not
// parse.
TEST_F(Dialogs, EveryTemplateIsWellFormed)
{
    for (const DialogSpec& spec : Specs()) {
        SCOPED_TRACE("dialog " + std::to_string(spec.id));
        Template t = Load(spec.id);
        // When this fails the next two checks fail with it, as the reader fills in the face and
        // the point size only under this bit.
        EXPECT_TRUE(t.style & kSetFont);
        EXPECT_EQ(t.face, "MS Sans Serif");
        EXPECT_EQ(t.pointSize, 8);
        EXPECT_FALSE(t.items.empty());
        std::set<int> ids;
        for (const Item& item : t.items) {
            // The order of the test keeps -1 out of the set, so unnamed controls may repeat. For
            // other ids insert reports false in .second when the id was there already.
            EXPECT_TRUE(item.id == -1 || ids.insert(item.id).second) << "id " << item.id << " twice";
            EXPECT_GT(item.cx, 0);
            EXPECT_GT(item.cy, 0);
            EXPECT_LE(item.x + item.cx, t.cx) << item.id << " " << item.text;
            if (item.cls != "Combobox") { // a combo box's height includes its drop-down list
                EXPECT_LE(item.y + item.cy, t.cy) << item.id << " " << item.text;
            }
        }
    }
}

TEST_F(Dialogs, WindowKinds)
{
    struct Case {
        int id;
        // All bits of set must be on and all bits of clear must be off. kCaption is kBorder and
        // kDlgFrame together (0x800000 + 0x400000), so dialog 102, with the first set and the
        // second clear, has a border but no title bar. Clearing kCaption on the child dialogs
        // rules out both bits.
        DWORD set, clear;
    } cases[] = {
        { 100, kPopup | kCaption | kSysMenu | kModalFrame, kChild },
        { 102, kPopup | kBorder, kDlgFrame | kChild }, // bordered, no title bar
        { 107, kPopup | kCaption | kModalFrame, kChild },
        { 110, kPopup | kCaption | kModalFrame, kChild },
        { 113, kPopup | kCaption | kModalFrame, kChild },
        { 125, kPopup | kVisible | kCaption | kSysMenu | kModalFrame, kChild },
        { 127, kPopup | kVisible | kCaption | kSysMenu | kModalFrame, kChild },
        { 131, kPopup | kCaption | kModalFrame, kChild },
        { 132, kPopup | kCaption | kModalFrame, kChild },
        { 1536, kPopup | kCaption, kChild },
        { 1537, kChild, kPopup | kCaption }, // the form is a child of its frame
        { 108, kChild, kPopup | kCaption },
        { 114, kChild, kPopup | kCaption },
        { 116, kChild, kPopup | kCaption },
        { 117, kChild, kPopup | kCaption },
    };
    for (const Case& c : cases) {
        Template t = Load(c.id);
        EXPECT_EQ(t.style & c.set, c.set) << "dialog " << c.id;
        EXPECT_EQ(t.style & c.clear, 0u) << "dialog " << c.id;
    }
}

// Checks how controls lie relative to each other, within one template and between a tab strip and
// its pages, instead of fixed coordinates. A layout may be moved as long as these relations hold.
TEST_F(Dialogs, LayoutsThePartsDescribe)
{
    // The id must exist in the template, because the result of the search is dereferenced
    // directly. The ids used below are also listed in Specs(). Returns a copy, which does not
    // depend on t afterwards.
    auto item = [](const Template& t, int id) {
        return *std::find_if(t.items.begin(), t.items.end(), [&](const Item& i) { return i.id == id; });
    };
    // The splash: seven lines of text at x 106 from y 39 to y 94.
    Template splash = Load(102);
    int lines = 0;
    // Adds 1 for each item that meets every condition. The version text at y 4 and the empty
    // divider at y 30 share the same x but fall outside the range.
    for (const Item& i : splash.items)
        lines += i.cls == "Static" && i.x == 106 && i.y >= 39 && i.y <= 94 && !i.text.empty();
    EXPECT_EQ(lines, 7);

    // The form: the tab strip along the top, the body below it; the pages fit in the strip's page area.
    Template form = Load(1537);
    const Item tab = item(form, 1019), body = item(form, 1014);
    EXPECT_EQ(tab.y, 0);
    EXPECT_LE(tab.y + tab.cy, body.y);
    for (int page : { 108, 114 }) {
        Template p = Load(page);
        EXPECT_LE(p.cx, tab.cx) << page;
        EXPECT_LE(p.cy + 12, tab.cy) << page; // room for the tab row above the page
    }
    // Message options: OK and Cancel at the right of the strip, the pages inside it.
    Template options = Load(113);
    const Item otab = item(options, 1019);
    // The left edge of the button is at or beyond the right edge of the strip, so the two do not
    // overlap.
    EXPECT_GE(item(options, 1).x, otab.x + otab.cx);
    EXPECT_GE(item(options, 2).x, otab.x + otab.cx);
    for (int page : { 116, 117 }) {
        Template p = Load(page);
        EXPECT_LE(p.cx, otab.cx) << page;
        EXPECT_LE(p.cy + 12, otab.cy) << page;
    }
    // Save Attachments: the attachment list at the top left, above the file name; the file-type combo
    // and the read-only box hidden, the drives combo shown.
    Template save = Load(1536);
    const Item list = item(save, 1065);
    // The bottom edge of the list lies strictly above the top of the file name field.
    EXPECT_LT(list.y + list.cy, item(save, 1152).y);
    EXPECT_LE(list.x, item(save, 1152).x);
    int hiddenCombos = 0, shownCombos = 0, fileLists = 0;
    for (const Item& i : save.items) {
        // The conditional picks one of the two counters itself, not its value, so the increment
        // lands on the chosen one.
        if (i.cls == "Combobox")
            ++((i.style & kVisible) ? shownCombos : hiddenCombos);
        // Leaves out the attachment list, which is checked by position above; two more list boxes
        // must remain.
        if (i.cls == "Listbox" && i.id != 1065)
            ++fileLists;
        if (i.text == "&Read Only") {
            EXPECT_EQ(i.style & kVisible, 0u);
        }
    }
    EXPECT_EQ(hiddenCombos, 1);
    EXPECT_EQ(shownCombos, 1);
    EXPECT_EQ(fileLists, 2);
}

TEST_F(Dialogs, RadioGroupsRunInIndexOrder)
{
    // A radio group is the run from its first button to the next control that starts a group; its
    // index is the position in that run.
    Template t = Load(116);
    // Collects the texts of one run, starting at the control with the given id. An unknown id
    // gives an empty list, which then fails the comparison.
    auto group = [&](int first) {
        std::vector<std::string> texts;
        auto it = std::find_if(t.items.begin(), t.items.end(), [&](const Item& i) { return i.id == first; });
        for (; it != t.items.end(); ++it) {
            // The first button carries the group bit itself, so the bit counts as an end only once
            // something has been collected. Any control without the bit is taken into the run, so
            // a stray label between the buttons would show up in the result.
            if (!texts.empty() && (it->style & kGroup))
                break;
            texts.push_back(it->text);
        }
        return texts;
    };
    // The position in the list is the index of the choice: Low is 0, Normal 1, High 2. Reordering
    // the buttons in the template would change what an index means.
    EXPECT_EQ(group(1026), (std::vector<std::string> { "Low", "Normal", "High" }));
    EXPECT_EQ(group(1037), (std::vector<std::string> { "Non-Important", "Normal", "Important" }));
    EXPECT_EQ(group(1046), (std::vector<std::string> { "Normal", "Personal", "Private", "Confidential" }));
}

// Matches by text and not by id, so it does not matter where a button stands or which id it has.
TEST_F(Dialogs, CustomizeToolbarHasItsButtons)
{
    Template t = Load(131);
    std::set<std::string> buttons;
    int lists = 0;
    for (const Item& i : t.items) {
        // The text without its mnemonic marks, so that "&Add ->" and "Add ->" compare equal and
        // the choice of the access key stays open.
        std::string plain;
        for (char c : i.text)
            if (c != '&')
                plain += c;
        // Every control of class Button counts here, whatever its kind, so check boxes and group
        // boxes are collected as well.
        if (i.cls == "Button")
            buttons.insert(plain);
        lists += i.cls == "Listbox";
    }
    EXPECT_EQ(lists, 2);
    for (const char* want :
        { "Add ->", "<- Remove", "Move Up", "Move Down", "Reset", "Help", "Use Large Buttons", "Close" })
        EXPECT_TRUE(buttons.count(want)) << want;
}

} // namespace
