// MessageBox over QMessageBox. The box is a top-level window of the layer whose client area is
// the toolkit's message box; its own loop runs GetMessage/DispatchMessage, so message filters and
// idle work go on, and Escape and the close box give the classic results: IDCANCEL where there
// is a Cancel button, IDOK for a lone OK, nothing otherwise.
#include "win/MessageBox.h"

#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Sound.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/Control_p.h"
#include "win/detail/Input_p.h"
#include "win/detail/ModalBlock_p.h"
#include "win/detail/ModalHook_p.h"
#include "win/detail/StandardClasses_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace tlv::win::detail {
namespace {

// One window class serves all the boxes made here: MessageBox creates the window, Configure adds
// its buttons and notes in a per-window BoxState which id each one stands for, and a nested loop
// pumps messages until that state is done. Button clicks, Escape and WM_CLOSE all end in Finish,
// which only records the result; the loop then destroys the window. RegisterMessageBoxClass has to
// run before the first box, since the window is created by class name. The state is dropped at
// WM_NCDESTROY, so a lookup with Find can give null at a later point.
constexpr char ClassName[] = "TlvMessageBox";

struct BoxState {
    // In the order of ButtonsFor. Configure indexes this list for the default button and takes its
    // last entry as Cancel.
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    int escapeId = 0; // what Escape and the close box give; 0: they do nothing
    int result = 0;
    bool done = false;
};

constexpr auto States = &StateTable<BoxState>::Instance;

// The first call wins: a second click or an Escape before the loop wakes leaves the result alone.
// The window is not destroyed here, because the caller may be its own procedure or a button's
// click signal.
void Finish(HWND hwnd, int id)
{
    BoxState* s = States().Find(hwnd);
    if (!s || s->done)
        return;
    s->result = id;
    s->done = true;
    PostMessage(hwnd, WM_NULL, 0, 0); // wakes the box's loop
}

QMessageBox* BoxOf(HWND hwnd)
{
    return ContentAs<QMessageBox>(hwnd);
}

LRESULT CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCDESTROY:
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == VK_ESCAPE) {
            if (BoxState* s = States().Find(hwnd); s && s->escapeId)
                Finish(hwnd, s->escapeId);
            return 0;
        }
        PassEventToWidget();
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        PassEventToWidget();
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        return 0;
    case WM_SETFOCUS:
        if (QMessageBox* box = BoxOf(hwnd); box && box->defaultButton())
            box->defaultButton()->setFocus(Qt::OtherFocusReason);
        return 0;
    case WM_CLOSE:
        if (BoxState* s = States().Find(hwnd); s && s->escapeId)
            Finish(hwnd, s->escapeId);
        return 0;
    default:
        return DefWidgetProc(hwnd, msg, wParam, lParam);
    }
}

struct ButtonSpec {
    QMessageBox::StandardButton standard;
    int id;
    const char* text;
};

// The order counts: the MB_DEFBUTTON bits index into it, and Cancel comes last wherever it occurs,
// which Configure relies on. For example type 0x24 masked with 0x0F is 4, MB_YESNO, and gives Yes
// and No.
std::vector<ButtonSpec> ButtonsFor(UINT type)
{
    const ButtonSpec ok { QMessageBox::Ok, IDOK, "OK" };
    const ButtonSpec cancel { QMessageBox::Cancel, IDCANCEL, "Cancel" };
    const ButtonSpec yes { QMessageBox::Yes, IDYES, "&Yes" };
    const ButtonSpec no { QMessageBox::No, IDNO, "&No" };
    const ButtonSpec abort { QMessageBox::Abort, IDABORT, "&Abort" };
    const ButtonSpec retry { QMessageBox::Retry, IDRETRY, "&Retry" };
    const ButtonSpec ignore { QMessageBox::Ignore, IDIGNORE, "&Ignore" };
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { ok, cancel };
    case MB_ABORTRETRYIGNORE:
        return { abort, retry, ignore };
    case MB_YESNOCANCEL:
        return { yes, no, cancel };
    case MB_YESNO:
        return { yes, no };
    case MB_RETRYCANCEL:
        return { retry, cancel };
    default:
        return { ok };
    }
}

QMessageBox::Icon IconFor(UINT type)
{
    // By the icon bits' value: none, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK.
    static constexpr QMessageBox::Icon icons[] = { QMessageBox::NoIcon, QMessageBox::Critical,
        QMessageBox::Question, QMessageBox::Warning, QMessageBox::Information };
    static_assert(MB_ICONASTERISK >> 4 == std::size(icons) - 1);
    const std::size_t i = (type & MB_ICONMASK) >> 4;
    return i < std::size(icons) ? icons[i] : QMessageBox::NoIcon;
}

