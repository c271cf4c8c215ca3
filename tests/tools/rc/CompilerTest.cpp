// The resource compiler against small scripts: the exact bytes of each resource kind, the values of
// numbers and style expressions, the preprocessor, and the error for each kind of malformed script.
#include "Compiler.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A scratch folder for included headers and images, removed after each test.
class RcTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the path, so TearDown has to empty it before the next one starts.
        dir = fs::temp_directory_path() / ("rc-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void Write(const std::string& name, const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when Compile reads it. Binary mode keeps the line ends as given.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // "t.rc" is just the name that error messages carry, as in "t.rc:3: ..."; no such file is
    // written. The scratch folder is where the compiler finds the headers and images that a test
    // has saved.
    tlv::rc::CompileResult Compile(const std::string& text)
    {
        return tlv::rc::CompileText(text, "t.rc", dir.string());
    }

    // The bytes of the only resource of a script that must compile.
    Bytes Only(const std::string& text)
    {
        // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
        // The function therefore goes on after a failure, and returns empty bytes instead of
        // indexing an empty list.
        auto result = Compile(text);
        EXPECT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.resources.size(), 1u);
        return result.resources.empty() ? Bytes {} : result.resources[0].data;
    }

    fs::path dir;
};

// Little-endian helpers for writing the expected bytes by field.
void W(Bytes& b, std::uint16_t w)
{
    // Low byte first: 0x1234 becomes 34 12.
    b.push_back(w & 0xFF);
    b.push_back(w >> 8);
}
void D(Bytes& b, std::uint32_t d)
{
    W(b, d & 0xFFFF);
    W(b, d >> 16);
}
// Writes a zero-terminated string of 16-bit units, one for each byte, so it suits ASCII text only.
// An empty string is a single zero word, the same bytes as an absent menu or class.
void S16(Bytes& b, const std::string& s)
{
    for (unsigned char c : s)
        W(b, c);
    W(b, 0);
}

// Covers the full layout of a dialog with a font: header, then menu, class, caption and font, then
// the items. The first control has a class written as an ordinal and the second a class written by
// name.
TEST_F(RcTest, DialogWithFontClassOrdinalAndClassName)
{
    Bytes got = Only("#define IDC_E 1001\n"
                     "100 DIALOG 1, 2, 30, 40\n"
                     "STYLE WS_POPUP\n"
                     "CAPTION \"Hi\"\n"
                     "FONT 8, \"MS\"\n"
                     "BEGIN\n"
                     "  EDITTEXT IDC_E, 3, 4, 50, 12\n"
                     "  CONTROL \"T\", 1019, \"Tab\", WS_TABSTOP, 5, 6, 7, 8\n"
                     "END\n");
    Bytes want;
    D(want, 0x80C00040); // WS_POPUP | WS_CAPTION (from CAPTION) | DS_SETFONT (from FONT)
    D(want, 0);
    W(want, 2); // item count at byte offset 8
    W(want, 1), W(want, 2), W(want, 30), W(want, 40);
    W(want, 0); // no menu
    W(want, 0); // standard dialog class
    S16(want, "Hi"); // caption
    W(want, 8); // point size
    S16(want, "MS"); // face; 36 bytes so far, already aligned
    D(want, 0x50810000); // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT
    // The extended style, which this script leaves at zero.
    D(want, 0);
    W(want, 3), W(want, 4), W(want, 50), W(want, 12);
    W(want, 1001);
    // 0xFFFF says that an ordinal follows in place of a string.
    W(want, 0xFFFF), W(want, 0x0081); // Edit by ordinal
    S16(want, "");
    W(want, 0); // creation data
    W(want, 0); // padding to the next 4-byte boundary (62 -> 64)
    // WS_CHILD | WS_VISIBLE are added to the script's WS_TABSTOP. Unlike EDITTEXT, a plain CONTROL
    // gets no border by default.
    D(want, 0x50010000);
    D(want, 0);
    W(want, 5), W(want, 6), W(want, 7), W(want, 8);
    W(want, 1019);
    // The class comes before the text here, although the script's CONTROL statement names the text
    // first.
    S16(want, "Tab"); // class by name
    S16(want, "T");
    W(want, 0);
    EXPECT_EQ(got, want);
}

