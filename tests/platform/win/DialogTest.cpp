// Tests of the dialog manager on the program's real templates: controls at their dialog-unit places
// in template z-order and tab order, and the keyboard interface (Tab, Shift+Tab, arrows in a radio
// group, mnemonics, Enter, Escape) driven by real key events inside modal loops through the test hook.
#include "TlvResources.h"
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "win/Button.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

namespace {

// Runs what the queue holds through the dialog's keyboard interface, as a modal loop does.
void Pump(HWND hDlg)
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessage(hDlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

// Ends the dialog with -99 when what the test did has not ended it, so that a fault fails the test
// instead of blocking it.
void EndIfStillUp(HWND hDlg)
{
    Pump(hDlg);
    if (IsWindow(hDlg) && IsWindowVisible(hDlg))
        EndDialog(hDlg, -99);
}

void Key(HWND hDlg, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    HWND target = GetFocus() ? GetFocus() : hDlg;
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(WidgetOf(target), &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(WidgetOf(target), &up);
    Pump(hDlg);
}

std::vector<WPARAM> commands;
HWND modeless = nullptr;

int MulDivForTest(int a, int b, int c)
{
    return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c);
}

// Records clicks and ends the dialog on OK and Cancel, as dialog classes of the program do.
INT_PTR CALLBACK TestDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND) {
        if (HIWORD(wParam) == BN_CLICKED) // focus notifications of edits are not of interest here
            commands.push_back(wParam);
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(hDlg, LOWORD(wParam) == IDOK ? 42 : IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

class DialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        TlvRegisterResources();
        commands.clear();
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    void TearDown() override
    {
        tlv::win::SetModalHook({});
        WindowTest::TearDown();
    }
    HWND Item(HWND hDlg, int id) { return GetDlgItem(hDlg, id); }
    HWND owner = nullptr;
};

TEST_F(DialogTest, ControlsSitAtTheirDialogUnitsInTemplateOrder)
{
    HWND hDlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0);
    ASSERT_NE(hDlg, nullptr);
    made.push_back(hDlg);
    // Base units from the template's font (8 point "MS Sans Serif" at the screen's dpi), as Windows
    // computes them: average width of the 52 letters, cell height.
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    HFONT font = CreateFont(-MulDivForTest(8, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
        VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz {};
    GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(SendMessage(hDlg, WM_GETFONT, 0, 0) != 0, true);
    DeleteObject(font);
    int bx = (sz.cx / 26 + 1) / 2, by = tm.tmHeight;
    auto px = [&](int v, int base, int div) { return (v * base + div / 2) / div; };

    struct Expect {
        int id;
        int x, y, cx, cy;
    };
    const Expect items[] = { { 0xFFFF, 4, 13, 25, 8 }, { 1064, 30, 10, 130, 13 }, { 1, 30, 35, 50, 14 },
        { 2, 90, 35, 50, 14 } };
    HWND h = GetWindow(hDlg, GW_CHILD);
    for (const Expect& e : items) {
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(static_cast<WORD>(GetDlgCtrlID(h)), e.id) << "z-order follows the template";
        RECT r {};
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&r), 2);
        RECT want { px(e.x, bx, 4), px(e.y, by, 8), px(e.x + e.cx, bx, 4), px(e.y + e.cy, by, 8) };
        RECT mapped { e.x, e.y, e.x + e.cx, e.y + e.cy };
        MapDialogRect(hDlg, &mapped);
        EXPECT_EQ(mapped, want) << e.id;
        EXPECT_EQ(r.left, want.left) << e.id;
        EXPECT_EQ(r.top, want.top) << e.id;
        EXPECT_EQ(r.right - r.left, px(e.cx, bx, 4)) << e.id;
        EXPECT_EQ(r.bottom - r.top, px(e.cy, by, 8)) << e.id;
        h = GetWindow(h, GW_HWNDNEXT);
    }
    EXPECT_EQ(h, nullptr);
    RECT client {};
    GetClientRect(hDlg, &client);
    EXPECT_EQ(client.right, px(166, bx, 4));
    EXPECT_EQ(client.bottom, px(58, by, 8));

    // Tab order is template order over the tab stops, wrapping both ways.
    HWND edit = Item(hDlg, 1064), ok = Item(hDlg, IDOK), cancel = Item(hDlg, IDCANCEL);
    EXPECT_EQ(GetFocus(), edit) << "WM_INITDIALOG returned TRUE: the first tab stop has the focus";
    EXPECT_EQ(GetNextDlgTabItem(hDlg, edit, FALSE), ok);
    EXPECT_EQ(GetNextDlgTabItem(hDlg, ok, FALSE), cancel);
    EXPECT_EQ(GetNextDlgTabItem(hDlg, cancel, FALSE), edit);
    EXPECT_EQ(GetNextDlgTabItem(hDlg, edit, TRUE), cancel);
    EXPECT_EQ(SendMessage(hDlg, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

    // A disabled control hands the focus to the next tab stop.
    EnableWindow(edit, FALSE);
    EXPECT_EQ(GetFocus(), ok);
}

TEST_F(DialogTest, KeysOfTheDialogInterfaceInAModalLoop)
{
    struct Step {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int focusId; // 0: the dialog has ended
    };
    const Step steps[] = {
        { "tab", Qt::Key_Tab, Qt::NoModifier, "\t", IDOK },
        { "tab again", Qt::Key_Tab, Qt::NoModifier, "\t", IDCANCEL },
        { "tab wraps", Qt::Key_Tab, Qt::NoModifier, "\t", 1064 },
        { "shift+tab wraps back", Qt::Key_Backtab, Qt::ShiftModifier, "\t", IDCANCEL },
        { "shift+tab", Qt::Key_Backtab, Qt::ShiftModifier, "\t", IDOK },
        { "mnemonic of the label goes to the control after it", Qt::Key_N, Qt::AltModifier, "n", 1064 },
    };
    std::vector<std::string> failures;
    bool ownerDisabled = false, otherDisabled = false;
    size_t otherClicks = 0;
    HWND other = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 500, 500, 600, 600 });
    tlv::win::SetModalHook([&](HWND hDlg) {
        ownerDisabled = !IsWindowEnabled(owner);
        otherDisabled = !IsWindowEnabled(other);
        Recorder::Get().log.clear();
        for (HWND w : { owner, other }) {
            QWidget* widget = WidgetOf(w);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(widget, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                Qt::LeftButton, {}, {});
            QCoreApplication::sendEvent(widget, &release);
        }
        Pump(hDlg);
        otherClicks = Recorder::Get().Of(WM_LBUTTONDOWN).size();
        if (GetFocus() != Item(hDlg, 1064))
            failures.push_back("initial focus");
        for (const Step& s : steps) {
            Key(hDlg, s.key, s.mods, s.text);
            if (GetFocus() != Item(hDlg, s.focusId))
                failures.push_back(s.name);
        }
        Key(hDlg, Qt::Key_Return, Qt::NoModifier, "\r"); // Enter in the edit presses the default button
        EndIfStillUp(hDlg);
    });
    INT_PTR r = DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(ownerDisabled) << "the owner takes no input while the dialog runs";
    EXPECT_TRUE(otherDisabled) << "nor do the other windows of the application";
    EXPECT_EQ(otherClicks, 0u);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_EQ(r, 42);
    EXPECT_EQ(commands, (std::vector<WPARAM> { MAKEWPARAM(IDOK, BN_CLICKED) }));

    struct End {
        const char* name;
        int key;
        QString text;
        int focusId;
        INT_PTR result;
    };
    const End ends[] = {
        { "escape is Cancel", Qt::Key_Escape, "\x1b", 1064, IDCANCEL },
        { "enter on a focused push button presses it", Qt::Key_Return, "\r", IDCANCEL, IDCANCEL },
    };
    for (const End& e : ends) {
        tlv::win::SetModalHook([&](HWND hDlg) {
            SendMessage(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(hDlg, e.focusId)), TRUE);
            Key(hDlg, e.key, Qt::NoModifier, e.text);
            EndIfStillUp(hDlg);
        });
        EXPECT_EQ(
            DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0), e.result)
            << e.name;
    }
    // A click on OK: the dialog itself takes input while its owner is disabled.
    tlv::win::SetModalHook([&](HWND hDlg) {
        auto* w = tlv::win::detail::Lookup(Item(hDlg, IDOK));
        QWidget* target = w->content ? w->content.data() : static_cast<QWidget*>(w->widget.data());
        QPointF at(5, 5);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, {}, {});
        QCoreApplication::sendEvent(target, &release);
        EndIfStillUp(hDlg);
    });
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0), 42);
    // The close box works as Cancel.
    tlv::win::SetModalHook([](HWND hDlg) {
        SendMessage(hDlg, WM_CLOSE, 0, 0);
        EndIfStillUp(hDlg);
    });
    EXPECT_EQ(
        DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0), IDCANCEL);
}