// Sets up the box's text, icon and buttons; returns the state that records them.
void Configure(HWND hwnd, QMessageBox& box, LPCSTR text, UINT type)
{
    BoxState& s = States().Of(hwnd);
    box.setText(QString::fromUtf8(text ? text : ""));
    // Plain text keeps the toolkit from reading markup into a message that happens to contain
    // angle brackets.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(IconFor(type));
    for (const ButtonSpec& spec : ButtonsFor(type)) {
        QPushButton* button = box.addButton(spec.standard);
        // Replaces the label the toolkit gives its standard button; an ampersand marks the letter
        // that works as the shortcut.
        button->setText(QString::fromUtf8(spec.text));
        s.buttons.emplace_back(button, spec.id);
        if (spec.id == IDCANCEL)
            s.escapeId = IDCANCEL;
    }
    if ((type & MB_TYPEMASK) == MB_OK)
        s.escapeId = IDOK;
    // The last button is Cancel whenever escapeId is IDCANCEL. For a lone OK the toolkit box is
    // told nothing, and the procedure handles Escape through escapeId.
    if (QAbstractButton* escape = s.escapeId ? s.buttons.back().first : nullptr;
        escape && s.escapeId == IDCANCEL)
        box.setEscapeButton(escape);
    // MB_DEFBUTTON2 is 0x100, which shifts down to index 1. An index past the end is cut to the
    // last button: MB_DEFBUTTON3 on a Yes/No box gives min(2, 1) = 1, the No button.
    const size_t index = std::min<size_t>((type & MB_DEFMASK) >> 8, s.buttons.size() - 1);
    box.setDefaultButton(static_cast<QPushButton*>(s.buttons[index].first));
    // Captures the handle and not the state, which may be gone when the signal comes.
    QObject::connect(&box, &QMessageBox::buttonClicked, &box, [hwnd](QAbstractButton* clicked) {
        BoxState* st = States().Find(hwnd);
        if (!st)
            return;
        for (auto& [button, id] : st->buttons) {
            if (button == clicked)
                Finish(hwnd, id);
        }
    });
}

// Lets a box be asked for by a control: climbs past windows with WS_CHILD to the first one without
// it, or gives null when the parents run out.
HWND TopLevelOf(HWND h)
{
    while (h && (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD))
        h = GetParent(h);
    return h;
}

// Sizes the box's window to the toolkit box and centres it over the owner (or the screen).
void Place(Window& w, HWND owner)
{
    QWidget* box = w.content;
    if (!box || !w.widget)
        return;
    // Before the box is visible only its size hint is known, afterwards its real size counts;
    // hence the two calls around ShowWindow.
    QSize size = box->isVisible() ? box->size() : box->sizeHint();
    w.widget->resize(size);
    QRect area;
    if (Window* o = Lookup(owner); o && o->widget)
        area = o->widget->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A box of 300 by 100 goes 150 left of and 50 above the centre of the area.
    if (area.isValid())
        w.widget->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

void RegisterMessageBoxClass()
{
    RegisterBuiltinClass(ClassName, 0, MessageBoxProc, [](HWND, QWidget* host) -> QWidget* {
        auto* box = new QMessageBox(host);
        box->setWindowFlags(Qt::Widget);
        return box;
    });
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    // An invalid handle counts as no owner, and the box is then centred on the screen.
    HWND owner = IsWindow(hWnd) ? TopLevelOf(hWnd) : nullptr;
    HWND previousFocus = GetFocus();
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    if (uType & (MB_SYSTEMMODAL | MB_TOPMOST))
        exStyle |= WS_EX_TOPMOST;
    HWND h = CreateWindowEx(exStyle, ClassName, lpCaption ? lpCaption : "Error",
        WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, owner, nullptr, nullptr, nullptr);
    Window* w = Lookup(h);
    QMessageBox* box = BoxOf(h);
    if (!w || !box) {
        DestroyWindow(h);
        return 0;
    }
    Configure(h, *box, lpText, uType);

    // The owner and the application's other windows take no input while the box is up.
    ModalBlock block(h);

    Place(*w, owner);
    ShowWindow(h, SW_SHOW);
    Place(*w, owner); // the toolkit box fixes its size once shown
    SetForegroundWindow(h);
    if (!(uType & MB_NOFOCUS))
        SetFocus(h);
    MessageBeep(uType & MB_ICONMASK);
    ScheduleModalHook(h);

    int result = 0;
    for (;;) {
        // Looked up afresh on each round, since the message just dispatched may have destroyed the
        // box; the result then stays 0.
        BoxState* s = States().Find(h);
        if (!s || !IsWindow(h))
            break;
        if (s->done) {
            result = s->result;
            break;
        }
        MSG msg;
        // GetMessage has used up the quit request by reporting it, so it is posted again for the
        // loop outside.
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }

    // Released before the focus goes back, so that the window receiving it takes input again.
    block.Release();
    DestroyWindow(h);
    // The window may have been destroyed while the box was up.
    if (IsWindow(previousFocus))
        SetFocus(previousFocus);
    return result;
}

namespace tlv::win {

BOOL PressMessageBoxButton(HWND hwndBox, int id)
{
    BoxState* s = States().Find(hwndBox);
    if (!s || !BoxOf(hwndBox))
        return FALSE;
    for (auto& [button, buttonId] : s->buttons) {
        if (buttonId == id) {
            // The click signal runs Finish before this returns, but the window stays until the
            // box's loop sees the result.
            button->click();
            return TRUE;
        }
    }
    return FALSE;
}

std::string GetMessageBoxText(HWND hwndBox)
{
    QMessageBox* box = BoxOf(hwndBox);
    return box ? box->text().toStdString() : std::string();
}

} // namespace tlv::win
