// The dialog manager: building dialogs from templates (font, dialog units, controls in template
// order), the dialog class and DefDlgProc, modal loops, and the dialog keyboard interface.
#include "win/Dialog.h"

#include "win/Button.h"
#include "win/Clip.h"
#include "win/Coordinates.h"
#include "win/DeviceContext.h"
#include "win/Fill.h"
#include "win/Font.h"
#include "win/GdiObjects.h"
#include "win/Input.h"
#include "win/Menu.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Metrics.h"
#include "win/Paint.h"
#include "win/Resource.h"
#include "win/Sound.h"
#include "win/Styles.h"
#include "win/SysColor.h"
#include "win/Text.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/WindowClass.h"
#include "win/WindowTree.h"
#include "win/detail/DialogTemplate_p.h"
#include "win/detail/Dialog_p.h"
#include "win/detail/ModalBlock_p.h"
#include "win/detail/ModalHook_p.h"
#include "win/detail/StandardClasses_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Selects an edit's text when the dialog manager gives it the focus; the value of the edit message.
#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif

namespace tlv::win::detail {
namespace {

// Builds dialogs from parsed templates, runs their modal loops and handles their keyboard. Build
// creates a hidden window, then its controls, sends WM_INITDIALOG, sets the focus and shows it;
// the DialogBox calls then enter RunModal, which ends once EndDialog sets a flag or the window is
// gone. DefDlgProc asks the program's procedure first and falls back to DefaultDialogProcessing.
// They share one DialogData per dialog window, made at WM_NCCREATE and erased at WM_NCDESTROY.
// Sent messages can destroy a dialog, so code looks its data up again afterwards.
struct DialogData {
    HFONT font = nullptr;
    // True while the font made from the template is still to be deleted with the dialog; a font
    // the program sets stays the program's.
    bool ownsFont = false;
    // Pixels per 4 horizontal dialog units; baseY is pixels per 8 vertical ones.
    int baseX = 0;
    int baseY = 0;
    // Zero means that no default button is known, and Enter then falls back to IDOK.
    WORD defId = 0;
    bool modal = false;
    // EndDialog sets this and the result; RunModal polls it after each event and destroys the
    // window itself.
    bool ended = false;
    INT_PTR result = 0;
    ModalBlock block; // the windows the modal loop disabled, enabled again when it ends
    // May name a window that has since been destroyed, so users test it with IsWindow and IsChild
    // first.
    HWND savedFocus = nullptr;
    DLGPROC proc = nullptr; // for dialog classes without room for DWLP_DLGPROC
    // Stands in for DWLP_MSGRESULT in classes without room for it.
    LRESULT msgResult = 0;
};

// A map keeps its entries in place, so a DialogData pointer survives other dialogs coming and
// going and becomes invalid only with its own entry.
std::map<HWND, DialogData>& Dialogs()
{
    static std::map<HWND, DialogData> dialogs;
    return dialogs;
}

DialogData* Data(HWND hwnd)
{
    auto it = Dialogs().find(hwnd);
    return it == Dialogs().end() ? nullptr : &it->second;
}

DLGPROC pendingProc = nullptr; // handed from the creating call to WM_NCCREATE

// Window classes may reserve fewer extra bytes than the dialog slots need; for those, the
// procedure and the message result live in DialogData instead.
bool HasDialogBytes(HWND hwnd)
{
    Window* w = Lookup(hwnd);
    return w && static_cast<int>(w->extra.size()) >= DLGWINDOWEXTRA;
}

DLGPROC ProcOf(HWND hwnd, const DialogData* d)
{
    if (HasDialogBytes(hwnd))
        return reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    return d ? d->proc : nullptr;
}

// The base units of a font: the average width of the 52 letters, rounded, and the cell height.
void BaseUnits(HFONT font, int& cx, int& cy)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz {};
    GetTextExtentPoint32(dc, letters, 52, &sz);
    // The font goes out of the DC before the DC is deleted, since the caller still owns and uses
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Dividing by 26 gives twice the average of 52 letters, and adding 1 before halving rounds it:
    // a width of 338 gives 13, then 7, for an average of 6.5. The minimum of 1 keeps scaled sizes
    // from collapsing to zero.
    cx = std::max<int>(1, (sz.cx / 26 + 1) / 2);
    cy = std::max<int>(1, tm.tmHeight);
}

// Computes v * num / den, rounding halves away from zero: Scale(7, 6, 4) is 10.5 and gives 11, and
// -7 gives -11. The product is formed in 64 bits so that it cannot overflow.
int Scale(int v, int num, int den)
{
    return static_cast<int>((static_cast<long long>(v) * num + (v >= 0 ? den / 2 : -den / 2)) / den);
}

// Asks a control which keys it wants and what kind it is. The message is passed along so that a
// control can answer for that particular key; no control gives 0, which means no wishes.
UINT DlgCode(HWND ctl, const MSG* msg = nullptr)
{
    if (!ctl)
        return 0;
    return static_cast<UINT>(
        SendMessage(ctl, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

DWORD StyleOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
}

// Goes by the class name alone, ignoring case as class names do. A longer name is cut to fit the
// buffer but still does not match.
bool IsButtonClass(HWND h)
{
    char name[16] = {};
    GetClassName(h, name, sizeof name);
    return QString::fromLatin1(name).compare("Button", Qt::CaseInsensitive) == 0;
}

bool IsAutoRadio(HWND h)
{
    // The button type is a number in the low style bits, not a set of flags, so it is masked and
    // compared as a whole.
    return IsButtonClass(h) && (StyleOf(h) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool IsGroupBox(HWND h)
{
    return IsButtonClass(h) && (StyleOf(h) & BS_TYPEMASK) == BS_GROUPBOX;
}

// A child with WS_EX_CONTROLPARENT (a pane holding controls) is walked into: its controls are
// the dialog's controls, as if they were its own children.
bool IsControlParent(HWND h)
{
    return (static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT) != 0;
}

// The control of hDlg that holds hwnd (hwnd itself when it is one): its direct child, or the
// child of a control parent inside it. NULL outside the dialog.
HWND ChildOf(HWND hDlg, HWND hwnd)
{
    // Climbs from hwnd until it meets a control. An edit inside a combo box in a control-parent
    // pane gives the combo box: the combo box is not a control parent, so the edit is passed over.
    for (; hwnd && hwnd != hDlg; hwnd = GetParent(hwnd)) {
        HWND parent = GetParent(hwnd);
        if (parent == hDlg)
            return hwnd;
        bool nested = parent != nullptr;
        // Each window between the candidate and the dialog has to be a control parent. Running out
        // of parents clears nested, which rules out windows outside the dialog.
        for (HWND p = parent; nested && p != hDlg; p = GetParent(p))
            nested = p && IsControlParent(p);
        if (nested && !IsControlParent(hwnd))
            return hwnd;
    }
    return nullptr;
}

// Walks depth first in sibling order and puts a pane's controls where the pane stood. This order
// is the tab order, and the pane itself is left out of the list.
void CollectControls(HWND parent, std::vector<HWND>& out)
{
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (IsControlParent(h))
            CollectControls(h, out);
        else
            out.push_back(h);
    }
}

std::vector<HWND> Controls(HWND hDlg)
{
    std::vector<HWND> out;
    CollectControls(hDlg, out);
    return out;
}

bool Usable(HWND h)
{
    DWORD s = StyleOf(h);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// Push buttons show the default frame where Enter would go: the focused push button, or the
// dialog's default button when the focus is elsewhere.
void UpdateDefaultButton(HWND hDlg, HWND focus)
{
    DialogData* d = Data(hDlg);
    UINT focusCode = DlgCode(focus);
    // The focus must be on the control itself, not on a window inside it, for the focused button
    // to take the default frame.
    bool focusIsPush
        = focus && ChildOf(hDlg, focus) == focus && (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
    HWND def = focusIsPush ? focus : (d && d->defId ? GetDlgItem(hDlg, d->defId) : nullptr);
    for (HWND h : Controls(hDlg)) {
        UINT code = DlgCode(h);
        // Only buttons whose frame is wrong get a message, so repeated calls cause no needless
        // redrawing.
        if (h == def && (code & DLGC_UNDEFPUSHBUTTON))
            SendMessage(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        else if (h != def && (code & DLGC_DEFPUSHBUTTON))
            SendMessage(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    }
}

// Gives a control the focus the way the dialog manager does: an edit's text is selected, the default
// button follows.
void DlgSetFocus(HWND hDlg, HWND ctl)
{
    if (!ctl)
        return;
    // 0 and -1 select the whole text, so typing replaces it. Controls without DLGC_HASSETSEL would
    // not understand the message.
    if (DlgCode(ctl) & DLGC_HASSETSEL)
        SendMessage(ctl, EM_SETSEL, 0, -1);
    SetFocus(ctl);
    // Looked up after SetFocus, because the focus messages run program code that may have
    // destroyed the dialog.
    if (DialogData* d = Data(hDlg))
        d->savedFocus = ctl;
    UpdateDefaultButton(hDlg, ctl);
}

// Remembers the control with the focus, which the dialog gives it back when it is activated again.
void NoteFocus(HWND hDlg)
{
    HWND f = GetFocus();
    DialogData* d = Data(hDlg);
    // A focus outside the dialog leaves the remembered control as it was.
    if (d && f && IsChild(hDlg, f))
        d->savedFocus = f;
}

// The checked radio button of ctl's group, or ctl.
HWND CheckedInGroup(HWND hDlg, HWND ctl)
{
    // Tabbing into a radio group should land on the checked button, not the first. In a group A,
    // B, C with B checked, passing A gives B; when none is checked, ctl is returned.
    if (!(DlgCode(ctl) & DLGC_RADIOBUTTON))
        return ctl;
    HWND h = ctl;
    do {
        if ((DlgCode(h) & DLGC_RADIOBUTTON) && SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED && Usable(h))
            return h;
        h = GetNextDlgGroupItem(hDlg, h, FALSE);
    } while (h && h != ctl);
    return ctl;
}

bool MnemonicMatches(HWND h, char32_t c)
{
    int len = GetWindowTextLength(h);
    if (len <= 0)
        return false;
    std::string text(static_cast<size_t>(len) + 1, '\0');
    GetWindowText(h, text.data(), len + 1);
    // Compared as whole code points, so a character outside the basic plane counts as one.
    std::u32string t = QString::fromUtf8(text.c_str()).toStdU32String();
    QString want = QString::fromStdU32String(std::u32string(1, c)).toCaseFolded();
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != U'&')
            continue;
        // A doubled ampersand is a literal one and both are skipped: in "R&&D &Save" the mnemonic
        // is S. The first single ampersand decides, and one at the end of the text has nothing to
        // mark.
        if (t[i + 1] == U'&') {
            ++i;
            continue;
        }
        return QString::fromStdU32String(std::u32string(1, t[i + 1])).toCaseFolded() == want;
    }
    return false;
}

// The control whose mnemonic is c, searching from the control after the focus and wrapping.
bool DoMnemonic(HWND hDlg, char32_t c)
{
    std::vector<HWND> all = Controls(hDlg);
    if (all.empty())
        return false;
    HWND focus = ChildOf(hDlg, GetFocus());
    size_t start = 0;
    if (auto it = std::find(all.begin(), all.end(), focus); it != all.end())
        start = static_cast<size_t>(it - all.begin()) + 1;
    // Starting after the focus puts the focused control last. When several controls share a
    // mnemonic, repeated presses that move the focus therefore go through them in turn.
    for (size_t k = 0; k < all.size(); ++k) {
        HWND h = all[(start + k) % all.size()];
        if (!Usable(h))
            continue;
        UINT code = DlgCode(h);
        bool label = (code & DLGC_STATIC) || IsGroupBox(h);
        // Other controls, such as edits, show text of their own in which an ampersand is no
        // mnemonic.
        if (!label && !(code & DLGC_BUTTON))
            continue;
        if ((code & DLGC_STATIC) && (StyleOf(h) & 0x80)) // SS_NOPREFIX: the text has no mnemonic
            continue;
        if (!MnemonicMatches(h, c))
            continue;
        if (label) {
            // A label hands the focus to the next tab stop after it.
            size_t i = static_cast<size_t>(std::find(all.begin(), all.end(), h) - all.begin());
            // Goes once round the list, past the label itself. If no usable tab stop exists, the
            // focus stays but the key still counts as handled.
            for (size_t j = 1; j < all.size(); ++j) {
                HWND next = all[(i + j) % all.size()];
                if (Usable(next) && (StyleOf(next) & WS_TABSTOP)) {
                    DlgSetFocus(hDlg, CheckedInGroup(hDlg, next));
                    break;
                }
            }
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            // A push button is clicked without taking the focus; check boxes and radio buttons
            // take it first, in the branch below.
            SendMessage(h, BM_CLICK, 0, 0);
        } else {
            DlgSetFocus(hDlg, h);
            SendMessage(h, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

void PressButton(HWND hDlg, int id)
{
    HWND button = GetDlgItem(hDlg, id);
    // A button that does not exist is not an error: the command is still sent with a null handle,
    // so Escape reaches a dialog without a Cancel button. Only a disabled button blocks it.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void Enter(HWND hDlg, HWND focus)
{
    // A focused push button wins over the dialog's default button.
    if (focus && ChildOf(hDlg, focus) == focus
        && (DlgCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        PressButton(hDlg, GetDlgCtrlID(focus));
        return;
    }
    // Asked by message and not read from DialogData, so that the dialog procedure can answer for
    // itself. Without DC_HASDEFID in the high word, IDOK is used.
    LRESULT def = SendMessage(hDlg, DM_GETDEFID, 0, 0);
    PressButton(hDlg, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

// Arrow keys: the focus moves within the group (skipping labels); an automatic radio button it
// lands on is checked.
void Arrow(HWND hDlg, HWND focus, bool previous)
{
    HWND start = ChildOf(hDlg, focus);
    if (!start)
        return;
    HWND h = start;
    for (;;) {
        h = GetNextDlgGroupItem(hDlg, h, previous);
        // GetNextDlgGroupItem wraps and gives back its own start when the group has no other
        // usable control; either way the focus stays.
        if (!h || h == start)
            return;
        if (!(DlgCode(h) & DLGC_STATIC) && !IsGroupBox(h))
            break;
    }
    DlgSetFocus(hDlg, h);
    // A click, unlike BM_SETCHECK, also clears the rest of the group and notifies the dialog. A
    // button already checked is left alone, so no second notification is sent.
    if ((DlgCode(h) & DLGC_RADIOBUTTON) && IsAutoRadio(h) && SendMessage(h, BM_GETCHECK, 0, 0) != BST_CHECKED)
        SendMessage(h, BM_CLICK, 0, 0);
}

void Dispatch(MSG* msg)
{
    TranslateMessage(msg);
    DispatchMessage(msg);
}

HFONT MakeFont(const DialogTemplate& t)
{
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (dpi <= 0)
        dpi = 96;
    LOGFONT lf {};
    // A negative height asks for the character height without internal leading: 8 points at 96 dpi
    // are 10.67 pixels, giving -11.
    lf.lfHeight = -Scale(t.pointSize, dpi, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // The structure was zeroed and the last byte is not written, so a long face name is cut and
    // still terminated.
    std::strncpy(lf.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HWND TopLevelOf(HWND h)
{
    while (h && (StyleOf(h) & WS_CHILD) && GetParent(h))
        h = GetParent(h);
    return h;
}

HWND Build(HINSTANCE inst, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param, bool modal)
{
    bool child = t.style & WS_CHILD;
    // A dialog that is not a child is owned by a top-level window, so a control passed as parent
    // is replaced by the window around it.
    if (!child && parent)
        parent = TopLevelOf(parent);
    HFONT font = nullptr;
    if (t.style & DS_SETFONT)
        font = MakeFont(t);
    int bx, by;
    BaseUnits(font, bx, by);
    // Template sizes are in quarters of the base width and eighths of the base height: with a base
    // width of 6, x 20 becomes 30 pixels.
    RECT rc { Scale(t.x, bx, 4), Scale(t.y, by, 8), 0, 0 };
    int cx = Scale(t.cx, bx, 4), cy = Scale(t.cy, by, 8);
    // Positions count from the owner's client area, unless DS_ABSALIGN declares them screen
    // coordinates.
    if (!child && parent && !(t.style & DS_ABSALIGN)) {
        POINT origin { 0, 0 };
        ClientToScreen(parent, &origin);
        rc.left += origin.x;
        rc.top += origin.y;
    }

    DWORD exStyle = t.exStyle;
    if (t.style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    HMENU menu = nullptr;
    if (!child && (t.menuId || !t.menuName.empty()))
        menu = LoadMenu(inst, t.menuId ? MAKEINTRESOURCE(t.menuId) : t.menuName.c_str());
    // CreateWindowEx sends messages before it returns, so the procedure has to be in place
    // beforehand. It is cleared right afterwards, or a later dialog window made without Build
    // would inherit it.
    pendingProc = proc;
    // WS_VISIBLE is held back so that the dialog appears once its controls exist and WM_INITDIALOG
    // has run.
    HWND hDlg = CreateWindowEx(exStyle, t.className.empty() ? WC_DIALOG : t.className.c_str(),
        t.caption.c_str(), t.style & ~WS_VISIBLE, rc.left, rc.top, cx, cy, parent, menu, inst, nullptr);
    pendingProc = nullptr;
    if (!hDlg) {
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    // Usually finds the entry made at WM_NCCREATE; a class whose window procedure did not make one
    // gets it here.
    DialogData& d = Dialogs()[hDlg];
    d.font = font;
    d.ownsFont = font != nullptr;
    d.baseX = bx;
    d.baseY = by;
    d.modal = modal;
    if (!HasDialogBytes(hDlg))
        d.proc = proc;
    else if (ProcOf(hDlg, &d) != proc)
        SetWindowLongPtr(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    // The template gives the client size.
    RECT client {}, window {};
    GetClientRect(hDlg, &client);
    GetWindowRect(hDlg, &window);
    // The frame and menu took part of the size asked for, so the window grows by what the client
    // area lacks: 300 wanted and 292 obtained adds 8.
    int dw = cx - client.right, dh = cy - client.bottom;
    if (dw || dh) {
        SetWindowPos(hDlg, nullptr, 0, 0, window.right - window.left + dw, window.bottom - window.top + dh,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (t.style & DS_CENTER) {
        RECT area {};
        if (parent && !child)
            GetWindowRect(parent, &area);
        else
            area = RECT { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
        // Measured again because the correction above may have resized the window, and centring
        // needs the final size.
        GetWindowRect(hDlg, &window);
        int w = window.right - window.left, h = window.bottom - window.top;
        SetWindowPos(hDlg, nullptr, area.left + (area.right - area.left - w) / 2,
            area.top + (area.bottom - area.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    if (font)
        SendMessage(hDlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogItem& item : t.items) {
        // Creating a control notifies the dialog, whose procedure may destroy it at any point in
        // this loop.
        if (!IsWindow(hDlg))
            return nullptr;
        std::string ordinalText;
        const char* text = item.text.c_str();
        // A numeric text goes to the control as "#123", the usual spelling of a resource number.
        if (item.hasTextOrdinal) {
            ordinalText = "#" + std::to_string(item.textOrdinal);
            text = ordinalText.c_str();
        }
        HWND ctl = CreateWindowEx(item.exStyle, item.className.c_str(), text, item.style | WS_CHILD,
            Scale(item.x, bx, 4), Scale(item.y, by, 8), Scale(item.cx, bx, 4), Scale(item.cy, by, 8), hDlg,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), inst,
            const_cast<WORD*>(item.creationData));
        if (!ctl) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            // Destroying the dialog also deletes the font, since WM_NCDESTROY finds ownsFont set.
            DestroyWindow(hDlg);
            return nullptr;
        }
        if (font)
            SendMessage(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button in template order sets the dialog's default, unless the
        // program has already chosen one.
        if (DialogData* dd = Data(hDlg); dd && dd->defId == 0 && (DlgCode(ctl) & DLGC_DEFPUSHBUTTON))
            dd->defId = item.id;
    }
    if (!IsWindow(hDlg))
        return nullptr;

    HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    LRESULT r = SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(hDlg))
        return nullptr;
    // The procedure may have changed the controls; take the first tab stop as it is now.
    first = CheckedInGroup(hDlg, GetNextDlgTabItem(hDlg, nullptr, FALSE));
    // A zero result means that the procedure has set the focus itself, and its choice is kept.
    if (r && first)
        DlgSetFocus(hDlg, first);
    NoteFocus(hDlg);
    if (modal) {
        // Set before the window is shown, because the toolkit does not apply a changed modality to
        // a visible window.
        if (Window* w = Lookup(hDlg); w && w->widget)
            w->widget->setWindowModality(Qt::ApplicationModal);
    }
    // A modal dialog is shown even without WS_VISIBLE, as its loop would otherwise wait on a
    // window the user cannot see.
    if (modal || (t.style & WS_VISIBLE)) {
        HWND focus = GetFocus();
        ShowWindow(hDlg, SW_SHOWNORMAL);
        if (!IsWindow(hDlg))
            return nullptr;
        if (!child)
            SetActiveWindow(hDlg);
        // Showing and activating may move the toolkit's focus; the dialog's choice stands.
        if (focus && IsChild(hDlg, focus) && GetFocus() != focus)
            SetFocus(focus);
        else if (r && first && !IsChild(hDlg, GetFocus()))
            DlgSetFocus(hDlg, first);
        UpdateWindow(hDlg);
    }
    return hDlg;
}

std::optional<DialogTemplate> FromResource(HINSTANCE inst, LPCSTR name)
{
    HRSRC res = FindResource(inst, name, RT_DIALOG);
    if (!res)
        return std::nullopt;
    HGLOBAL mem = LoadResource(inst, res);
    const void* p = mem ? LockResource(mem) : nullptr;
    if (!p)
        return std::nullopt;
    // The resource's size bounds the parser, so a truncated template cannot make it read past the
    // end.
    return ParseDialogTemplate(p, SizeofResource(inst, res));
}

std::optional<DialogTemplate> FromMemory(LPCDLGTEMPLATE tmpl)
{
    // The caller vouches for the template; its length is not known, so reading is bounded only by
    // the template's own terminators.
    return ParseDialogTemplate(tmpl, SIZE_MAX / 2);
}

// Runs messages until the dialog ends, then destroys it. The result is EndDialog's value, or -1
// when the window was destroyed or the program is quitting.
INT_PTR RunModal(HWND hDlg)
{
    if (DialogData* d = Data(hDlg))
        d->block = ModalBlock(hDlg);
    ScheduleModalHook(hDlg);
    INT_PTR result = -1;
    MSG msg;
    for (;;) {
        // Looked up on each pass, since any message handled may have erased the entry.
        DialogData* d = Data(hDlg);
        if (!d)
            break; // destroyed behind the loop's back
        if (d->ended) {
            result = d->result;
            break;
        }
        // Peek and wait rather than GetMessage: EndDialog may come from a pump nested in the loop
        // (a test hook, another modal loop) that took the wake-up message, and the flag is checked
        // after every toolkit event.
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage may itself have run code that ended the dialog. Waiting without this
            // second look could sleep with nothing left to wake it.
            if (DialogData* now = Data(hDlg); now && !now->ended)
                WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // Posted again so that the loop outside this one also sees the quit.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsWindow(hDlg) || !IsDialogMessage(hDlg, &msg))
            Dispatch(&msg);
    }
    if (DialogData* d = Data(hDlg)) {
        // The other windows are enabled before the dialog goes, so that its owner can take the
        // activation. The owner is read before the dialog's handle becomes invalid.
        d->block.Release();
        HWND owner2 = GetParent(hDlg);
        DestroyWindow(hDlg);
        if (owner2 && IsWindow(owner2))
            SetActiveWindow(owner2);
    }
    return result;
}

LRESULT DefaultDialogProcessing(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DialogData* d = Data(hDlg);
    switch (msg) {
    case WM_CLOSE: {
        // The close box works as the Cancel button.
        HWND cancel = GetDlgItem(hDlg, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Posted rather than sent, so WM_CLOSE has returned before the program's Cancel handler
        // runs.
        PostMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFONT:
        if (d) {
            // Build sends the template's own font through here, which must not delete it; only a
            // different font replaces the owned one and ends the ownership.
            if (d->ownsFont && d->font != reinterpret_cast<HFONT>(wParam)) {
                DeleteObject(d->font);
                d->ownsFont = false;
            }
            d->font = reinterpret_cast<HFONT>(wParam);
        }
        return 0;
    case WM_GETFONT:
        return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    case DM_GETDEFID:
        return d && d->defId ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (d) {
            d->defId = static_cast<WORD>(wParam);
            UpdateDefaultButton(hDlg, GetFocus());
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target;
        // A non-zero low word means that wParam is the control itself; otherwise wParam gives the
        // direction, non-zero for backwards.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        if (target && IsChild(hDlg, target))
            DlgSetFocus(hDlg, target);
        return 0;
    }
    case WM_ACTIVATE:
        if (!d)
            break;
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hDlg, f))
                d->savedFocus = f;
        } else if (d->savedFocus && IsWindow(d->savedFocus) && IsChild(hDlg, d->savedFocus)) {
            // Plain SetFocus, so that coming back to the dialog keeps an edit's selection instead
            // of selecting all its text.
            SetFocus(d->savedFocus);
        } else if (!IsChild(hDlg, GetFocus())) {
            DlgSetFocus(hDlg, CheckedInGroup(hDlg, GetNextDlgTabItem(hDlg, nullptr, FALSE)));
        }
        return 0;
    // The dialog window does not keep the focus: it passes it to the remembered control or else to
    // the first tab stop.
    case WM_SETFOCUS: {
        HWND target = d && d->savedFocus && IsWindow(d->savedFocus) && IsChild(hDlg, d->savedFocus)
            ? d->savedFocus
            : GetNextDlgTabItem(hDlg, nullptr, FALSE);
        if (target)
            DlgSetFocus(hDlg, target);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The dialog asks itself for its colour, as it asks for its controls' colours, so that a
        // colour the program gives its dialogs is the background of the dialog as well.
        auto hdc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        // Without a brush, the default procedure below erases with the class brush.
        if (!brush || !hdc)
            break;
        RECT box;
        GetClipBox(hdc, &box);
        FillRect(hdc, &box, brush);
        return 1;
    }
    case WM_NCDESTROY:
        if (d) {
            // Covers a dialog destroyed without EndDialog, whose modal loop would otherwise leave
            // other windows disabled.
            d->block.Release();
            if (d->ownsFont)
                DeleteObject(d->font);
            // From here Data gives null, which tells RunModal to stop; d must not be used after
            // this.
            Dialogs().erase(hDlg);
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hDlg, msg, wParam, lParam);
}

// Messages whose dialog-procedure result is the message result itself.
bool ReturnsDirectly(UINT msg)
{
    // For these the procedure's return value is the answer, such as a brush or an index, and
    // DWLP_MSGRESULT is not consulted. The colour messages form one unbroken range.
    return msg == WM_INITDIALOG || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM
        || msg == WM_QUERYDRAGICON || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

} // namespace

bool MoveFocusFromDisabledControl(HWND hwnd)
{
    // Finds the nearest ancestor that is a dialog, so a control inside a pane works too.
    HWND parent = GetParent(hwnd);
    while (parent && !Data(parent))
        parent = GetParent(parent);
    if (!parent)
        return false;
    HWND next = GetNextDlgTabItem(parent, ChildOf(parent, hwnd), FALSE);
    // GetNextDlgTabItem returns the starting control when it finds nothing better, so getting the
    // same control back means that there is nowhere to go.
    if (!next || next == ChildOf(parent, hwnd) || !Usable(next))
        return false;
    DlgSetFocus(parent, CheckedInGroup(parent, next));
    return true;
}

void RegisterDialogClass()
{
    WNDCLASS wc {};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    // A system colour is given as a brush by its index plus one, which keeps index 0 apart from no
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = WC_DIALOG;
    RegisterBuiltinClass(wc, {});
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

LRESULT DefDlgProc(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (Msg == WM_NCCREATE) {
        // The entry has to exist before the procedure sees its first message, as handlers running
        // during creation already rely on it.
        if (!Data(hDlg))
            Dialogs()[hDlg];
        if (pendingProc) {
            if (HasDialogBytes(hDlg))
                SetWindowLongPtr(hDlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pendingProc));
            else
                Dialogs()[hDlg].proc = pendingProc;
        }
    }
    DialogData* d = Data(hDlg);
    if (DLGPROC proc = ProcOf(hDlg, d)) {
        // Cleared before each call, so a procedure that handles a message without setting a result
        // returns 0 and not the value of an earlier message.
        if (HasDialogBytes(hDlg))
            SetWindowLongPtr(hDlg, DWLP_MSGRESULT, 0);
        else if (d)
            d->msgResult = 0;
        INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        // If the window is gone, its slots cannot be read and the procedure's own value has to do.
        if (!IsWindow(hDlg) || Msg == WM_INITDIALOG)
            return handled;
        if (handled) {
            if (ReturnsDirectly(Msg))
                return handled;
            if (HasDialogBytes(hDlg))
                return GetWindowLongPtr(hDlg, DWLP_MSGRESULT);
            // Looked up again because the procedure may have changed the set of dialogs.
            d = Data(hDlg);
            return d ? d->msgResult : 0;
        }
    }
    if (Msg == WM_INITDIALOG)
        return TRUE; // no procedure: the first tab stop gets the focus
    return DefaultDialogProcessing(hDlg, Msg, wParam, lParam);
}

HWND CreateDialogIndirectParam(
    HINSTANCE hInstance, LPCDLGTEMPLATE lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    auto t = FromMemory(lpTemplate);
    return t ? Build(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, false) : nullptr;
}

HWND CreateDialogParam(
    HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    auto t = FromResource(hInstance, lpTemplateName);
    return t ? Build(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, false) : nullptr;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE hInstance, LPCDLGTEMPLATE hDialogTemplate, HWND hWndParent,
    DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    auto t = FromMemory(hDialogTemplate);
    HWND hDlg = t ? Build(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, true) : nullptr;
    // Failing to read the template or build the dialog gives -1, the value RunModal also starts
    // with.
    return hDlg ? RunModal(hDlg) : -1;
}

INT_PTR DialogBoxParam(
    HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    auto t = FromResource(hInstance, lpTemplateName);
    HWND hDlg = t ? Build(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, true) : nullptr;
    return hDlg ? RunModal(hDlg) : -1;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    DialogData* d = Data(hDlg);
    if (!d)
        return FALSE;
    // Only marks the dialog as ended; RunModal destroys it later, so the procedure can go on using
    // its window and controls after this call.
    d->ended = true;
    d->result = nResult;
    // Enabled before the dialog is hidden, so that the owner is ready when the activation moves
    // on.
    d->block.Release();
    ShowWindow(hDlg, SW_HIDE);
    PostMessage(hDlg, WM_NULL, 0, 0); // wakes the modal loop
    return TRUE;
}

BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg)
{
    if (!hDlg || !lpMsg || !IsWindow(hDlg))
        return FALSE;
    // Messages for windows outside the dialog are left to the caller's loop. For the dialog's own
    // ones the result is TRUE, and the caller must not dispatch them again.
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
        return FALSE;
    UINT m = lpMsg->message;
    if (m == WM_KEYDOWN || m == WM_CHAR || m == WM_SYSCHAR) {
        HWND focus = lpMsg->hwnd;
        UINT code = DlgCode(focus, lpMsg);
        // A control that wants every key (a multi-line edit) still leaves Alt with a letter to the
        // dialog's mnemonics.
        if ((code & DLGC_WANTMESSAGE) && m != WM_SYSCHAR) {
            Dispatch(lpMsg);
            return TRUE;
        }
        if (m == WM_KEYDOWN) {
            switch (lpMsg->wParam) {
            case VK_TAB:
                // A break in these cases leaves the switch and reaches the plain Dispatch below,
                // giving the key to the control.
                if (code & DLGC_WANTTAB)
                    break;
                {
                    bool back = GetKeyState(VK_SHIFT) < 0;
                    HWND next = GetNextDlgTabItem(hDlg, ChildOf(hDlg, focus), back);
                    if (next)
                        DlgSetFocus(hDlg, CheckedInGroup(hDlg, next));
                }
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (code & DLGC_WANTARROWS)
                    break;
                Arrow(hDlg, focus, lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP);
                return TRUE;
            case VK_RETURN:
                Enter(hDlg, GetFocus());
                return TRUE;
            case VK_ESCAPE:
                PressButton(hDlg, IDCANCEL);
                return TRUE;
            default:
                break;
            }
        } else {
            char32_t c = static_cast<char32_t>(lpMsg->wParam);
            bool control = c == U'\t' || c == U'\r' || c == 0x1B;
            if (control) {
                if (c == U'\t' && (code & DLGC_WANTTAB))
                    Dispatch(lpMsg);
                return TRUE; // the key-down already acted
            }
            if (m == WM_CHAR && (code & DLGC_WANTCHARS)) {
                Dispatch(lpMsg);
                return TRUE;
            }
            // A character that matches no mnemonic goes on to the control as usual.
            if (DoMnemonic(hDlg, c))
                return TRUE;
        }
    }
    Dispatch(lpMsg);
    // A click moves the focus without DlgSetFocus, so the remembered control and the default frame
    // are brought up to date here.
    if (m == WM_LBUTTONDOWN && IsWindow(hDlg)) {
        NoteFocus(hDlg);
        UpdateDefaultButton(hDlg, GetFocus());
    }
    return TRUE;
}

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    DialogData* d = Data(hDlg);
    if (!d || !lpRect)
        return FALSE;
    // With base units 6 and 13, the rectangle 4, 8, 40, 16 becomes 6, 13, 60, 26. Edges are scaled
    // one by one, without the dialog's position.
    lpRect->left = Scale(lpRect->left, d->baseX, 4);
    lpRect->right = Scale(lpRect->right, d->baseX, 4);
    lpRect->top = Scale(lpRect->top, d->baseY, 8);
    lpRect->bottom = Scale(lpRect->bottom, d->baseY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    int cx, cy;
    BaseUnits(nullptr, cx, cy);
    return MAKELONG(cx, cy);
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all = Controls(hDlg);
    if (all.empty())
        return nullptr;
    int n = static_cast<int>(all.size());
    HWND from = ChildOf(hDlg, hCtl);
    int start;
    // A control parent pane can come back from ChildOf without being in the list; it then counts
    // as no start.
    if (auto it = std::find(all.begin(), all.end(), from); from && it != all.end())
        start = static_cast<int>(it - all.begin());
    else
        start = bPrevious ? 0 : n - 1; // so that the walk begins at the first (last) control
    // With 5 controls and no start, forwards begins at (4 + 1) % 5 = 0 and backwards at (0 - 1 +
    // 10) % 5 = 4. The last step tests the starting control itself.
    for (int k = 1; k <= n; ++k) {
        int i = bPrevious ? (start - k + n * 2) % n : (start + k) % n;
        HWND h = all[i];
        if (Usable(h) && (StyleOf(h) & WS_TABSTOP))
            return h;
    }
    return from;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    std::vector<HWND> all = Controls(hDlg);
    HWND from = ChildOf(hDlg, hCtl);
    auto it = std::find(all.begin(), all.end(), from);
    // An unknown control gives the dialog's first one, whether or not it is usable.
    if (!from || it == all.end())
        return all.empty() ? nullptr : all.front();
    int n = static_cast<int>(all.size());
    int pos = static_cast<int>(it - all.begin());
    // The group runs from a WS_GROUP control (or the first control) to before the next one.
    int first = pos;
    while (first > 0 && !(StyleOf(all[first]) & WS_GROUP))
        --first;
    int last = pos;
    while (last + 1 < n && !(StyleOf(all[last + 1]) & WS_GROUP))
        ++last;
    int size = last - first + 1;
    // Stops before coming back to pos. In a group at indices 2 to 4, next from 4 is 2 + (2 + 1) %
    // 3 = 2, and previous from 2 is 2 + (0 - 1 + 6) % 3 = 4.
    for (int k = 1; k < size; ++k) {
        int i = first + (bPrevious ? (pos - first - k + size * 2) % size : (pos - first + k) % size);
        if (Usable(all[i]))
            return all[i];
    }
    return from;
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    return h ? SendMessage(h, Msg, wParam, lParam) : 0;
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax)
{
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    if (!h) {
        // The caller gets an empty string instead of an untouched buffer when the control is
        // missing.
        if (lpString && cchMax > 0)
            lpString[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(h, lpString, cchMax));
}

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    HWND h = GetDlgItem(hDlg, nIDDlgItem);
    return h ? SetWindowText(h, lpString) : FALSE;
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    // Set first so that each early return reports failure; a returned 0 alone does not tell a
    // failure from a typed zero.
    if (lpTranslated)
        *lpTranslated = FALSE;
    char buf[64] = {};
    if (!GetDlgItem(hDlg, nIDDlgItem))
        return 0;
    GetDlgItemText(hDlg, nIDDlgItem, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // A sign is accepted only for signed reads; otherwise "-5" fails at the digit test.
    if (bSigned && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        // Tested after each digit, so v stays far below the 64-bit limit however long the number
        // is.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Anything after the number except blanks makes it invalid: "12 " is 12, but "12a" fails.
    if (*p)
        return 0;
    if (bSigned) {
        // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
        if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull)
            return 0;
        if (lpTranslated)
            *lpTranslated = TRUE;
        // A negative value travels in the unsigned result: -12 returns 0xFFFFFFF4, and the caller
        // casts it back.
        return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
    }
    if (lpTranslated)
        *lpTranslated = TRUE;
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
    std::string s = bSigned ? std::to_string(static_cast<INT>(uValue)) : std::to_string(uValue);
    return SetDlgItemText(hDlg, nIDDlgItem, s.c_str());
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND h = GetDlgItem(hDlg, nIDButton);
    if (!h)
        return FALSE;
    SendMessage(h, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND h = GetDlgItem(hDlg, nIDButton);
    // A missing button reads the same as an unchecked one.
    return h ? static_cast<UINT>(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    bool any = false;
    // Works by id and not by WS_GROUP, skipping ids without a control. A check id outside the
    // range clears all the buttons in it.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (HWND h = GetDlgItem(hDlg, id)) {
            SendMessage(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
            any = true;
        }
    }
    return any ? TRUE : FALSE;
}