TEST_F(RcTest, DialogMenuClassAndPredefinedClassNames)
{
    Bytes got = Only("1 DIALOG 0, 0, 10, 10\n"
                     "STYLE WS_CHILD\n"
                     "MENU 2\n"
                     "CLASS \"Mine\"\n"
                     "BEGIN\n"
                     "  CONTROL \"x\", -1, \"combobox\", CBS_DROPDOWNLIST, 0, 0, 1, 1\n"
                     "END\n");
    Bytes want;
    // WS_CHILD alone: with no CAPTION or FONT statement nothing is added to the style.
    D(want, 0x40000000);
    D(want, 0);
    W(want, 1);
    W(want, 0), W(want, 0), W(want, 10), W(want, 10);
    W(want, 0xFFFF), W(want, 2); // menu by ordinal
    S16(want, "Mine"); // class name
    // The missing caption still takes one zero word, while the missing font takes no bytes at all,
    // because the style has no DS_SETFONT bit to announce it.
    S16(want, ""); // no caption, no font
    // 18 + 4 + 10 + 2 = 34: two bytes of padding.
    W(want, 0);
    // WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST (3). Although the class is the combo box, CONTROL
    // does not add the WS_TABSTOP that the COMBOBOX statement would.
    D(want, 0x50000003);
    D(want, 0);
    W(want, 0), W(want, 0), W(want, 1), W(want, 1);
    // The control id -1 as a 16-bit word. It only happens to equal the ordinal marker that starts
    // the next field.
    W(want, 0xFFFF);
    W(want, 0xFFFF), W(want, 0x0085); // a predefined class named in any case becomes its ordinal
    S16(want, "x");
    W(want, 0);
    EXPECT_EQ(got, want);
}

TEST_F(RcTest, DialogExWritesTheSameTemplate)
{
    // The extended form's extra fields (help ids, font weight, italic and character set, item extended
    // styles) are not part of the template the page loader reads.
    Bytes ex = Only("1 DIALOGEX 0, 0, 20, 10, 77\n"
                    "STYLE WS_POPUP\n"
                    "FONT 8, \"MS\", 400, 0, 0x1\n"
                    "BEGIN\n"
                    "  PUSHBUTTON \"Go\", 3, 1, 2, 3, 4, BS_FLAT, WS_EX_STATICEDGE, 99\n"
                    "END\n");
    // The same dialog without the extended fields. Comparing the two outputs shows that 77, 400,
    // 0, 0x1, WS_EX_STATICEDGE and 99 are parsed and then leave no trace.
    Bytes plain = Only("1 DIALOG 0, 0, 20, 10\n"
                       "STYLE WS_POPUP\n"
                       "FONT 8, \"MS\"\n"
                       "BEGIN\n"
                       "  PUSHBUTTON \"Go\", 3, 1, 2, 3, 4, BS_FLAT\n"
                       "END\n");
    EXPECT_EQ(ex, plain);
}

