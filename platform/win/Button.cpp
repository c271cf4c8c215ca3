// The "Button" class: the procedure keeps the classic button's state machine (pressed while the
// mouse or Space holds it, click on release inside, automatic check and radio-group changes) and
// a toolkit widget paints the face with the toolkit's style. Owner-drawn buttons have no widget:
// the parent paints them through WM_DRAWITEM.
#include "win/Button.h"

#include "win/Coordinates.h"
#include "win/DialogCodes.h"
#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Paint.h"
#include "win/Styles.h"
#include "win/SysColor.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/Color_p.h"
#include "win/detail/Control_p.h"
#include "win/detail/StandardClasses_p.h"

#include <QPaintEvent>
#include <QRegion>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace tlv::win::detail {
namespace {

// Reproduces the classic push, check, radio and group-box controls on top of a toolkit widget.
// ButtonProc receives the window messages and keeps a ButtonState per window until WM_NCDESTROY;
// ButtonWidget paints from that record and from the window's style and text. A press ends either
// in Click, which updates the automatic types and then sends BN_CLICKED, or in a cancel when
// capture or focus is lost. Redraw leads back to the painting, through the widget or, for
// owner-drawn buttons, through WM_PAINT and PaintOwnerDrawn.
struct ButtonState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false; // the left button went down on the button and is still down
    bool spaceDown = false;
    HFONT font = nullptr;
};

constexpr auto States = &StateTable<ButtonState>::Instance;

