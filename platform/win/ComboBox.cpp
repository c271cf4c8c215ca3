// The "ComboBox" class over QComboBox. Only the user's choices notify (CBN_SELCHANGE from the
// widget's activation, CBN_EDITCHANGE from typing); the program's CB_SETCURSEL and CB_SELECTSTRING
// do not. The window is as tall as the closed box; the height asked for at creation is the list's.
#include "win/ComboBox.h"

#include "win/DialogCodes.h"
#include "win/MessageQueue.h"
#include "win/Styles.h"
#include "win/Window.h"
#include "win/detail/Control_p.h"
#include "win/detail/EditText_p.h"
#include "win/detail/Input_p.h"
#include "win/detail/StandardClasses_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <cstring>

namespace tlv::win::detail {
namespace {

// Caller values from CB_SETITEMDATA live under this role, apart from the item's display text.
constexpr int DataRole = Qt::UserRole + 1;

// One entry per combo window, found by its handle, because both the widget's popup overrides and
// ComboProc need it.
struct ComboState {
    HFONT font = nullptr;
    // Set by showPopup and cleared by hidePopup, so it also follows a list the user opens or
    // closes.
    bool dropped = false;
    bool created = false;
};

// Holds the address of Instance, so States() is a call that yields the shared table.
constexpr auto States = &StateTable<ComboState>::Instance;

class ComboWidget : public QComboBox {
public:
    ComboWidget(HWND hwnd, QWidget* host)
        : QComboBox(host)
        , hwnd_(hwnd)
    {
    }
    // The parent is told first, so it can still fill the list before it is laid out. During that
    // notification CB_GETDROPPEDSTATE still answers 0, as dropped is set afterwards.
    void showPopup() override
    {
        NotifyParent(hwnd_, CBN_DROPDOWN);
        if (ComboState* s = States().Find(hwnd_))
            s->dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        ComboState* s = States().Find(hwnd_);
        // Hiding can be requested with no list open, as WM_KILLFOCUS does each time; the test
        // keeps CBN_CLOSEUP from being sent then. The flag is cleared before the notification, so
        // a handler already sees the list as closed.
        if (s && s->dropped) {
            s->dropped = false;
            NotifyParent(hwnd_, CBN_CLOSEUP);
        }
    }

private:
    HWND hwnd_;
};

// Reads the caller's string as UTF-8; a null pointer counts as empty text.
QString ItemText(LPARAM lParam)
{
    return QString::fromUtf8(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
}

// The index where a sorted box puts text: after the items that compare equal or less, without case.
int SortedIndex(const QComboBox& box, const QString& text)
{
    int i = 0;
    // With apple, Beta, cherry, adding "beta" passes the first two and gives 2, so equal items
    // stay in order of arrival. The scan stops at the first greater item, so it relies on the list
    // being sorted already.
    while (i < box.count() && QString::compare(box.itemText(i), text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// Case-insensitive search from the item after start, wrapping round; prefix or whole text.
int Find(const QComboBox& box, WPARAM start, const QString& text, bool exact)
{
    const int n = box.count();
    if (n == 0)
        return CB_ERR;
    // Going through the signed LONG turns a WPARAM carrying -1 back into -1.
    const int from = static_cast<int>(static_cast<LONG>(start));
    // With 4 items and start 2 the order is 3, 0, 1, 2, so the start item itself is tried last. A
    // start of -1 or past the end begins at item 0.
    const int first = (from < 0 || from >= n) ? 0 : from + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const QString item = box.itemText(i);
        if (exact ? QString::compare(item, text, Qt::CaseInsensitive) == 0
                  : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

int Insert(QComboBox& box, int index, const QString& text)
{
    // A toolkit box selects its first item when it gets one; the classic box selects nothing.
    const int current = box.currentIndex();
    // Typed text must be saved before the insertion, since the automatic selection and its removal
    // both overwrite the edit field.
    const QString edit = box.isEditable() ? box.currentText() : QString();
    box.insertItem(index, text);
    if (current < 0) {
        box.setCurrentIndex(-1);
        if (box.isEditable())
            box.setEditText(edit);
    }
    return index;
}

// The signed test rejects -1, which callers may pass for "no item".
bool IsValid(const QComboBox& box, WPARAM index)
{
    return static_cast<LONG>(index) >= 0 && static_cast<int>(index) < box.count();
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(hwnd);
    auto* box = w ? dynamic_cast<ComboWidget*>(w->content.data()) : nullptr;
    // Without a ComboWidget as the window's content there is nothing to operate on: a known window
    // gets default handling, an unknown handle gets 0.
    if (!box)
        return w ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
    ComboState& s = States().Of(hwnd);
    switch (msg) {
    case WM_CREATE: {
        s.created = true;
        // The closed box's height; what the caller asked for is the list's.
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const int height = box->sizeHint().height() + 2 * FrameWidth(*w);
        // A requested height of 200 with a closed box of 24 and a font height of 16 gives (200 -
        // 24) / 16 = 11 rows. The inner max prevents division by zero, the outer one keeps at
        // least one row. A request no taller than the closed box leaves the toolkit's row limit.
        if (cs && cs->cy > height)
            box->setMaxVisibleItems(
                std::max(1, (cs->cy - height) / std::max(1, box->fontMetrics().height())));
        SetWindowPos(hwnd, nullptr, 0, 0, cs ? cs->cx : w->widget->width(), height,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_NCDESTROY:
        // The reference s belongs to the entry dropped here, so it must not be used after this
        // call.
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        // While the list is open the box claims all keys, so that Enter and Escape reach the list
        // and not the dialog.
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        box->setFont(ToolkitFont(s.font));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
        NotifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Closing first means the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
        box->hidePopup();
        NotifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        PassEventToWidget();
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        // The widget takes its typing from the key events passed on above, so character messages
        // are dropped here.
        return 0;
    case WM_SETTEXT:
        if (box->isEditable()) {
            box->setEditText(ItemText(lParam));
            return TRUE;
        }
        return CB_ERR;
    case WM_GETTEXT:
        return CopyText(box->currentText().toStdString(), wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        // Lengths are UTF-8 bytes, not characters: "é" counts as 2.
        return static_cast<LRESULT>(box->currentText().toStdString().size());
    case CB_ADDSTRING: {
        const QString text = ItemText(lParam);
        // CBS_SORT matters only here; CB_INSERTSTRING puts the text where the caller says.
        return Insert(*box, (w->style & CBS_SORT) ? SortedIndex(*box, text) : box->count(), text);
    }
    case CB_INSERTSTRING: {
        const int index = static_cast<int>(static_cast<LONG>(wParam));
        if (index > box->count())
            return CB_ERR;
        // A negative index appends; an index equal to the count does too.
        return Insert(*box, index < 0 ? box->count() : index, ItemText(lParam));
    }
    case CB_DELETESTRING:
        if (!IsValid(*box, wParam))
            return CB_ERR;
        box->removeItem(static_cast<int>(wParam));
        return box->count();
    case CB_RESETCONTENT:
        box->clear();
        return CB_OKAY;
    case CB_GETCOUNT:
        return box->count();
    case CB_GETCURSEL:
        return box->currentIndex() < 0 ? CB_ERR : box->currentIndex();
    case CB_SETCURSEL:
        // An invalid index, -1 included, clears the selection and still returns CB_ERR.
        if (!IsValid(*box, wParam)) {
            box->setCurrentIndex(-1);
            return CB_ERR;
        }
        // This does not emit activated, the signal behind CBN_SELCHANGE, so the parent hears
        // nothing.
        box->setCurrentIndex(static_cast<int>(wParam));
        return box->currentIndex();
    case CB_GETLBTEXT: {
        if (!IsValid(*box, wParam) || !lParam)
            return CB_ERR;
        const std::string text = box->itemText(static_cast<int>(wParam)).toStdString();
        // The message carries no buffer size: the caller must provide CB_GETLBTEXTLEN + 1 bytes.
        std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
        if (!IsValid(*box, wParam))
            return CB_ERR;
        return static_cast<LRESULT>(box->itemText(static_cast<int>(wParam)).toStdString().size());
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return Find(*box, wParam, ItemText(lParam), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const int i = Find(*box, wParam, ItemText(lParam), false);
        if (i != CB_ERR)
            box->setCurrentIndex(i);
        return i;
    }
    case CB_GETITEMDATA:
        if (!IsValid(*box, wParam))
            return CB_ERR;
        // An item that was never given data yields 0.
        return static_cast<LRESULT>(box->itemData(static_cast<int>(wParam), DataRole).toLongLong());
    case CB_SETITEMDATA:
        if (!IsValid(*box, wParam))
            return CB_ERR;
        box->setItemData(static_cast<int>(wParam), QVariant::fromValue<qlonglong>(lParam), DataRole);
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        // These are the overrides above, so the program's own request also sends the drop-down and
        // close-up notifications.
        if (wParam)
            box->showPopup();
        else
            box->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped;
    case CB_LIMITTEXT:
        // Zero asks for the largest limit, 32767, which also caps greater values. A box without an
        // edit field ignores the limit.
        if (QLineEdit* edit = box->lineEdit())
            edit->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 32767)) : 32767);
        return TRUE;
    case CB_GETEDITSEL: {
        QLineEdit* edit = box->lineEdit();
        if (!edit)
            return CB_ERR;
        const QString text = edit->text();
        // With no selection both ends are the cursor position.
        int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
        // QLineEdit counts QString units while callers see UTF-8 bytes, so positions are converted
        // in both directions.
        DWORD from = static_cast<DWORD>(ToByteOffset(text, start, EditLines::Single));
        DWORD to = static_cast<DWORD>(ToByteOffset(text, end, EditLines::Single));
        if (auto* p = reinterpret_cast<DWORD*>(wParam))
            *p = from;
        if (auto* p = reinterpret_cast<DWORD*>(lParam))
            *p = to;
        // Each half holds 16 bits; larger offsets arrive whole only through the two pointers.
        return MAKELONG(from, to);
    }
    case CB_SETEDITSEL: {
        QLineEdit* edit = box->lineEdit();
        if (!edit)
            return CB_ERR;
        const QString text = edit->text();
        // The SHORT cast makes 0xFFFF read as -1, which as a start removes the selection.
        const int start = static_cast<SHORT>(LOWORD(lParam));
        const int end = static_cast<SHORT>(HIWORD(lParam));
        if (start < 0) {
            edit->deselect();
            return TRUE;
        }
        const int a = FromByteOffset(text, start, EditLines::Single);
        const int b = FromByteOffset(text, end, EditLines::Single);
        // The toolkit takes a start and a length: 2 and 5 become start 2, length 3.
        edit->setSelection(a, b - a);
        return TRUE;
    }
    case CB_GETITEMHEIGHT:
        return box->fontMetrics().height();
    default:
        return DefWidgetProc(hwnd, msg, wParam, lParam);
    }
}

QWidget* MakeComboWidget(HWND hwnd, QWidget* host)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    // WS_VSCROLL and WS_HSCROLL ask for scroll bars in the drop-down list, which the toolkit's
    // list has of its own when it needs them; the combo box itself never shows window scroll bars.
    w->style &= ~(WS_VSCROLL | WS_HSCROLL);
    auto* box = new ComboWidget(hwnd, host);
    // The low two bits hold the box type; CBS_DROPDOWNLIST skips the block below and stays without
    // an edit field.
    const DWORD type = w->style & 0x3;
    // CBS_SIMPLE has no toolkit form; it is a drop-down with an edit field here.
    if (type == CBS_DROPDOWN || type == CBS_SIMPLE) {
        box->setEditable(true);
        // Pressing Enter must not add the typed text to the list, and without a completer the
        // toolkit does not alter what is typed.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
        QLineEdit* edit = box->lineEdit();
        if (auto* ww = dynamic_cast<WindowWidget*>(host))
            ww->WatchChild(edit);
        // textEdited fires for the user's edits but not for setEditText, so WM_SETTEXT does not
        // notify.
        QObject::connect(edit, &QLineEdit::textEdited, box, [hwnd] {
            NotifyParent(hwnd, CBN_EDITUPDATE);
            NotifyParent(hwnd, CBN_EDITCHANGE);
        });
    }
    // CBN_SELENDOK goes out only if the list still counts as dropped when the choice arrives;
    // CBN_SELCHANGE follows either way, for example after an arrow key on the closed box.
    QObject::connect(box, &QComboBox::activated, box, [hwnd](int) {
        ComboState* s = States().Find(hwnd);
        if (s && s->dropped)
            NotifyParent(hwnd, CBN_SELENDOK);
        NotifyParent(hwnd, CBN_SELCHANGE);
    });
    box->setCurrentIndex(-1);
    return box;
}

} // namespace

void RegisterComboBoxClass()
{
    RegisterBuiltinClass(WC_COMBOBOX, CS_DBLCLKS | CS_PARENTDC, ComboProc, MakeComboWidget);
}

} // namespace tlv::win::detail