TEST_F(RcTest, ControlDefaultStyles)
{
    // The style is the complete expected value, with WS_CHILD | WS_VISIBLE (0x50000000) in it
    // unless removed. For the added style, 0x50800001 | LBS_SORT (2) | WS_VSCROLL (0x00200000)
    // gives 0x50A00003. For the cleared border, 0x50810000 loses 0x00800000 and gains ES_MULTILINE
    // (4), which gives 0x50010004.
    struct Case {
        const char* name;
        const char* statement;
        std::uint32_t style;
        std::uint16_t classOrdinal;
    } cases[] = {
        { "ltext", "LTEXT \"a\", 1, 0, 0, 1, 1", 0x50020000, 0x82 },
        { "rtext", "RTEXT \"a\", 1, 0, 0, 1, 1", 0x50020002, 0x82 },
        { "ctext", "CTEXT \"a\", 1, 0, 0, 1, 1", 0x50020001, 0x82 },
        { "pushbutton", "PUSHBUTTON \"a\", 1, 0, 0, 1, 1", 0x50010000, 0x80 },
        { "defpushbutton", "DEFPUSHBUTTON \"a\", 1, 0, 0, 1, 1", 0x50010001, 0x80 },
        { "checkbox", "CHECKBOX \"a\", 1, 0, 0, 1, 1", 0x50010002, 0x80 },
        { "autocheckbox", "AUTOCHECKBOX \"a\", 1, 0, 0, 1, 1", 0x50010003, 0x80 },
        { "radiobutton", "RADIOBUTTON \"a\", 1, 0, 0, 1, 1", 0x50000004, 0x80 },
        { "autoradiobutton", "AUTORADIOBUTTON \"a\", 1, 0, 0, 1, 1", 0x50000009, 0x80 },
        { "groupbox", "GROUPBOX \"a\", 1, 0, 0, 1, 1", 0x50000007, 0x80 },
        { "listbox", "LISTBOX 1, 0, 0, 1, 1", 0x50800001, 0x83 },
        { "combobox", "COMBOBOX 1, 0, 0, 1, 1", 0x50010001, 0x85 },
        { "added style", "LISTBOX 1, 0, 0, 1, 1, LBS_SORT | WS_VSCROLL", 0x50A00003, 0x83 },
        { "NOT clears a default", "EDITTEXT 1, 0, 0, 1, 1, ES_MULTILINE | NOT WS_BORDER", 0x50010004, 0x81 },
        { "NOT WS_VISIBLE hides", "LTEXT \"a\", 1, 0, 0, 1, 1, NOT WS_VISIBLE", 0x40020000, 0x82 },
    };
    for (const Case& c : cases) {
        // STYLE 0 with no caption or font keeps the header at a fixed length, so the item can be
        // read at constant offsets for every case.
        Bytes b = Only(std::string("1 DIALOG 0, 0, 1, 1\nSTYLE 0\nBEGIN\n") + c.statement + "\nEND\n");
        // Header 18 + menu, class, caption 6 = 24: the item starts there.
        ASSERT_GE(b.size(), 24u + 22u) << c.name;
        // The top byte is widened first: as a promoted int, a value of 0x80 or more shifted by 24
        // would reach the sign bit.
        std::uint32_t style = b[24] | b[25] << 8 | b[26] << 16 | std::uint32_t(b[27]) << 24;
        EXPECT_EQ(style, c.style) << c.name;
        // The item's fixed fields take 18 bytes, so its class starts at 24 + 18 = 42: the marker
        // first, then the ordinal at 44.
        EXPECT_EQ(b[42] | b[43] << 8, 0xFFFF) << c.name;
        EXPECT_EQ(b[44] | b[45] << 8, c.classOrdinal) << c.name;
    }
}

TEST_F(RcTest, NumbersExpressionsAndPreprocessor)
{
    // The guard matters because every script below includes this header twice. NEXT is defined
    // through BASE, so using it needs a second round of expansion.
    Write("ids.h", "#ifndef IDS_H\n#define IDS_H\n#define BASE 0x10\n#define NEXT (BASE + 1)\n#endif\n");
    // Worked values: NEXT is 0x10 + 1 = 0x11, so (NEXT - 1) | 2 is 0x12. WS_OVERLAPPEDWINDOW is
    // 0x00CF0000, and clearing WS_THICKFRAME (0x00040000) leaves 0x00CB0000.
    struct Case {
        const char* name;
        const char* expression;
        std::uint32_t value;
    } cases[] = {
        { "decimal", "1234", 1234 },
        { "hex with long suffix", "0x8000L", 0x8000 },
        { "unsigned long suffix", "7UL", 7 },
        { "or of names", "WS_POPUP | WS_CAPTION", 0x80C00000 },
        { "macro from a header", "BASE", 0x10 },
        { "macro of a macro", "NEXT", 0x11 },
        { "arithmetic", "(NEXT - 1) | 2", 0x12 },
        { "negation", "~0xFFFFFFFE", 1 },
        { "NOT clears bits", "WS_OVERLAPPEDWINDOW | NOT WS_THICKFRAME", 0x00CB0000 },
    };
    for (const Case& c : cases) {
        // STYLE serves as a probe: the value of the expression lands unchanged in the first four
        // bytes of the dialog. If BASE were not defined, the #else branch would stop the compile
        // with its #error.
        Bytes b = Only(std::string("#include \"ids.h\"\n#include \"ids.h\"\n"
                                   "#ifdef BASE\n1 DIALOG 0, 0, 1, 1\nSTYLE ")
            + c.expression + "\nBEGIN\nEND\n#else\n#error no BASE\n#endif\n");
        ASSERT_GE(b.size(), 4u) << c.name;
        std::uint32_t style = b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24;
        EXPECT_EQ(style, c.value) << c.name;
    }
}

