// Tests of dialog templates built in memory: the reader's refusal of malformed bytes, class ordinals,
// class names and creation data, and what a dialog built from a template sends its procedure and its
// controls (WM_SETFONT to each, WM_INITDIALOG and the focus rule for its result, default buttons).
#include "WindowTestSupport.h"
#include "win/Button.h"
#include "win/detail/DialogTemplate_p.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes templates in the resource compiler's form.
class TemplateWriter {
public:
    // Stores the low byte first: 0x1234 becomes 34 12. Like the other writing methods it returns
    // the writer, so that calls can be chained.
    TemplateWriter& Word(WORD w)
    {
        bytes.push_back(static_cast<BYTE>(w & 0xFF));
        bytes.push_back(static_cast<BYTE>(w >> 8));
        return *this;
    }
    TemplateWriter& Dword(DWORD d) { return Word(LOWORD(d)).Word(HIWORD(d)); }
    // Widens each byte to a 16-bit unit and ends with a zero word, so an empty string is a single
    // zero word. Reading as unsigned char keeps bytes above 0x7F from being sign-extended.
    TemplateWriter& String(const std::string& s)
    {
        for (unsigned char c : s)
            Word(c);
        return Word(0);
    }
    // Pads to a multiple of four counted from the start of the template: 26 bytes grow to 28,
    // while 28 stay as they are.
    TemplateWriter& Align()
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        return *this;
    }
    // Writes 18 fixed bytes, with x and y left at zero, then menu, class and caption. count is
    // stored as given and not checked against the items that follow, which lets a test write a
    // wrong one.
    TemplateWriter& Header(DWORD style, WORD count, short cx, short cy, const std::string& caption)
    {
        Dword(style)
            .Dword(0)
            .Word(count)
            .Word(0)
            .Word(0)
            .Word(static_cast<WORD>(cx))
            .Word(static_cast<WORD>(cy));
        Word(0); // no menu
        Word(0); // the standard dialog class
        String(caption);
        // Font size and name belong to the template only with DS_SETFONT; without the style a
        // reader would take them for the start of the items.
        if (style & DS_SETFONT)
            Word(8).String("MS Sans Serif");
        return *this;
    }
    // Aligns first, since each item starts on a four-byte boundary. A nonzero ordinal is written
    // after the marker 0xFFFF and cls is then ignored; with ordinal 0 the class goes in by name.
    TemplateWriter& Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD ordinal,
        const std::string& cls, const std::string& text, std::vector<WORD> data = {})
    {
        Align().Dword(style).Dword(0);
        Word(static_cast<WORD>(x))
            .Word(static_cast<WORD>(y))
            .Word(static_cast<WORD>(cx))
            .Word(static_cast<WORD>(cy));
        Word(id);
        if (ordinal)
            Word(0xFFFF).Word(ordinal);
        else
            String(cls);
        String(text);
        // The count is in words and does not include itself: { 0xABCD, 0x1234 } is written as 2,
        // 0xABCD, 0x1234.
        Word(static_cast<WORD>(data.size()));
        for (WORD w : data)
            Word(w);
        return *this;
    }
    // The pointer leads into the vector, so it is to be fetched after the last write; further
    // appending may move the bytes.
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes.data()); }
    std::vector<BYTE> bytes;
};