// Read from the style at each use because BM_SETSTYLE can change the type of a living button.
DWORD TypeOf(const Window& w)
{
    return w.style & BS_TYPEMASK;
}

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadioType(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsThreeState(DWORD type)
{
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

class ButtonWidget : public QWidget {
public:
    ButtonWidget(HWND hwnd, QWidget* host)
        : QWidget(host)
        , hwnd_(hwnd)
    {
        // Focus belongs to the emulated window, which records it in ButtonState::focused; the
        // widget must not take it for itself.
        setFocusPolicy(Qt::NoFocus);
    }
    // A group box is only its frame: the window takes no pixels and no clicks inside it, so the
    // controls it surrounds (later siblings, lower in the z-order) show through.
    void UpdateMask();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { UpdateMask(); }

private:
    HWND hwnd_;
};

void ButtonWidget::paintEvent(QPaintEvent*)
{
    Window* w = Lookup(hwnd_);
    if (!w)
        return;
    ButtonState& s = States().Of(hwnd_);
    const DWORD type = TypeOf(*w);
    const QString text = QString::fromStdString(w->text);
    QStylePainter p(this);
    if (type == BS_GROUPBOX || IsCheckType(type) || IsRadioType(type)) {
        ControlColors colors = ParentColors(hwnd_, WM_CTLCOLORSTATIC);
        p.fillRect(rect(), colors.background);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, colors.text);
        if (type == BS_GROUPBOX) {
            QStyleOptionGroupBox o;
            o.initFrom(this);
            o.palette = pal;
            o.text = text;
            o.subControls
                = QStyle::SC_GroupBoxFrame | (text.isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
            o.textAlignment = Qt::AlignLeft;
            o.lineWidth = 1;
            o.textColor = colors.text;
            p.drawComplexControl(QStyle::CC_GroupBox, o);
            return;
        }
        QStyleOptionButton o;
        o.initFrom(this);
        o.palette = pal;
        o.text = text;
        // The widget accepts no focus, so the toolkit's flag is cleared and rebuilt from
        // s.focused. State_KeyboardFocusChange asks the style to show the focus frame.
        o.state &= ~QStyle::State_HasFocus;
        if (s.focused)
            o.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        o.state |= s.check == BST_CHECKED  ? QStyle::State_On
            : s.check == BST_INDETERMINATE ? QStyle::State_NoChange
                                           : QStyle::State_Off;
        if (s.pushed)
            o.state |= QStyle::State_Sunken;
        if (w->style & BS_LEFTTEXT)
            o.direction = Qt::RightToLeft;
        p.drawControl(IsRadioType(type) ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, o);
        return;
    }
    // Round corners and the default button's ring show the parent's colour around the button. A
    // colour of the program's own (not the desktop's button face) is the button's face too, with the
    // text colour it asks for, so that the button agrees with the dialog it sits on in any palette.
    const ControlColors colors = ParentColors(hwnd_, WM_CTLCOLORBTN);
    p.fillRect(rect(), colors.background);
    QStyleOptionButton o;
    o.initFrom(this);
    if (colors.background != ToQColor(GetSysColor(COLOR_BTNFACE))) {
        o.palette.setColor(QPalette::Button, colors.background);
        for (QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive })
            o.palette.setColor(g, QPalette::ButtonText, colors.text);
        // Disabled text halfway between the text and the face, readable on any face.
        const QColor& t = colors.text;
        const QColor& f = colors.background;
        // Black text on a face of 240, 240, 240 gives 120, 120, 120.
        o.palette.setColor(QPalette::Disabled, QPalette::ButtonText,
            QColor((t.red() + f.red()) / 2, (t.green() + f.green()) / 2, (t.blue() + f.blue()) / 2));
    }
    o.text = text;
    o.state &= ~QStyle::State_HasFocus;
    if (s.focused)
        o.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    o.state |= s.pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (type == BS_DEFPUSHBUTTON)
        o.features |= QStyleOptionButton::DefaultButton;
    p.drawControl(QStyle::CE_PushButton, o);
}

void ButtonWidget::UpdateMask()
{
    Window* w = Lookup(hwnd_);
    if (!w || TypeOf(*w) != BS_GROUPBOX || !parentWidget())
        return;
    const int title = fontMetrics().height();
    QRegion ring(rect());
    // The cut-out leaves 3 pixels at the left, right and bottom and the title's height at the top.
    // A 100 by 60 box with a 16 pixel title gets a hole of 94 by 41.
    ring -= QRegion(rect().adjusted(3, title, -3, -3));
    // The mask is set on the host, in the host's coordinates, hence the shift by pos().
    parentWidget()->setMask(ring.translated(pos()));
}

void Redraw(HWND hwnd)
{
    if (auto* widget = ContentAs<ButtonWidget>(hwnd))
        widget->update();
    else
        InvalidateRect(hwnd, nullptr, FALSE);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed)
{
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    Redraw(hwnd);
}

// Unchecks the other radio buttons of hwnd's group: the siblings from the nearest WS_GROUP
// window at or before it up to the next WS_GROUP window.
void UncheckGroup(HWND hwnd)
{
    HWND first = hwnd;
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C goes back to A, unchecks A
    // and B, and stops at D. Without a WS_GROUP window the search back ends at the first sibling.
    while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev)
            break;
        first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP))
            break;
        // Radio buttons are recognised by their dialog code, so other controls in the group are
        // passed over.
        if (h != hwnd && (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The check changes before BN_CLICKED goes out, so the parent's handler reads the new state. Types
// without automatic behaviour leave the change to the parent. The notification comes last because
// the handler may destroy the window.
void Click(HWND hwnd)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return;
    ButtonState& s = States().Of(hwnd);
    switch (TypeOf(*w)) {
    case BS_AUTOCHECKBOX:
        SendMessage(hwnd, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
        SendMessage(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(hwnd);
        break;
    default:
        break;
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void PaintOwnerDrawn(HWND hwnd, Window& w, ButtonState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    // dis lives on the stack and its DC ends with EndPaint, so the parent may use them just while
    // it handles WM_DRAWITEM.
    DRAWITEMSTRUCT dis {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(w.id);
    dis.itemAction = ODA_DRAWENTIRE;
    if (s.pushed)
        dis.itemState |= ODS_SELECTED;
    if (s.focused)
        dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    GetClientRect(hwnd, &dis.rcItem);
    if (w.parent)
        SendMessage(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&dis));
    EndPaint(hwnd, &ps);
}

// UncheckGroup depends on the DLGC_RADIOBUTTON bit given here: a radio type without it would stay
// checked when another one in its group is chosen.
LRESULT DialogCode(DWORD type)
{
    switch (type) {
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
    case BS_PUSHBOX:
    case BS_OWNERDRAW:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// Right and bottom edges are excluded: in a client area 80 wide, x = 79 is inside and 80 is not.
// Coordinates are signed, as a captured mouse can report positions left of or above the window.
bool Inside(HWND hwnd, LPARAM lParam)
{
    RECT r;
    GetClientRect(hwnd, &r);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return 0;
    ButtonState& s = States().Of(hwnd);
    const DWORD type = TypeOf(*w);
    switch (msg) {
    case WM_NCDESTROY:
        // s refers to the record dropped here, so nothing after this line may touch it.
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode(type);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        Redraw(hwnd);
        return r;
    }
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (auto* widget = ContentAs<ButtonWidget>(hwnd)) {
            widget->setFont(ToolkitFont(s.font));
            widget->UpdateMask(); // the title's height follows the font
        }
        if (lParam)
            Redraw(hwnd);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
        s.focused = true;
        Redraw(hwnd);
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.focused = false;
        // Losing focus cancels the press without a click: with spaceDown cleared a later key-up is
        // ignored, and giving up the capture leads to the WM_CAPTURECHANGED case, which ends
        // tracking.
        s.spaceDown = false;
        if (s.tracking && GetCapture() == hwnd)
            ReleaseCapture();
        SetPushed(hwnd, s, false);
        Redraw(hwnd);
        if (w->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK:
        // With CS_DBLCLKS the second press arrives as this message. Types that do not report it
        // fall through and treat it as an ordinary press, so two quick clicks toggle an automatic
        // check box without BS_NOTIFY twice.
        if (IsRadioType(type) || type == BS_OWNERDRAW || (w->style & BS_NOTIFY)) {
            NotifyParent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX)
            return 0;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // SetFocus can run program code that destroys the window; s would then no longer be valid.
        if (!Lookup(hwnd))
            return 0;
        SetCapture(hwnd);
        s.tracking = true;
        SetPushed(hwnd, s, true);
        return 0;
    case WM_MOUSEMOVE:
        // pushed follows the pointer while tracking stays set, so dragging out and back in presses
        // the button again.
        if (s.tracking)
            SetPushed(hwnd, s, Inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!s.tracking)
            return 0;
        // Order matters: tracking is cleared first so that a WM_CAPTURECHANGED from ReleaseCapture
        // finds nothing to cancel, click is decided before SetPushed clears pushed, and Click runs
        // last, with the capture given up, as the parent's handler may open a dialog or destroy
        // the button.
        s.tracking = false;
        const bool click = s.pushed && Inside(hwnd, lParam);
        SetPushed(hwnd, s, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (click)
            Click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (s.tracking) {
            s.tracking = false;
            SetPushed(hwnd, s, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            // Key repeat sends further WM_KEYDOWN messages; spaceDown lets the first one alone
            // press the button.
            if (!s.spaceDown) {
                s.spaceDown = true;
                SetPushed(hwnd, s, true);
            }
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && s.spaceDown) {
            s.spaceDown = false;
            // pushed may have been cleared since the key went down, for example by BM_SETSTATE;
            // then the release does not click.
            const bool click = s.pushed;
            SetPushed(hwnd, s, false);
            if (click)
                Click(hwnd);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        return 0;
    case BM_GETCHECK:
        return IsCheckType(type) || IsRadioType(type) ? s.check : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (!IsCheckType(type) && !IsRadioType(type))
            return 0;
        int check = static_cast<int>(wParam);
        // Two-state types take a nonzero value as checked, so 2 becomes 1. Three-state types keep
        // 0 to 2 and turn a value such as 7 into checked.
        if (!IsThreeState(type))
            check = check ? BST_CHECKED : BST_UNCHECKED;
        else if (check < BST_UNCHECKED || check > BST_INDETERMINATE)
            check = BST_CHECKED;
        // The checked radio button of a group is the one Tab lands on.
        if (IsRadioType(type))
            w->style = check ? (w->style | WS_TABSTOP) : (w->style & ~WS_TABSTOP);
        // The tab stop above is updated even when the check is unchanged. The parent gets no
        // notification from here; Click sends it.
        if (check != s.check) {
            s.check = check;
            Redraw(hwnd);
        }
        return 0;
    }
    case BM_GETSTATE:
        return (IsCheckType(type) || IsRadioType(type) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0)
            | (s.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, s, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Replaces the button style in the low word and keeps the window style in the high word:
        // 0x50010001 with wParam 0 becomes 0x50010000.
        w->style = (w->style & 0xFFFF0000u) | LOWORD(wParam);
        if (lParam)
            Redraw(hwnd);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX) {
            SetPushed(hwnd, s, true);
            SetPushed(hwnd, s, false);
            Click(hwnd);
        }
        return 0;
    case WM_PAINT:
        if (type == BS_OWNERDRAW) {
            PaintOwnerDrawn(hwnd, *w, s);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void RegisterButtonClass()
{
    WNDCLASS wc {};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    // A class brush may be a system colour index plus one, which keeps index 0 apart from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = WC_BUTTON;
    RegisterBuiltinClass(wc, [](HWND hwnd, QWidget* host) -> QWidget* {
        Window* w = Lookup(hwnd);
        // Owner-drawn buttons get no widget; this null is what sends Redraw to InvalidateRect.
        if (!w || TypeOf(*w) == BS_OWNERDRAW)
            return nullptr;
        auto* widget = new ButtonWidget(hwnd, host);
        widget->show();
        return widget;
    });
}

} // namespace tlv::win::detail