TEST_F(RcTest, StringTableEntries)
{
    auto result = Compile("// comment\n"
                          "STRINGTABLE DISCARDABLE\n"
                          "BEGIN\n"
                          "  5, \"a\\tb\"\"q\\\\\"\n"
                          "  0x10 \"two \" /* joined */ \"parts\"\n"
                          "  7 \"\"\n"
                          "END\n");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.resources.size(), 3u);
    // Each string becomes a resource of its own, of type 6, under its own id.
    EXPECT_EQ(result.resources[0].type, 6);
    EXPECT_EQ(result.resources[0].id, 5);
    // Six bytes, one for each character and no terminator; the length is that of the data.
    EXPECT_EQ(result.resources[0].data, (Bytes { 'a', '\t', 'b', '"', 'q', '\\' }));
    EXPECT_EQ(result.resources[1].id, 16);
    EXPECT_EQ(std::string(result.resources[1].data.begin(), result.resources[1].data.end()), "two parts");
    EXPECT_EQ(result.resources[2].id, 7);
    // An empty string is still registered, with no data, and is not dropped.
    EXPECT_TRUE(result.resources[2].data.empty());
}

TEST_F(RcTest, MenuWithPopup)
{
    Bytes got = Only("1 MENU\n"
                     "BEGIN\n"
                     "  POPUP \"&F\"\n"
                     "  BEGIN\n"
                     "    MENUITEM \"&N\\tCtrl+N\", 10\n"
                     "    MENUITEM SEPARATOR\n"
                     "    MENUITEM \"X\", 11, GRAYED, CHECKED\n"
                     "  END\n"
                     "  POPUP \"E\" { }\n"
                     "  MENUITEM \"H\", 12, HELP\n"
                     "END\n");
    // The menu starts with four zero bytes. No item count follows: a level ends at the item that
    // carries the END flag, 0x0080.
    Bytes want = { 0, 0, 0, 0 };
    // A popup has flags and text but no id word. Menu text is one byte for each character with a
    // zero at the end, unlike the 16-bit text of dialogs.
    W(want, 0x0010), want.insert(want.end(), { '&', 'F', 0 });
    W(want, 0x0000), W(want, 10),
        want.insert(want.end(), { '&', 'N', '\t', 'C', 't', 'r', 'l', '+', 'N', 0 });
    // A separator is an ordinary item with flag 0x0800, id 0 and empty text.
    W(want, 0x0800), W(want, 0), want.push_back(0);
    W(want, 0x0089), W(want, 11), want.insert(want.end(), { 'X', 0 }); // GRAYED | CHECKED | END
    // No END flag here, since "H" follows at the same level.
    W(want, 0x0010), want.insert(want.end(), { 'E', 0 });
    // An empty popup needs some item to carry END, so a separator stands in: 0x0800 | 0x0080.
    W(want, 0x0880), W(want, 0), want.push_back(0); // the empty popup's placeholder
    W(want, 0x4080), W(want, 12), want.insert(want.end(), { 'H', 0 }); // HELP | END
    EXPECT_EQ(got, want);
}

TEST_F(RcTest, AcceleratorTable)
{
    // The four entries cover a letter as a virtual key, a caret key, a named virtual key with
    // several modifiers, and a plain character.
    Bytes got = Only("1 ACCELERATORS\n"
                     "BEGIN\n"
                     "  \"n\", 10, VIRTKEY, CONTROL\n"
                     "  \"^C\", 11\n"
                     "  VK_F1, 12, VIRTKEY, SHIFT, ALT, NOINVERT\n"
                     "  \"a\", 13, ASCII\n"
                     "END\n");
    Bytes want;
    // Every entry is four words: flags, key, command and a zero. The flags here are VIRTKEY (1) |
    // CONTROL (8).
    W(want, 0x09), W(want, 'N'), W(want, 10), W(want, 0); // a virtual key letter is upper case
    W(want, 0x00), W(want, 3), W(want, 11), W(want, 0); // ^C is character 3
    // VIRTKEY (1) | NOINVERT (2) | SHIFT (4) | ALT (0x10) makes 0x17; VK_F1 is 0x70.
    W(want, 0x17), W(want, 0x70), W(want, 12), W(want, 0);
    // ASCII sets no flag of its own and leaves the letter in lower case. 0x80 marks the end of the
    // table, which has no count.
    W(want, 0x80), W(want, 'a'), W(want, 13), W(want, 0); // last entry flagged
    EXPECT_EQ(got, want);
}