TEST(DialogTemplateReader, ReadsOrdinalsNamesAndCreationDataAndRefusesMalformedBytes)
{
    TemplateWriter w;
    // The 7 must match the items added below: six with class ordinals and one with a class name.
    w.Header(WS_POPUP | DS_SETFONT, 7, 100, 50, "Cap");
    const char* names[] = { "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" };
    // The ordinals run from 0x80 to 0x85 in the order of names, so item k must come back with the
    // class names[k].
    for (WORD k = 0; k < 6; ++k)
        w.Item(WS_CHILD, 1, 2, 3, 4, static_cast<WORD>(10 + k), static_cast<WORD>(0x80 + k), "", "t");
    w.Item(WS_CHILD, 5, 6, 7, 8, 99, 0, "TableView", "", { 0xABCD, 0x1234 });
    auto t = tlv::win::detail::ParseDialogTemplate(w.bytes.data(), w.bytes.size());
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, "Cap");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->face, "MS Sans Serif");
    ASSERT_EQ(t->items.size(), 7u);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(t->items[k].className, names[k]);
    EXPECT_EQ(t->items[6].className, "TableView");
    ASSERT_NE(t->items[6].creationData, nullptr);
    // creationData starts at the count word, so element 0 is the 2 and the data themselves begin
    // at element 1.
    EXPECT_EQ(t->items[6].creationData[0], 2);
    EXPECT_EQ(t->items[6].creationData[1], 0xABCD);

    TemplateWriter one;
    // A well-formed template from which the damaged ones are cut. The last line of the test checks
    // that it is accepted whole, so a refusal is due to the damage.
    one.Header(WS_POPUP, 1, 10, 10, "x").Item(WS_CHILD, 0, 0, 1, 1, 1, 0x80, "", "ok");
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({ "empty", {} });
    // Ten bytes end before the position and size, short of the 18 fixed bytes.
    cases.push_back({ "header cut short", std::vector<BYTE>(one.bytes.begin(), one.bytes.begin() + 10) });
    // Menu and class end at byte 22 and the "x" at 24; the terminator takes bytes 24 and 25, so a
    // cut at 25 leaves half of it.
    cases.push_back(
        { "caption without terminator", std::vector<BYTE>(one.bytes.begin(), one.bytes.begin() + 25) });
    // Takes off the item's data count and one byte of the terminator of "ok".
    cases.push_back({ "item cut short", std::vector<BYTE>(one.bytes.begin(), one.bytes.end() - 3) });
    {
        TemplateWriter more;
        // The header announces two items, but the bytes end after the first.
        more.Header(WS_POPUP, 2, 10, 10, "x").Item(WS_CHILD, 0, 0, 1, 1, 1, 0x80, "", "ok");
        cases.push_back({ "fewer items than counted", more.bytes });
    }
    {
        TemplateWriter bad;
        // 0x90 lies outside the ordinals 0x80 to 0x85 that the first part maps to class names.
        bad.Header(WS_POPUP, 1, 10, 10, "x").Item(WS_CHILD, 0, 0, 1, 1, 1, 0x90, "", "ok");
        cases.push_back({ "unknown class ordinal", bad.bytes });
    }
    {
        TemplateWriter data;
        data.Header(WS_POPUP, 1, 10, 10, "x").Item(WS_CHILD, 0, 0, 1, 1, 1, 0x80, "", "ok");
        // The last word is the item's data count, 0 until now. Its low byte is second from the
        // end, so this turns the count into 40.
        data.bytes[data.bytes.size() - 2] = 40; // 40 words of creation data that are not there
        cases.push_back({ "creation data past the end", data.bytes });
    }
    {
        TemplateWriter font;
        // Written by hand because Header would add the font name. The final 8 is the point size,
        // and the bytes stop where the name should begin.
        font.Dword(DS_SETFONT)
            .Dword(0)
            .Word(0)
            .Word(0)
            .Word(0)
            .Word(1)
            .Word(1)
            .Word(0)
            .Word(0)
            .Word(0)
            .Word(8);
        cases.push_back({ "font name missing", font.bytes });
    }
    for (const Case& c : cases)
        EXPECT_FALSE(tlv::win::detail::ParseDialogTemplate(c.bytes.data(), c.bytes.size()).has_value())
            << c.name;
    EXPECT_TRUE(tlv::win::detail::ParseDialogTemplate(one.bytes.data(), one.bytes.size()).has_value());
}

// What the dialog procedure and the creation hook record. It is a global because both are plain
// functions without captures; the fixture's SetUp empties it.
struct Seen {
    std::vector<Logged> init;
    std::vector<LPVOID> createParams;
};
Seen seen;
// This and focusInInit steer InitProc from a test: the result it returns for WM_INITDIALOG, and
// the id of the control it focuses first, where 0 leaves the focus alone.
BOOL initResult = TRUE;
int focusInInit = 0;