TEST_F(DialogTest, ModalDialogsNestAndReturnTheirEndDialogResult)
{
    int depth = 0;
    tlv::win::SetModalHook([&](HWND hDlg) {
        if (++depth == 1) {
            INT_PTR inner
                = DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(125), hDlg, TestDlgProc, 0);
            EndDialog(hDlg, inner + 100);
        } else {
            EXPECT_FALSE(IsWindowEnabled(GetParent(hDlg))) << "the outer dialog is disabled";
            EndDialog(hDlg, 7);
        }
    });
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0), 107);
    EXPECT_EQ(depth, 2);
}

TEST_F(DialogTest, ArrowsMoveAndCheckWithinARadioGroup)
{
    HWND host = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 0, 0, 600, 400 });
    HWND hDlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(116), host, TestDlgProc, 0);
    ASSERT_NE(hDlg, nullptr);
    ShowWindow(hDlg, SW_SHOW); // a page template is not visible by itself
    QCoreApplication::processEvents(); // the toolkit's late news of the windows shown so far
    SetActiveWindow(host);
    // Outside a pump, input reaches the modeless dialog through the message filter, as an
    // application's pre-translation hands it to IsDialogMessage.
    modeless = hDlg;
    tlv::win::SetMessageFilter([](MSG* m) { return IsDialogMessage(modeless, m); });
    SendMessage(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(hDlg, 1026)), TRUE);
    struct Step {
        const char* name;
        int key;
        int focusId;
    };
    const Step steps[] = {
        { "right", Qt::Key_Right, 1027 },
        { "down", Qt::Key_Down, 1028 },
        { "wraps within the group", Qt::Key_Right, 1026 },
        { "left wraps back", Qt::Key_Left, 1028 },
    };
    for (const Step& s : steps) {
        Key(hDlg, s.key);
        EXPECT_EQ(GetFocus(), Item(hDlg, s.focusId)) << s.name;
        for (int id : { 1026, 1027, 1028 })
            EXPECT_EQ(IsDlgButtonChecked(hDlg, id), id == s.focusId ? 1u : 0u) << s.name << " " << id;
    }
    // Tab goes to the next group at its checked button.
    CheckRadioButton(hDlg, 1037, 1041, 1038);
    EXPECT_EQ(IsDlgButtonChecked(hDlg, 1037), 0u);
    Key(hDlg, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(GetFocus(), Item(hDlg, 1038));
    // A mnemonic on a check box clicks it.
    commands.clear();
    Key(hDlg, Qt::Key_C, Qt::AltModifier, "c");
    EXPECT_EQ(GetFocus(), Item(hDlg, 1051));
    EXPECT_EQ(commands, (std::vector<WPARAM> { MAKEWPARAM(1051, BN_CLICKED) }));
    tlv::win::SetMessageFilter(nullptr);
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, ControlsThatWantArrowsKeepThemAndMnemonicsReachListsAndButtons)
{
    HWND hDlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(110), owner, TestDlgProc, 0);
    ASSERT_NE(hDlg, nullptr);
    made.push_back(hDlg);
    QCoreApplication::processEvents();
    SetActiveWindow(hDlg);
    modeless = hDlg;
    tlv::win::SetMessageFilter([](MSG* m) { return IsDialogMessage(modeless, m); });
    HWND list = Item(hDlg, 1015);
    for (const char* s : { "PR_ENTRYID", "PR_DISPLAY_NAME", "PR_SUBJECT" })
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(GetFocus(), list) << "the list box is the first tab stop";
    SendMessage(list, LB_SETCURSEL, 0, 0);
    // The list box answers DLGC_WANTARROWS: Down moves its selection, not the focus.
    Key(hDlg, Qt::Key_Down);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    // Away with Tab, back with the label's mnemonic.
    Key(hDlg, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_NE(GetFocus(), list);
    Key(hDlg, Qt::Key_P, Qt::AltModifier, "p");
    EXPECT_EQ(GetFocus(), list);
    // A push button's mnemonic clicks it.
    commands.clear();
    Key(hDlg, Qt::Key_O, Qt::AltModifier, "o");
    EXPECT_EQ(commands, (std::vector<WPARAM> { MAKEWPARAM(1018, BN_CLICKED) }));
    tlv::win::SetMessageFilter(nullptr);
}

