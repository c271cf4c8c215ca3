// Pixel tests of the keyboard focus on the standard controls: every control that takes the focus
// shows it (radio buttons, check boxes, drop-down lists, empty list boxes, list items), and a
// drop-down list asked for with WS_VSCROLL shows no scroll bar of its own beside it.
#include "ControlTestSupport.h"

#include <QScrollBar>

namespace {

// The window's client area as the toolkit shows it.
QImage GrabWindow(HWND h)
{
    auto* w = tlv::win::detail::Lookup(h);
    return w->widget->grab(tlv::win::detail::ClientRectInWidget(*w))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class FocusFrameTest : public ControlTest { };

TEST_F(FocusFrameTest, EveryControlThatTakesTheFocusShowsIt)
{
    struct Case {
        const char* name;
        const char* cls;
        const char* text;
        DWORD style;
        std::vector<const char*> items;
    };
    const Case cases[] = {
        { "radio button", "Button", "Radio", BS_AUTORADIOBUTTON | WS_TABSTOP, {} },
        { "check box", "Button", "Check", BS_AUTOCHECKBOX | WS_TABSTOP, {} },
        { "push button", "Button", "Push", BS_PUSHBUTTON | WS_TABSTOP, {} },
        { "drop-down list", "ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP, { "one", "two" } },
        { "empty list box", "ListBox", "", LBS_HASSTRINGS | LBS_NOTIFY | WS_BORDER | WS_TABSTOP, {} },
        { "list box", "ListBox", "", LBS_HASSTRINGS | LBS_NOTIFY | WS_BORDER | WS_TABSTOP, { "one", "two" } },
    };
    HWND other = Make("Button", "Elsewhere", BS_PUSHBUTTON | WS_TABSTOP, 1, { 200, 200, 300, 230 });
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make(c.cls, c.text, c.style, id++, { 10, 10, 160, strcmp(c.cls, "ListBox") ? 40 : 110 });
        for (const char* item : c.items)
            SendMessage(h, strcmp(c.cls, "ComboBox") ? LB_ADDSTRING : CB_ADDSTRING, 0,
                reinterpret_cast<LPARAM>(item));
        if (!c.items.empty())
            SendMessage(h, strcmp(c.cls, "ComboBox") ? LB_SETCURSEL : CB_SETCURSEL, 1, 0);
        SetFocus(other);
        QCoreApplication::processEvents();
        const QImage before = GrabWindow(h);
        SetFocus(h);
        QCoreApplication::processEvents();
        const QImage focused = GrabWindow(h);
        // A frame around the text or item: at least a good part of a rectangle's outline changes.
        EXPECT_GE(Differing(before, focused), 40);
        SetFocus(other);
        QCoreApplication::processEvents();
        EXPECT_EQ(Differing(before, GrabWindow(h)), 0) << "the focus leaves no trace";
        DestroyWindow(h);
    }
}

TEST_F(FocusFrameTest, ADropDownListWithVScrollShowsNoScrollBarBesideIt)
{
    HWND h = Make("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 5, { 10, 10, 160, 200 });
    SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    QCoreApplication::processEvents();
    RECT client {};
    RECT window {};
    GetClientRect(h, &client);
    GetWindowRect(h, &window);
    EXPECT_EQ(client.right, window.right - window.left);
    for (QScrollBar* bar : tlv::win::detail::Lookup(h)->widget->findChildren<QScrollBar*>())
        EXPECT_FALSE(bar->isVisibleTo(tlv::win::detail::Lookup(h)->widget)) << "a scroll bar beside the box";
}

} // namespace