// Records WM_INITDIALOG and answers it as the test has set; FALSE for other messages leaves them
// to the default dialog handling.
INT_PTR CALLBACK InitProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        seen.init.push_back({ hDlg, msg, wParam, lParam });
        if (focusInInit)
            SetFocus(GetDlgItem(hDlg, focusInInit));
        return initResult;
    }
    return FALSE;
}

class DialogFromTemplateTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        seen = {};
        initResult = TRUE;
        focusInInit = 0;
        // Notes the creation parameter of windows that report to the recorder, and returns false
        // because it merely watches the message.
        Recorder::Get().handler = [](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
            if (msg == WM_CREATE)
                seen.createParams.push_back(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
            return false;
        };
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // Three controls of a program class: a label-less one, then two tab stops; the last with
        // creation data.
        w.Header(WS_POPUP | WS_VISIBLE | DS_SETFONT, 3, 120, 60, "T");
        // Without WS_TABSTOP, control 5 must be passed over when the dialog picks its first focus,
        // which makes control 6 the expected one.
        w.Item(WS_CHILD | WS_VISIBLE, 2, 2, 20, 10, 5, 0, "TestWnd", "a");
        w.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 14, 20, 10, 6, 0, "TestWnd", "b");
        w.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 26, 20, 10, 7, 0, "TestWnd", "c", { 0x0042 });
    }
    // Builds a dialog from the fixture's template and adds it to made if creation succeeded. The
    // 0x5150 is the caller's parameter, expected again as the lParam of WM_INITDIALOG.
    HWND Make()
    {
        HWND h = CreateDialogIndirectParam(GetModuleHandle(nullptr), w.Get(), owner, InitProc, 0x5150);
        if (h)
            made.push_back(h);
        return h;
    }
    TemplateWriter w;
    HWND owner = nullptr;
};

TEST_F(DialogFromTemplateTest, FontInitDialogAndTheFocusRule)
{
    HWND hDlg = Make();
    ASSERT_NE(hDlg, nullptr);
    HWND a = GetDlgItem(hDlg, 5), b = GetDlgItem(hDlg, 6), c = GetDlgItem(hDlg, 7);
    ASSERT_TRUE(a && b && c);
    // Every control gets the dialog's font, and the dialog answers with it.
    auto font = static_cast<WPARAM>(SendMessage(hDlg, WM_GETFONT, 0, 0));
    EXPECT_NE(font, 0u);
    for (HWND ctl : { a, b, c }) {
        auto fonts = Recorder::Get().Of(WM_SETFONT, ctl);
        // Exactly one WM_SETFONT per control, so a font sent twice fails as well.
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0].wParam, font);
    }
    // Creation data reach the control as its creation parameter; none gives NULL.
    ASSERT_GE(seen.createParams.size(), 3u);
    // Counted from the end, because windows created before the controls, such as the owner, may
    // have left entries too. The last three belong to a, b and c in template order.
    auto n = seen.createParams.size();
    EXPECT_EQ(seen.createParams[n - 3], nullptr);
    ASSERT_NE(seen.createParams[n - 1], nullptr);
    // Element 0 is the count word, as in the parsed form, so the data word 0x0042 is element 1.
    EXPECT_EQ(static_cast<const WORD*>(seen.createParams[n - 1])[1], 0x0042);
    // WM_INITDIALOG: the first tab stop and the caller's parameter; TRUE gives that control the focus.
    ASSERT_EQ(seen.init.size(), 1u);
    EXPECT_EQ(seen.init[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(seen.init[0].lParam, 0x5150);
    EXPECT_EQ(GetFocus(), b);

    // FALSE: the procedure placed the focus itself, and it stays there.
    initResult = FALSE;
    // Picks the last control, not the first tab stop, so a dialog that ignored the FALSE and
    // focused control 6 would be noticed.
    focusInInit = 7;
    HWND second = Make();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetFocus(), GetDlgItem(second, 7));
}