// A multi-line edit takes every key it is given (Tab and Return too), but not Alt with a letter:
// the mnemonics of the labels around it still move the focus out of it.
TEST_F(DialogTest, MnemonicsReachOutOfAMultiLineEdit)
{
    HWND host = Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 0, 0, 600, 400 });
    HWND hDlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(108), host, TestDlgProc, 0);
    ASSERT_NE(hDlg, nullptr);
    ShowWindow(hDlg, SW_SHOW);
    HWND body
        = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 0,
            120, 300, 80, hDlg, reinterpret_cast<HMENU>(1014), GetModuleHandle(nullptr), nullptr);
    ASSERT_NE(body, nullptr);
    QCoreApplication::processEvents();
    SetActiveWindow(host);
    modeless = hDlg;
    tlv::win::SetMessageFilter([](MSG* m) { return IsDialogMessage(modeless, m); });
    struct Step {
        const char* name;
        int fromId;
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
        int focusId;
    };
    const Step steps[] = {
        { "a letter stays in the body", 1014, Qt::Key_X, Qt::NoModifier, "x", 1014 },
        { "Tab stays in the body", 1014, Qt::Key_Tab, Qt::NoModifier, "\t", 1014 },
        { "Alt+S reaches the subject", 1014, Qt::Key_S, Qt::AltModifier, "s", 1013 },
        { "Alt+T reaches To", 1014, Qt::Key_T, Qt::AltModifier, "t", 1011 },
        { "Alt+T from the subject", 1013, Qt::Key_T, Qt::AltModifier, "t", 1011 },
    };
    for (const Step& step : steps) {
        SetFocus(Item(hDlg, step.fromId));
        Key(hDlg, step.key, step.mods, step.text);
        EXPECT_EQ(GetFocus(), Item(hDlg, step.focusId)) << step.name;
    }
    char text[16] = {};
    GetWindowText(body, text, sizeof text);
    EXPECT_STREQ(text, "x\t");
    tlv::win::SetMessageFilter(nullptr);
    DestroyWindow(hDlg);
}