TEST_F(RcTest, BitmapsAndCursors)
{
    QImage colour(2, 1, QImage::Format_RGB32);
    colour.setPixel(0, 0, qRgb(0x12, 0x34, 0x56));
    colour.setPixel(1, 0, qRgb(0xFF, 0x00, 0x80));
    ASSERT_TRUE(colour.save(QString::fromStdString((dir / "c.png").string()), "PNG"));
    QImage cursor(2, 2, QImage::Format_ARGB32);
    cursor.fill(qRgba(0, 0, 0, 0));
    cursor.setPixel(1, 1, qRgba(0xFF, 0xFF, 0xFF, 0xFF));
    ASSERT_TRUE(cursor.save(QString::fromStdString((dir / "k.png").string()), "PNG"));

    Bytes bitmap = Only("3 BITMAP DISCARDABLE \"c.png\"\n");
    Bytes want;
    // The header holds width, height, bits per pixel and a zero word.
    D(want, 2), D(want, 1), W(want, 32), W(want, 0);
    // Each pixel is the value 0x00RRGGBB, so in memory blue comes first and the top byte is zero.
    D(want, 0x00123456), D(want, 0x00FF0080);
    EXPECT_EQ(bitmap, want);

    Bytes cur = Only("4 CURSOR \"k.png\" 1, 0\n");
    want.clear();
    // Width and height, then the hot spot x and y from the script.
    D(want, 2), D(want, 2), D(want, 1), D(want, 0);
    // Cursor pixels keep their alpha, row by row: three fully transparent ones, then the opaque
    // white pixel at 1,1.
    D(want, 0), D(want, 0), D(want, 0), D(want, 0xFFFFFFFF);
    EXPECT_EQ(cur, want);
}

TEST_F(RcTest, OneBitImagesBecomeMonochromeBitmaps)
{
    // A 10 x 1 grey PNG of one bit per pixel: white, black, then white, written byte by byte.
    QImage mono(10, 1, QImage::Format_Mono);
    // The two table entries give the pixel indexes used below their meaning: 0 is black and 1 is
    // white.
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(1);
    mono.setPixel(1, 0, 0);
    // A black pixel past the eighth, so that the second byte also shows the bit order and not just
    // its padding.
    mono.setPixel(9, 0, 0);
    ASSERT_TRUE(mono.save(QString::fromStdString((dir / "m.png").string()), "PNG"));
    auto result = Compile("1 BITMAP \"m.png\"\n");
    ASSERT_TRUE(result.ok()) << result.error;
    // A reference into result, which must stay alive until the comparison below.
    const Bytes& b = result.resources[0].data;
    Bytes want;
    // The depth field is 1 here, where the colour image above gave 32. The single row of ten
    // pixels takes two bytes and is not padded to four.
    D(want, 10), D(want, 1), W(want, 1), W(want, 0);
    want.push_back(0b10111111); // pixels 0..7, most significant bit first, set = white
    want.push_back(0b10000000); // pixels 8..9, padded to a whole byte
    EXPECT_EQ(b, want);
}