TEST_F(DialogFromTemplateTest, DefaultButtonFollowsTheFocusAmongPushButtons)
{
    TemplateWriter t;
    // A template of its own, since the fixture's has no push buttons: a plain field first, then OK
    // as the default button, then Cancel.
    t.Header(WS_POPUP | WS_VISIBLE | DS_SETFONT, 3, 160, 60, "D");
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 2, 2, 60, 10, 5, 0, "TestWnd", "field");
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 2, 20, 40, 14, IDOK, 0x80, "", "OK");
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 20, 40, 14, IDCANCEL, 0x80, "", "Cancel");
    HWND hDlg = CreateDialogIndirectParam(GetModuleHandle(nullptr), t.Get(), owner, InitProc, 0);
    ASSERT_NE(hDlg, nullptr);
    made.push_back(hDlg);
    HWND ok = GetDlgItem(hDlg, IDOK), cancel = GetDlgItem(hDlg, IDCANCEL), field = GetDlgItem(hDlg, 5);
    // Masks out the button type, so that other style bits do not disturb the comparison.
    auto type = [](HWND h) { return GetWindowLongPtr(h, GWL_STYLE) & BS_TYPEMASK; };
    EXPECT_EQ(SendMessage(hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    // TRUE in lParam says that wParam is the handle of the control to focus. The default style
    // must follow the focus from OK to Cancel.
    SendMessage(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(cancel), TRUE);
    EXPECT_EQ(type(cancel), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type(ok), BS_PUSHBUTTON);
    // The field is not a push button, so the default style goes back to the button with the
    // dialog's default id, still OK.
    SendMessage(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
    EXPECT_EQ(type(ok), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type(cancel), BS_PUSHBUTTON);
    // Changes the default id itself while the focus stays on the field; both buttons must change
    // their style at once.
    SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessage(hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    EXPECT_EQ(type(cancel), BS_DEFPUSHBUTTON);
    EXPECT_EQ(type(ok), BS_PUSHBUTTON);
    // WM_NEXTDLGCTL without a handle steps through the tab order.
    SendMessage(hDlg, WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(GetFocus(), ok);
    // A wParam of 1 steps backwards and 0 forwards, so the focus goes from the field to OK and
    // back again.
    SendMessage(hDlg, WM_NEXTDLGCTL, 1, FALSE);
    EXPECT_EQ(GetFocus(), field);
}

} // namespace

namespace {

TEST_F(DialogFromTemplateTest, PlacesTheDialogRelativeToItsOwner)
{
    RECT ownerRect {};
    GetWindowRect(owner, &ownerRect);
    // The template's position counts from the owner's client area, not from its window frame, so
    // the client origin is converted to screen coordinates.
    POINT origin { 0, 0 };
    ClientToScreen(owner, &origin);
    struct Case {
        const char* name;
        DWORD style;
    };
    const Case cases[] = { { "at the template's place from the owner's client origin", 0 },
        { "centred on the owner", DS_CENTER } };
    for (const Case& c : cases) {
        TemplateWriter t;
        t.Header(WS_POPUP | WS_VISIBLE | DS_SETFONT | c.style, 0, 40, 20, "P");
        // Header leaves x and y at zero, so they are patched in place: style and extended style
        // take 8 bytes and the count 2, which puts x at 10 and y at 12. Both values are below 256,
        // so the low byte is enough.
        t.bytes[10] = 8; // x = 8 dialog units
        t.bytes[12] = 16; // y = 16 dialog units
        HWND hDlg = CreateDialogIndirectParam(GetModuleHandle(nullptr), t.Get(), owner, InitProc, 0);
        ASSERT_NE(hDlg, nullptr) << c.name;
        made.push_back(hDlg);
        RECT r {};
        GetWindowRect(hDlg, &r);
        if (c.style & DS_CENTER) {
            // Halving whole pixels may round each middle differently when a size is odd, hence the
            // tolerance of 1.
            EXPECT_NEAR((r.left + r.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1) << c.name;
            EXPECT_NEAR((r.top + r.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1) << c.name;
        } else {
            // Dialog units depend on the dialog's font, so the finished dialog converts them
            // itself; the test then needs no fixed pixel numbers.
            RECT units { 8, 16, 0, 0 };
            MapDialogRect(hDlg, &units);
            EXPECT_EQ(r.left, origin.x + units.left) << c.name;
            EXPECT_EQ(r.top, origin.y + units.top) << c.name;
        }
    }
}

} // namespace