TEST_F(DialogTest, DialogItemHelpers)
{
    HWND hDlg = CreateDialogParam(GetModuleHandle(nullptr), MAKEINTRESOURCE(127), owner, TestDlgProc, 0);
    ASSERT_NE(hDlg, nullptr);
    made.push_back(hDlg);
    struct Case {
        const char* text;
        BOOL sign;
        UINT value;
        BOOL ok;
    };
    const Case cases[] = {
        { "  42", FALSE, 42, TRUE },
        { "-17", TRUE, static_cast<UINT>(-17), TRUE },
        { "-17", FALSE, 0, FALSE },
        { "4294967295", FALSE, 4294967295u, TRUE },
        { "4294967296", FALSE, 0, FALSE },
        { "2147483648", TRUE, 0, FALSE },
        { "12x", FALSE, 0, FALSE },
        { "", FALSE, 0, FALSE },
    };
    for (const Case& c : cases) {
        SetDlgItemText(hDlg, 1064, c.text);
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(hDlg, 1064, &ok, c.sign), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(hDlg, 1064, static_cast<UINT>(-5), TRUE);
    char buf[16] = {};
    EXPECT_EQ(GetDlgItemText(hDlg, 1064, buf, sizeof buf), 2u);
    EXPECT_STREQ(buf, "-5");
    EXPECT_EQ(GetDlgItemText(hDlg, 999, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
}

} // namespace