TEST_F(RcTest, MalformedScripts)
{
    // The header is good on its first line and wrong on its second, so the expected error can show
    // that lines are counted within the header itself.
    Write("bad.h", "#define OK 1\n#define 2BAD\n");
    Write("bad.png", "not a png");
    // A valid 2x2 image, so that the hot spot case fails on its position alone: x may be 0 or 1,
    // and the script asks for 2.
    QImage tiny(2, 2, QImage::Format_ARGB32);
    tiny.fill(0);
    ASSERT_TRUE(tiny.save(QString::fromStdString((dir / "tiny.png").string()), "PNG"));
    // Errors inside an included file are reported under its full path, which is known only at run
    // time; this is why the table holds std::string.
    std::string header = (dir / "bad.h").string();
    struct Case {
        const char* name;
        std::string script;
        std::string error;
    } cases[] = {
        { "unknown statement", "\n\nFOO 1\n", "t.rc:3: unknown keyword 'FOO'" },
        { "unknown resource type", "1 WIDGETS\n", "t.rc:1: unknown keyword 'WIDGETS'" },
        { "unknown control", "1 DIALOG 0,0,1,1\nBEGIN\n  KNOB 1, 0, 0, 1, 1\nEND\n",
            "t.rc:3: unknown keyword 'KNOB'" },
        { "unknown dialog option", "1 DIALOG 0,0,1,1\nCOLOUR 3\nBEGIN\nEND\n",
            "t.rc:2: unknown keyword 'COLOUR'" },
        { "unknown accelerator option", "1 ACCELERATORS\nBEGIN\n \"A\", 1, VIRTKEY, META\nEND\n",
            "t.rc:3: unknown keyword 'META'" },
        { "undefined resource id", "IDD_NOPE DIALOG 0,0,1,1\nBEGIN\nEND\n",
            "t.rc:1: undefined symbol 'IDD_NOPE'" },
        { "undefined style", "1 DIALOG 0,0,1,1\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n",
            "t.rc:2: undefined symbol 'WS_BOGUS'" },
        { "undefined control id", "1 DIALOG 0,0,1,1\nBEGIN\n  EDITTEXT IDC_NOPE, 0, 0, 1, 1\nEND\n",
            "t.rc:3: undefined symbol 'IDC_NOPE'" },
        { "duplicate string", "STRINGTABLE\nBEGIN\n 5 \"a\"\n 5 \"b\"\nEND\n",
            "t.rc:4: duplicate string id 5" },
        { "duplicate dialog", "7 DIALOG 0,0,1,1\nBEGIN\nEND\n7 DIALOG 0,0,1,1\nBEGIN\nEND\n",
            "t.rc:4: duplicate DIALOG id 7" },
        { "duplicate menu", "3 MENU\nBEGIN\nEND\n3 MENU\nBEGIN\nEND\n", "t.rc:4: duplicate MENU id 3" },
        { "bad decimal", "STRINGTABLE\nBEGIN\n 12ab \"x\"\nEND\n", "t.rc:3: bad number '12ab'" },
        { "bad hex", "STRINGTABLE\nBEGIN\n 0x \"x\"\nEND\n", "t.rc:3: bad number '0x'" },
        { "number over 32 bits", "STRINGTABLE\nBEGIN\n 0x100000000 \"x\"\nEND\n",
            "t.rc:3: bad number '0x100000000'" },
        { "id over 16 bits", "STRINGTABLE\nBEGIN\n 70000 \"x\"\nEND\n",
            "t.rc:3: id 70000 does not fit in 16 bits" },
        { "coordinate over 16 bits", "1 DIALOG 0,0,40000,1\nBEGIN\nEND\n",
            "t.rc:1: number 40000 does not fit in 16 bits" },
        { "missing image", "\n1 BITMAP \"nope.png\"\n", "t.rc:2: cannot open image file 'nope.png'" },
        { "image that is no png", "1 BITMAP \"bad.png\"\n",
            "t.rc:1: cannot decode image file '" + (dir / "bad.png").string() + "' as PNG" },
        { "hot spot outside the cursor", "1 CURSOR \"tiny.png\" 2, 0\n",
            "t.rc:1: hot spot 2,0 lies outside the 2x2 cursor image" },
        { "missing include", "#include \"nope.h\"\n", "t.rc:1: cannot open include file 'nope.h'" },
        { "error inside a header", "#include \"bad.h\"\n", header + ":2: #define needs a name" },
        { "unterminated string", "STRINGTABLE\nBEGIN\n 1 \"abc\nEND\n", "t.rc:3: unterminated string" },
        { "bad escape", "STRINGTABLE\nBEGIN\n 1 \"a\\q\"\nEND\n", "t.rc:3: bad escape '\\q'" },
        { "missing END", "STRINGTABLE\nBEGIN\n 1 \"a\"\n", "t.rc:3: unexpected end of file: missing END" },
        { "missing comma", "1 DIALOG 0 0,1,1\nBEGIN\nEND\n", "t.rc:1: expected ',' but found '0'" },
        { "text where an id belongs", "1 MENU\nBEGIN\n MENUITEM \"a\", \"b\"\nEND\n",
            "t.rc:3: expected a number but found string \"b\"" },
        { "caret key with VIRTKEY", "1 ACCELERATORS\nBEGIN\n \"^C\", 1, VIRTKEY\nEND\n",
            "t.rc:3: a ^ accelerator cannot be VIRTKEY" },
        { "modifier without VIRTKEY", "1 ACCELERATORS\nBEGIN\n \"a\", 1, CONTROL\nEND\n",
            "t.rc:3: SHIFT, CONTROL and ALT need VIRTKEY" },
        { "missing endif", "\n#ifdef X\n", "t.rc:2: #ifdef without #endif" },
        { "stray character", "1 DIALOG 0,0,1,1 @\n", "t.rc:1: unexpected character '@'" },
        { "stray endif", "\n#endif\n", "t.rc:2: #endif without #if" },
        { "function-like macro", "#define F(x) x\n", "t.rc:1: function-like macro 'F' is not supported" },
        { "unknown directive", "#frobnicate\n", "t.rc:1: unknown directive '#frobnicate'" },
        { "self-referencing macro", "#define A A\nSTRINGTABLE\nBEGIN\n A \"x\"\nEND\n",
            "t.rc:4: macro 'A' expands into itself" },
    };
    for (const Case& c : cases) {
        auto result = Compile(c.script);
        // The whole message must match, file name and line number included.
        EXPECT_EQ(result.error, c.error) << c.name;
        // A failed script gives no resources at all, not even those finished before the error,
        // such as the first of two dialogs with the same id.
        EXPECT_TRUE(result.resources.empty()) << c.name;
    }
}

