// Tests of the "Button" class: clicks by mouse and Space, automatic check boxes and radio groups,
// the pressed state, owner drawing through the parent, and the dialog codes and default style.
#include "ControlTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cstdlib>

namespace {

// The tests build real controls on the fixture's parent window, feed them toolkit mouse and key
// events, and then ask the control for its state by message and the recorder for what the parent
// received. The recorder's log and handler, and in the last test the application palette, are
// shared state. A test therefore clears the log after its setup, filters notifications by control
// id, and puts the handler and palette back before it ends.
class ButtonTest : public ControlTest { };

TEST_F(ButtonTest, AutoRadioButtonsKeepOneCheckedPerGroup)
{
    // WS_GROUP on the first and fourth buttons splits the four by creation order into the groups
    // {a, b, c} and {d}. Only a starts with WS_TABSTOP, so the style checks at the end can show
    // the tab stop moving.
    HWND a = Make("Button", "&A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1, { 10, 10, 100, 30 });
    HWND b = Make("Button", "&B", BS_AUTORADIOBUTTON, 2, { 10, 40, 100, 60 });
    HWND c = Make("Button", "&C", BS_AUTORADIOBUTTON, 3, { 10, 70, 100, 90 });
    HWND d = Make("Button", "&D", BS_AUTORADIOBUTTON | WS_GROUP, 4, { 10, 100, 100, 120 });
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(d, BM_SETCHECK, BST_CHECKED, 0);
    // Dropping what the setup produced leaves only the effects of the click below to be counted.
    Recorder::Get().log.clear();

    Click(b);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(d, BM_GETCHECK, 0, 0), BST_CHECKED); // another group
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(Notifications(2), std::vector<WORD> { BN_CLICKED });
    auto commands = Recorder::Get().Of(WM_COMMAND, parent);
    // This has to be an ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(b));

    // Key moves the focus to c before it presses Space, so expecting exactly one BN_CLICKED also
    // shows that gaining the focus adds no click of its own.
    Key(c, Qt::Key_Space);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Notifications(3), std::vector<WORD> { BN_CLICKED });
    // The checked radio button is the group's tab stop.
    EXPECT_TRUE(GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongPtr(a, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonTest, ClicksChangeTheCheckStateByType)
{
    struct Case {
        const char* name;
        DWORD style;
        // The expected BM_GETCHECK result after each click: 0 unchecked, 1 checked, 2
        // indeterminate. Its length also sets how many clicks are made and how many notifications
        // must arrive.
        std::vector<LRESULT> afterClicks;
    };
    const Case cases[] = {
        { "check box (the parent checks it)", BS_CHECKBOX, { 0, 0, 0 } },
        { "auto check box", BS_AUTOCHECKBOX, { 1, 0, 1 } },
        { "auto three-state", BS_AUTO3STATE, { 1, 2, 0 } },
        { "radio button (the parent checks it)", BS_RADIOBUTTON, { 0, 0, 0 } },
        { "push button", BS_PUSHBUTTON, { 0, 0, 0 } },
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh id, 11 to 15.
        HWND h = Make("Button", "box", c.style, ++id);
        Recorder::Get().log.clear();
        for (size_t i = 0; i < c.afterClicks.size(); ++i) {
            Click(h);
            EXPECT_EQ(SendMessage(h, BM_GETCHECK, 0, 0), c.afterClicks[i]) << "after click " << i + 1;
        }
        // Even the types whose state stays 0 must report every click, since the parent relies on
        // BN_CLICKED to do the checking itself.
        EXPECT_EQ(Notifications(id), std::vector<WORD>(c.afterClicks.size(), BN_CLICKED));
        DestroyWindow(h);
    }
}

TEST_F(ButtonTest, APressReleasedOutsideDoesNotClick)
{
    HWND h = Make("Button", "OK", BS_PUSHBUTTON, 1, { 10, 10, 90, 40 });
    Mouse(h, QEvent::MouseButtonPress, { 5, 5 }, Qt::LeftButton);
    EXPECT_EQ(GetCapture(), h);
    EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    // The button is 80 pixels wide (90 - 10), so x = 200 lies outside it. The left button is still
    // held, which must lift the pressed look without ending the capture.
    Mouse(h, QEvent::MouseMove, { 200, 5 }, Qt::LeftButton);
    EXPECT_EQ(SendMessage(h, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    Mouse(h, QEvent::MouseButtonRelease, { 200, 5 });
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Notifications(1).empty());

    // The log was not cleared, so this click is the first BN_CLICKED of the whole test; after the
    // disabled attempt below, the count must still be 1.
    SendMessage(h, BM_CLICK, 0, 0);
    EXPECT_EQ(Notifications(1), std::vector<WORD> { BN_CLICKED });
    EnableWindow(h, FALSE);
    SendMessage(h, BM_CLICK, 0, 0);
    EXPECT_EQ(Notifications(1).size(), 1u); // a disabled button does not click
}

TEST_F(ButtonTest, OwnerDrawnButtonsAreDrawnByTheParentWithTheirState)
{
    std::vector<DRAWITEMSTRUCT> draws;
    // Installed before the button is made, so that its very first drawing is caught.
    Recorder::Get().handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
        if (m != WM_DRAWITEM)
            return false;
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        // The structure is copied because the pointer is good only while the message is being
        // handled.
        draws.push_back(*dis);
        FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        r = TRUE;
        return true;
    };
    HWND h = Make("Button", "", BS_OWNERDRAW, 7, { 10, 10, 50, 30 });
    UpdateWindow(h);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(draws.back().CtlID, 7u);
    EXPECT_EQ(draws.back().hwndItem, h);
    // The rectangle is in the button's own coordinates: 50 - 10 = 40 wide and 30 - 10 = 20 high,
    // starting at 0, 0.
    EXPECT_EQ(draws.back().rcItem, (RECT { 0, 0, 40, 20 }));
    EXPECT_EQ(draws.back().itemState & ODS_SELECTED, 0u);

    // BM_SETSTATE gives the pressed state without any mouse input. The last drawing must then
    // carry both the pressed and the focus flag; other flags are masked out.
    SendMessage(h, BM_SETSTATE, TRUE, 0);
    SetFocus(h);
    UpdateWindow(h);
    EXPECT_EQ(
        draws.back().itemState & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    // The handler holds a reference to the local vector, so it must be gone before the test
    // returns.
    Recorder::Get().handler = nullptr;
}

TEST_F(ButtonTest, DialogCodesFollowTheTypeAndTheDefaultStyle)
{
    struct Case {
        const char* name;
        DWORD style;
        LRESULT code;
    };
    const Case cases[] = {
        { "push", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON },
        { "default push", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON },
        { "auto radio", BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON },
        { "check box", BS_AUTOCHECKBOX, DLGC_BUTTON },
        { "group box", BS_GROUPBOX, DLGC_STATIC },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make("Button", "x", c.style, 1);
        EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), c.code);
        DestroyWindow(h);
    }
    // WS_TABSTOP is there to be preserved: changing the type to default and back must leave it
    // alone.
    HWND h = Make("Button", "OK", BS_PUSHBUTTON | WS_TABSTOP, 1);
    SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongPtr(h, GWL_STYLE) & WS_TABSTOP); // only the type bits change
    SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
}

} // namespace

namespace {

// The pixel of an image nearest to a colour, by the largest channel difference.
int Nearest(const QImage& image, QColor c)
{
    // 255 is the largest difference a channel can have, so an empty image yields 255. A pixel of
    // (30, 10, 5) measured against black counts as 30.
    int best = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            best = std::min(best,
                std::max({ std::abs(p.red() - c.red()), std::abs(p.green() - c.green()),
                    std::abs(p.blue() - c.blue()) }));
        }
    return best;
}

// A push button on a dialog of the program's own colour has that face and the text colour asked
// for, in a light and a dark desktop palette alike; without a colour of its own it keeps the
// desktop's face.
TEST_F(ButtonTest, APushButtonTakesTheFaceAndTextColourItsParentAsksFor)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    for (auto [role, colour] : { std::pair { QPalette::Button, QColor(58, 58, 62) },
             { QPalette::Window, QColor(45, 45, 48) }, { QPalette::ButtonText, QColor(230, 230, 230) },
             { QPalette::WindowText, QColor(230, 230, 230) } })
        dark.setColor(role, colour);
    const QColor grey(192, 192, 192);
    // One brush serves all cases and is handed out by the handler, so it is deleted only after the
    // last button is destroyed.
    HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
    struct Case {
        const char* name;
        QPalette palette;
        bool ownColour;
    };
    const Case cases[] = { { "light, own colour", saved, true }, { "dark, own colour", dark, true },
        { "dark, desktop colour", dark, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        // Lets pending events of the palette change run before the button is created and grabbed.
        QCoreApplication::processEvents();
        // The lambda refers to this round's case, so each round installs its own and the last is
        // cleared after the loop.
        Recorder::Get().handler = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT& r) {
            if (m != WM_CTLCOLORBTN || !c.ownColour)
                return false;
            SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 0));
            r = reinterpret_cast<LRESULT>(brush);
            return true;
        };
        HWND h = Make("Button", "OK", BS_PUSHBUTTON, 1, { 10, 10, 110, 40 });
        const QImage image = WidgetOf(h)->grab().toImage();
        // The style shades the face from light at the top to the face colour at the bottom.
        const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 3);
        const QColor face = c.ownColour ? grey : c.palette.color(QPalette::Button);
        // With a tolerance of 16, the grey face accepts 176 to 208 and the dark palette's red of
        // 58 accepts 42 to 74. The ranges do not meet, so in the dark cases a button with the
        // wrong one of the two faces fails.
        EXPECT_LE(std::abs(bottom.red() - face.red()), 16) << bottom.name().toStdString();
        EXPECT_LE(std::abs(bottom.blue() - face.blue()), 16) << bottom.name().toStdString();
        // The label's ink: black on the program's face, the palette's text otherwise.
        EXPECT_LE(Nearest(image, c.ownColour ? QColor(0, 0, 0) : c.palette.color(QPalette::ButtonText)), 40);
        DestroyWindow(h);
    }
    Recorder::Get().handler = nullptr;
    // The palette belongs to the whole application and would carry over into later tests. The
    // checks above are all EXPECTs, so a failed one still reaches this cleanup.
    QApplication::setPalette(saved);
    QCoreApplication::processEvents();
    DeleteObject(brush);
}

} // namespace