TEST_F(RcTest, MissingScriptFile)
{
    std::string path = (dir / "missing.rc").string();
    // The path is followed directly by the message, with no line number, because no line was ever
    // read.
    EXPECT_EQ(tlv::rc::CompileFile(path).error, path + ": cannot open file");
}

TEST_F(RcTest, ListingShowsCaptionsAndControls)
{
    auto result = Compile("STRINGTABLE\nBEGIN\n 9 \"Nine\\n\"\nEND\n"
                          "100 DIALOG 0, 0, 50, 20\nCAPTION \"Box\"\nBEGIN\n"
                          "  LTEXT \"&Name:\", -1, 1, 2, 3, 4\n"
                          "  CONTROL \"\", 1019, \"Tab\", 0, 5, 6, 7, 8\n"
                          "END\n");
    ASSERT_TRUE(result.ok()) << result.error;
    std::string listing = tlv::rc::ListResources(result.resources);
    // The listing is decoded from the compiled bytes, so it shows defaults too. With no STYLE
    // statement the dialog has WS_POPUP | WS_SYSMENU, and CAPTION adds WS_CAPTION: 0x80C80000. The
    // id stored as 0xFFFF prints as -1, a predefined class prints by name, and the line break in
    // the string is escaped again.
    EXPECT_EQ(listing,
        "STRING 9 \"Nine\\n\"\n"
        "DIALOG 100 \"Box\" at 0,0 size 50x20 style 0x80C80000\n"
        "  -1 Static \"&Name:\" at 1,2 size 3x4 style 0x50020000\n"
        "  1019 Tab \"\" at 5,6 size 7x8 style 0x50000000\n");
}

TEST_F(RcTest, GeneratedSourceRegistersEveryResource)
{
    auto result
        = Compile("STRINGTABLE\nBEGIN\n 9 \"N\"\n 10 \"\"\nEND\n1 ACCELERATORS\nBEGIN\n \"a\", 2\nEND\n");
    ASSERT_TRUE(result.ok()) << result.error;
    // The path has a folder in front so that the next check can show that only the file name
    // reaches the generated text.
    std::string source = tlv::rc::GenerateSource(result.resources, "dir/t.rc", "RegisterMine");
    EXPECT_NE(source.find("from t.rc"), std::string::npos);
    // A table row is type, id, data array and size in bytes.
    EXPECT_NE(source.find("{ 6, 9, kData0, 1 },"), std::string::npos);
    EXPECT_NE(source.find("{ 6, 10, nullptr, 0 },"), std::string::npos); // no array of size 0
    // Array names follow the position in the resource list, so the empty string uses up number 1
    // and the accelerators get kData2. One entry of four words makes 8 bytes.
    EXPECT_NE(source.find("{ 9, 1, kData2, 8 },"), std::string::npos);
    EXPECT_NE(source.find("0x61, 0x00, 0x02, 0x00"), std::string::npos); // the accelerator's key and command
    EXPECT_NE(source.find("void RegisterMine()"), std::string::npos);
}

} // namespace
