// The "ListBox" control: the layer's own self-drawn list with its item model (text, item data,
// selection, caret, anchor, top index, fixed item height), its keyboard and mouse handling, its window
// scroll bar, and owner drawing through WM_MEASUREITEM, WM_DRAWITEM, WM_DELETEITEM and WM_COMPAREITEM.
#include "win/ListBox.h"

#include "win/Brush.h"
#include "win/Clip.h"
#include "win/Coordinates.h"
#include "win/DcAttributes.h"
#include "win/DeviceContext.h"
#include "win/DialogCodes.h"
#include "win/Fill.h"
#include "win/GdiObjects.h"
#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Paint.h"
#include "win/ScrollBar.h"
#include "win/Shapes.h"
#include "win/Styles.h"
#include "win/SysColor.h"
#include "win/Text.h"
#include "win/Time.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/WindowClass.h"
#include "win/WindowTree.h"
#include "win/detail/FindOwned_p.h"
#include "win/detail/StandardClasses_p.h"
#include "win/detail/Window_p.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace tlv::win::detail {
namespace {

// Runs a list box window on a state object kept per HWND. The object is made at WM_NCCREATE,
// measured at WM_CREATE and erased at WM_NCDESTROY; messages in between look it up and hand it to
// the helpers. Keyboard and mouse input mostly ends in NavigateTo, which moves caret, anchor and
// selection and reports whether the selection changed, so that its caller can send LBN_SELCHANGE.
// The LB_ messages change the same state without that notification. Adding or removing items
// refreshes the scroll bars and the whole box, while selection and caret changes redraw just the
// items concerned.
struct Item {
    std::string text;
    // Filled on insertion only if the box keeps no strings; otherwise it stays 0 until
    // LB_SETITEMDATA.
    LPARAM data = 0;
    bool selected = false;
};

// Decides what a plain move does to the selection: Single carries it along, Multiple leaves it
// alone, and Extended replaces it unless Ctrl is held.
enum class SelMode { Single, Multiple, Extended };

// State of one control, owned by the map in Boxes. The caret and anchor are -1 when unset, and
// Insert and Delete shift them so that they go on naming the same items.
struct ListBox {
    HWND hwnd = nullptr;
    // A copy of GWL_STYLE, taken at WM_NCCREATE and renewed on WM_STYLECHANGED.
    DWORD style = 0;
    std::vector<Item> items;
    int caret = -1; // the focus item; in single-selection mode also the selected item
    int anchor = -1; // where an extended range starts
    // Index of the item in the first row. The vertical scroll position is this same number, in
    // items and not in pixels.
    int top = 0;
    // One height in pixels for all rows; Create replaces the initial value with the font's or the
    // parent's.
    int itemHeight = 16;
    HFONT font = nullptr;
    // While false, bar updates, invalidation and single-item redraws are skipped, though the state
    // still changes. WM_SETREDRAW with a nonzero wParam catches up with a full refresh.
    bool redraw = true;
    bool focused = false;
    bool tracking = false; // the left button went down in the box and it has the capture
    // Width in pixels as set by LB_SETHORIZONTALEXTENT; it isn't measured from the items' text.
    int horizontalExtent = 0;
    int xOffset = 0;
    std::u32string typed; // type-to-select prefix
    // GetTickCount value of the last typed character, used to tell whether the next one continues
    // the prefix.
    DWORD typedAt = 0;
    bool adjusting = false; // integral-height resize in progress
};

// Built on first use. Neither the map's nodes nor the objects they own move, so a ListBox
// reference outlives the coming and going of other boxes and ends when its own entry is erased.
std::map<HWND, std::unique_ptr<ListBox>>& Boxes()
{
    static std::map<HWND, std::unique_ptr<ListBox>> boxes;
    return boxes;
}

ListBox* Get(HWND hwnd)
{
    return FindOwned(Boxes(), hwnd);
}

SelMode ModeOf(const ListBox& lb)
{
    // Tested first, so a box with both style bits counts as Extended.
    if (lb.style & LBS_EXTENDEDSEL)
        return SelMode::Extended;
    if (lb.style & LBS_MULTIPLESEL)
        return SelMode::Multiple;
    return SelMode::Single;
}

bool OwnerDrawn(const ListBox& lb)
{
    return lb.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

// Without LBS_HASSTRINGS an owner-drawn box keeps only item data: the "string" is the data.
bool HasStrings(const ListBox& lb)
{
    return !OwnerDrawn(lb) || (lb.style & LBS_HASSTRINGS);
}

int Count(const ListBox& lb)
{
    return static_cast<int>(lb.items.size());
}

bool Valid(const ListBox& lb, int i)
{
    return i >= 0 && i < Count(lb);
}

UINT CtlId(const ListBox& lb)
{
    return static_cast<UINT>(GetDlgCtrlID(lb.hwnd));
}

// SendMessage runs the parent's handler before it returns, and that handler may send messages back
// to the box. Finish the state change before calling this.
void Notify(const ListBox& lb, int code)
{
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
    if (!always && !(lb.style & LBS_NOTIFY))
        return;
    if (HWND parent = GetParent(lb.hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(CtlId(lb), code), reinterpret_cast<LPARAM>(lb.hwnd));
}

RECT Client(const ListBox& lb)
{
    RECT rc {};
    GetClientRect(lb.hwnd, &rc);
    return rc;
}

// Items that fit whole in the client area (at least one).
int PageSize(const ListBox& lb)
{
    RECT rc = Client(lb);
    // A client area 100 pixels high with 16-pixel items gives 6. The inner max avoids a division
    // by zero, and the outer one gives a very low box a page of 1.
    return std::max(1, (rc.bottom - rc.top) / std::max(1, lb.itemHeight));
}

int MaxTop(const ListBox& lb)
{
    // With 20 items and a page of 6 the result is 14, which puts the last item in the last whole
    // row. A list that fits gives 0.
    return std::max(0, Count(lb) - PageSize(lb));
}

RECT ItemRect(const ListBox& lb, int i)
{
    RECT rc = Client(lb);
    // Rows scrolled off the top get a negative y: with top 5 and a height of 16, item 3 starts at
    // -32.
    int y = (i - lb.top) * lb.itemHeight;
    return RECT { 0, y, rc.right, y + lb.itemHeight };
}

std::string Lower(const std::string& s)
{
    // Unicode case folding, so letters outside ASCII match regardless of case as well. The text is
    // taken as UTF-8.
    return QString::fromUtf8(s.c_str()).toCaseFolded().toStdString();
}

int CompareText(const std::string& a, const std::string& b)
{
    // Orders by character values with case ignored, not by the rules of a locale.
    int c = QString::fromUtf8(a.c_str()).compare(QString::fromUtf8(b.c_str()), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void UpdateVerticalBar(const ListBox& lb)
{
    int maxTop = MaxTop(lb);
    if (maxTop > 0) {
        ShowScrollBar(lb.hwnd, SB_VERT, TRUE);
        // Brings back a bar that the LBS_DISABLENOSCROLL branch disabled while the list was still
        // short.
        EnableScrollBar(lb.hwnd, SB_VERT, ESB_ENABLE_BOTH);
        // The range counts items, so a thumb position can be used directly as a top index.
        SetScrollRange(lb.hwnd, SB_VERT, 0, maxTop, FALSE);
        SetScrollPos(lb.hwnd, SB_VERT, lb.top, TRUE);
    } else if (lb.style & LBS_DISABLENOSCROLL) {
        ShowScrollBar(lb.hwnd, SB_VERT, TRUE);
        EnableScrollBar(lb.hwnd, SB_VERT, ESB_DISABLE_BOTH);
    } else {
        ShowScrollBar(lb.hwnd, SB_VERT, FALSE);
    }
}

void UpdateHorizontalBar(ListBox& lb)
{
    RECT rc = Client(lb);
    // An extent of 300 in a client area 200 wide leaves 100 pixels to scroll.
    int maxX = std::max(0, lb.horizontalExtent - rc.right);
    if (maxX > 0) {
        ShowScrollBar(lb.hwnd, SB_HORZ, TRUE);
        SetScrollRange(lb.hwnd, SB_HORZ, 0, maxX, FALSE);
        SetScrollPos(lb.hwnd, SB_HORZ, lb.xOffset, TRUE);
    } else {
        // With nothing to scroll, an old offset would leave the text shifted with no bar to bring
        // it back.
        lb.xOffset = 0;
        ShowScrollBar(lb.hwnd, SB_HORZ, (lb.style & LBS_DISABLENOSCROLL) ? TRUE : FALSE);
    }
}

void UpdateScrollBar(ListBox& lb)
{
    // Safe to skip as long as turning redraw on again calls this, which WM_SETREDRAW does.
    if (!lb.redraw)
        return;
    if (lb.style & WS_VSCROLL)
        UpdateVerticalBar(lb);
    if (lb.style & WS_HSCROLL)
        UpdateHorizontalBar(lb);
}

void InvalidateAll(ListBox& lb)
{
    if (lb.redraw)
        InvalidateRect(lb.hwnd, nullptr, TRUE);
}

void SetTop(ListBox& lb, int top)
{
    // Callers rely on this clamp and pass raw values such as top - 1 or a wheel step without
    // checking them.
    top = std::clamp(top, 0, MaxTop(lb));
    if (top == lb.top)
        return;
    lb.top = top;
    if (lb.redraw && (lb.style & WS_VSCROLL))
        SetScrollPos(lb.hwnd, SB_VERT, lb.top, TRUE);
    InvalidateAll(lb);
}

// Scrolls no further than needed: an item above the view becomes the first row, one below it the
// last whole row. With a page of 6, item 10 coming from below sets top to 5, so rows 5 to 10 show.
void EnsureVisible(ListBox& lb, int i)
{
    if (!Valid(lb, i))
        return;
    if (i < lb.top)
        SetTop(lb, i);
    else if (i >= lb.top + PageSize(lb))
        SetTop(lb, i - PageSize(lb) + 1);
}

UINT StateOf(const ListBox& lb, int i)
{
    UINT state = 0;
    if (Valid(lb, i) && lb.items[i].selected)
        state |= ODS_SELECTED;
    // An index of -1 equals a caret of -1, so a focused, empty owner-drawn box also gets
    // ODS_FOCUS.
    if (lb.focused && i == lb.caret)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(lb.hwnd))
        state |= ODS_DISABLED;
    return state;
}

// The focus of a box that draws its own items: a solid frame in the selection colour (in the
// selection's text colour on a selected item), plainly visible where the classic dotted frame
// is faint on the desktop's light colours.
void DrawFocusFrame(HDC dc, const RECT& rc, bool selected)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_HIGHLIGHT));
    FrameRect(dc, &rc, brush);
    DeleteObject(brush);
}

// Draws one item (or, for an owner-drawn box, has the parent draw it) into dc with the action given.
void DrawItem(ListBox& lb, HDC dc, int i, UINT action)
{
    RECT rc = ItemRect(lb, i);
    UINT state = StateOf(lb, i);
    if (OwnerDrawn(lb)) {
        HWND parent = GetParent(lb.hwnd);
        if (!parent)
            return;
        // The parent may select its own font, colours or clip into dc. Saving and restoring keeps
        // them from the next item, and the clip holds its drawing inside this row.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
        if (lb.font)
            SelectObject(dc, lb.font);
        // For index -1 the item ID turns into the largest UINT and the data is 0, since there is
        // no item to read from.
        DRAWITEMSTRUCT dis { ODT_LISTBOX, CtlId(lb), static_cast<UINT>(i), action, state, lb.hwnd, dc, rc,
            Valid(lb, i) ? static_cast<ULONG_PTR>(lb.items[i].data) : 0 };
        SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        RestoreDC(dc, saved);
        return;
    }
    if (!Valid(lb, i))
        return;
    // A selection change repaints the whole row, as both its text and background colours differ.
    if (action & (ODA_DRAWENTIRE | ODA_SELECT)) {
        bool sel = state & ODS_SELECTED;
        COLORREF text = GetSysColor((state & ODS_DISABLED) ? COLOR_GRAYTEXT
                : sel                                      ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_WINDOWTEXT);
        SetTextColor(dc, text);
        SetBkColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        HGDIOBJ old = SelectObject(dc, lb.font ? lb.font : GetStockObject(SYSTEM_FONT));
        const std::string& s = lb.items[i].text;
        // ETO_OPAQUE fills the row's full width with the background colour, including the part
        // without text. The offset shifts the text only; the row's rectangle stays in place.
        ExtTextOut(dc, rc.left + 2 - lb.xOffset, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc, s.c_str(),
            static_cast<UINT>(s.size()), nullptr);
        SelectObject(dc, old);
        if (state & ODS_FOCUS)
            DrawFocusFrame(dc, rc, sel);
    } else if (action & ODA_FOCUS) {
        DrawFocusFrame(dc, rc, state & ODS_SELECTED);
    }
}

// Redraws items at once after a change of their selection or focus, as the classic control does.
void RedrawItem(ListBox& lb, int i, UINT action)
{
    if (!lb.redraw || !IsWindowVisible(lb.hwnd))
        return;
    // The extra row beyond the page is the one that can show cut off at the bottom edge.
    if (i != -1 && (i < lb.top || i >= lb.top + PageSize(lb) + 1))
        return;
    // Index -1 gets through in one case only: the focus of an empty owner-drawn box.
    if (!Valid(lb, i) && !(OwnerDrawn(lb) && i == -1 && action == ODA_FOCUS && lb.items.empty()))
        return;
    if (!OwnerDrawn(lb) && action == ODA_FOCUS) {
        // The text is redrawn whole so that the dotted rectangle comes and goes cleanly.
        action = ODA_DRAWENTIRE;
    }
    // Draws straight into a window DC, so the change shows without waiting for WM_PAINT.
    HDC dc = GetDC(lb.hwnd);
    DrawItem(lb, dc, i, action);
    ReleaseDC(lb.hwnd, dc);
}

// Shows the focus coming or going: on the caret item, or on the empty box.
void RedrawFocus(ListBox& lb)
{
    // An empty box that draws itself has no item to redraw. Its frame comes from Paint, so a full
    // repaint is what shows or removes it.
    if (lb.items.empty() && !OwnerDrawn(lb))
        InvalidateAll(lb);
    else if (lb.items.empty())
        RedrawItem(lb, -1, ODA_FOCUS);
    else
        RedrawItem(lb, lb.caret, ODA_FOCUS);
}

void Paint(ListBox& lb)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(lb.hwnd, &ps);
    if (!dc)
        return;
    RECT rc = Client(lb);
    // One past the last item to draw, counting the row that may be cut off at the bottom.
    int last = std::min(Count(lb), lb.top + PageSize(lb) + 1);
    if (!OwnerDrawn(lb) || ps.fErase) {
        // The area below the last item (and, for a box drawing its own items, behind them).
        RECT below = rc;
        // With 3 owner-drawn items of 16 pixels in view the fill starts at y 48, and with no items
        // it covers the whole client area.
        below.top = OwnerDrawn(lb) ? (last - lb.top) * lb.itemHeight : 0;
        if (below.top < below.bottom)
            FillRect(dc, &below, GetSysColorBrush(COLOR_WINDOW));
    }
    for (int i = lb.top; i < last; ++i)
        DrawItem(lb, dc, i, ODA_DRAWENTIRE);
    if (lb.items.empty() && lb.focused && OwnerDrawn(lb))
        DrawItem(lb, dc, -1, ODA_FOCUS);
    else if (lb.items.empty() && lb.focused)
        DrawFocusFrame(dc, RECT { 0, 0, rc.right, lb.itemHeight }, false); // where the first item goes
    EndPaint(lb.hwnd, &ps);
}

// Changes the caret, redrawing the old and new focus items.
void SetCaret(ListBox& lb, int i)
{
    if (i == lb.caret)
        return;
    int old = lb.caret;
    // Has to come before the redraws: StateOf compares with lb.caret, so the old item is drawn
    // without the focus only once the caret has moved on.
    lb.caret = i;
    if (lb.focused) {
        RedrawItem(lb, old, ODA_FOCUS);
        RedrawItem(lb, i, ODA_FOCUS);
    }
}

// Leaves the caret, the anchor and the other items alone and sends no notification; all that is up
// to the caller. Setting the state an item already has costs no redraw.
void SetSelected(ListBox& lb, int i, bool on)
{
    if (!Valid(lb, i) || lb.items[i].selected == on)
        return;
    lb.items[i].selected = on;
    RedrawItem(lb, i, ODA_SELECT);
}

// Single selection: item i (or none) becomes the selection and the caret. Returns whether it changed.
bool SelectSingle(ListBox& lb, int i)
{
    int current = -1;
    // The items' own flags say what is selected, so the answer doesn't depend on where the caret
    // is.
    for (int k = 0; k < Count(lb); ++k) {
        if (lb.items[k].selected)
            current = k;
    }
    bool changed = current != i;
    if (current != -1 && current != i)
        SetSelected(lb, current, false);
    // An i of -1 clears the caret together with the selection.
    SetCaret(lb, i);
    if (Valid(lb, i))
        SetSelected(lb, i, true);
    return changed;
}

// Selects exactly the items from a to b (either order) and deselects the rest.
bool SelectOnlyRange(ListBox& lb, int a, int b)
{
    if (a > b)
        std::swap(a, b);
    bool changed = false;
    for (int k = 0; k < Count(lb); ++k) {
        bool on = k >= a && k <= b;
        // Touching only the items that differ avoids flicker and gives the return value: growing a
        // range from 2..4 to 2..5 redraws item 5 alone.
        if (lb.items[k].selected != on) {
            SetSelected(lb, k, on);
            changed = true;
        }
    }
    return changed;
}

// Moves to item i as a user navigation does; shift and ctrl as held. Returns whether the selection
// changed.
bool NavigateTo(ListBox& lb, int i, bool shift, bool ctrl)
{
    if (lb.items.empty())
        return false;
    // A target past either end becomes the nearest item, so an index supplied by the parent needs
    // no check of its own.
    i = std::clamp(i, 0, Count(lb) - 1);
    bool changed = false;
    switch (ModeOf(lb)) {
    case SelMode::Single:
        changed = SelectSingle(lb, i);
        break;
    case SelMode::Multiple:
        // Moves the caret without selecting, and so reports no change. In this mode a click or
        // Space toggles an item.
        SetCaret(lb, i);
        break;
    case SelMode::Extended:
        if (shift) {
            // Must run before SetCaret, because the range starts where the caret was. Later Shift
            // moves keep that anchor: from anchor 3, going to 6 and then back to 4 leaves 3 to 4
            // selected.
            if (lb.anchor < 0)
                lb.anchor = lb.caret >= 0 ? lb.caret : i;
            SetCaret(lb, i);
            if (ctrl) {
                // Ctrl with Shift adds the range to what is already selected, where Shift alone
                // deselects everything outside it.
                for (int k = std::min(lb.anchor, i); k <= std::max(lb.anchor, i); ++k) {
                    // Reads the flag before SetSelected sets it; the other way round no change
                    // would be seen.
                    changed |= !lb.items[k].selected;
                    SetSelected(lb, k, true);
                }
            } else {
                changed = SelectOnlyRange(lb, lb.anchor, i);
            }
        } else if (ctrl) {
            // Ctrl alone moves just the caret, so that Ctrl+Space can then toggle an item away
            // from the present selection.
            SetCaret(lb, i);
        } else {
            // A plain move starts over: the item becomes the anchor for the next Shift move and
            // the only one selected.
            lb.anchor = i;
            SetCaret(lb, i);
            changed = SelectOnlyRange(lb, i, i);
        }
        break;
    }
    EnsureVisible(lb, i);
    return changed;
}

// The index of the first item after start (wrapping, start itself last) whose text matches; -1
// searches from the first item.
int Find(const ListBox& lb, int start, const char* text, bool exact)
{
    int n = Count(lb);
    if (n == 0)
        return LB_ERR;
    // A start outside the list is treated as -1, which makes the loop begin at item 0. With 4
    // items and a start of 2, the order is 3, 0, 1, 2.
    if (start < -1 || start >= n)
        start = -1;
    if (!HasStrings(lb)) {
        // In a box without strings the argument is the data value itself and isn't read as a
        // pointer; exact makes no difference here.
        auto data = reinterpret_cast<LPARAM>(text);
        for (int k = 1; k <= n; ++k) {
            int i = (start + k) % n;
            if (lb.items[i].data == data)
                return i;
        }
        return LB_ERR;
    }
    std::string want = Lower(text ? text : "");
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        std::string have = Lower(lb.items[i].text);
        // The prefix test takes at most want.size() bytes of the item, so an item shorter than the
        // prefix can't match.
        if (exact ? have == want : have.compare(0, want.size(), want) == 0)
            return i;
    }
    return LB_ERR;
}

// Finds the first item that sorts after the new one, so equal items stay in the order they were
// added: a second "b" added to a, b, c goes to index 2.
int SortedPosition(const ListBox& lb, const Item& item)
{
    HWND parent = GetParent(lb.hwnd);
    for (int i = 0; i < Count(lb); ++i) {
        int c;
        if (HasStrings(lb)) {
            c = CompareText(item.text, lb.items[i].text);
        } else {
            // The new item isn't in the list yet, so its index is given as -1 and the parent has
            // to compare by the data values.
            COMPAREITEMSTRUCT cis { ODT_LISTBOX, CtlId(lb), lb.hwnd, static_cast<UINT>(-1),
                static_cast<ULONG_PTR>(item.data), static_cast<UINT>(i),
                static_cast<ULONG_PTR>(lb.items[i].data), 0 };
            // Without a parent to ask, 1 means "sorts later", so the item ends up last.
            c = parent ? static_cast<int>(
                    SendMessage(parent, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)))
                       : 1;
        }
        if (c < 0)
            return i;
    }
    return Count(lb);
}

LRESULT Insert(ListBox& lb, int index, LPARAM lParam, bool sorted)
{
    Item item;
    // In a string box the text is copied, so the caller's buffer isn't needed afterwards.
    // Otherwise lParam is stored as it is.
    if (HasStrings(lb))
        item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    else
        item.data = lParam;
    // Sorting overrides the index passed in; without it, -1 means append.
    if (sorted)
        index = SortedPosition(lb, item);
    else if (index == -1)
        index = Count(lb);
    // An index equal to the count is valid and also appends.
    if (index < 0 || index > Count(lb))
        return LB_ERR;
    try {
        lb.items.insert(lb.items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        Notify(lb, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    // Keeps the caret on its item: with caret 2, an insertion at index 2 moves it to 3. An unset
    // caret of -1 stays, since index is at least 0 here. The anchor follows the same rule.
    if (lb.caret >= index)
        ++lb.caret;
    if (lb.anchor >= index)
        ++lb.anchor;
    UpdateScrollBar(lb);
    InvalidateAll(lb);
    // The caller learns where the item landed, which in a sorted box it can't know beforehand.
    return index;
}

// Lets the parent of an owner-drawn box release whatever the item data stands for. It reads
// lb.items[i], so it has to run before the item is removed.
void SendDeleteItem(const ListBox& lb, int i)
{
    if (!OwnerDrawn(lb))
        return;
    HWND parent = GetParent(lb.hwnd);
    if (!parent)
        return;
    DELETEITEMSTRUCT dis { ODT_LISTBOX, CtlId(lb), static_cast<UINT>(i), lb.hwnd,
        static_cast<ULONG_PTR>(lb.items[i].data) };
    SendMessage(parent, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

LRESULT Delete(ListBox& lb, int i)
{
    if (!Valid(lb, i))
        return LB_ERR;
    SendDeleteItem(lb, i);
    lb.items.erase(lb.items.begin() + i);
    // In single selection the caret goes away with its item. In the other modes it passes to the
    // item that moves up, or to the new last one; emptying the list gives min(0, -1) = -1.
    if (lb.caret == i)
        lb.caret = ModeOf(lb) == SelMode::Single ? -1 : std::min(i, Count(lb) - 1);
    else if (lb.caret > i)
        --lb.caret;
    if (lb.anchor == i)
        lb.anchor = -1;
    else if (lb.anchor > i)
        --lb.anchor;
    // Fewer items can lower MaxTop below the present top: with a page of 6, going from 20 items to
    // 19 lowers it from 14 to 13.
    lb.top = std::clamp(lb.top, 0, MaxTop(lb));
    UpdateScrollBar(lb);
    InvalidateAll(lb);
    return Count(lb);
}

void Reset(ListBox& lb)
{
    // The parent hears about the items while they are all still in the list; clearing comes
    // afterwards.
    for (int i = 0; i < Count(lb); ++i)
        SendDeleteItem(lb, i);
    lb.items.clear();
    lb.caret = lb.anchor = -1;
    lb.top = 0;
    lb.xOffset = 0;
    UpdateScrollBar(lb);
    InvalidateAll(lb);
}

int FontHeight(const ListBox& lb)
{
    HDC dc = GetDC(lb.hwnd);
    HGDIOBJ old = SelectObject(dc, lb.font ? lb.font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm {};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(lb.hwnd, dc);
    // A height of at least 1 keeps the rows from collapsing onto one another.
    return std::max<int>(1, tm.tmHeight);
}

// Without LBS_NOINTEGRALHEIGHT the box shrinks so that no item shows only partly.
void FitIntegralHeight(ListBox& lb)
{
    // SetWindowPos below can send WM_SIZE, whose handler calls this function again; the adjusting
    // flag stops that inner call.
    if ((lb.style & LBS_NOINTEGRALHEIGHT) || lb.adjusting)
        return;
    RECT rc = Client(lb);
    // A client area of 100 pixels with 16-pixel items has 4 left over, so the window loses 4 and
    // the client area becomes 96.
    int extra = (rc.bottom - rc.top) % std::max(1, lb.itemHeight);
    // A box no taller than one item is left as it is, since shrinking it could leave nothing
    // visible.
    if (extra == 0 || rc.bottom - rc.top <= lb.itemHeight)
        return;
    RECT wr {};
    GetWindowRect(lb.hwnd, &wr);
    lb.adjusting = true;
    // The difference is taken from the window's height, because borders and bars don't change with
    // it.
    SetWindowPos(lb.hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    lb.adjusting = false;
}

void Create(ListBox& lb)
{
    // Comes first because it is also the height offered to the parent below; a parent that leaves
    // the structure alone gets the font's height.
    lb.itemHeight = FontHeight(lb);
    if (OwnerDrawn(lb)) {
        if (HWND parent = GetParent(lb.hwnd)) {
            RECT rc = Client(lb);
            MEASUREITEMSTRUCT mis { ODT_LISTBOX, CtlId(lb), 0, static_cast<UINT>(rc.right),
                static_cast<UINT>(lb.itemHeight), 0 };
            // Asked once, for item 0, and the answer holds for all rows, with
            // LBS_OWNERDRAWVARIABLE too.
            SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            if (mis.itemHeight > 0)
                lb.itemHeight = static_cast<int>(mis.itemHeight);
        }
    }
    // Needs the final item height, and the scroll range in turn depends on the fitted size.
    FitIntegralHeight(lb);
    UpdateScrollBar(lb);
}

bool Typed(ListBox& lb, char32_t c)
{
    // Control characters such as Backspace, Tab and Enter don't start a search.
    if (c < 0x20 || !HasStrings(lb) || lb.items.empty())
        return false;
    DWORD now = GetTickCount();
    // Less than a second between characters extends the prefix. The unsigned subtraction stays
    // right when the tick count wraps to 0.
    bool continuing = !lb.typed.empty() && now - lb.typedAt < 1000;
    lb.typedAt = now;
    lb.typed = continuing ? lb.typed + c : std::u32string(1, c);
    std::string prefix = QString::fromStdU32String(lb.typed).toStdString();
    // A new search starts after the caret; a longer prefix may still match the caret item.
    int start = continuing ? lb.caret - 1 : lb.caret;
    // With the caret on item 0 the start is -1, so item 0 is tried first; without a caret it would
    // be -2 and is raised to -1.
    if (start < -1)
        start = -1;
    int i = Find(lb, start, prefix.c_str(), false);
    // If the longer prefix matches nothing, the last character begins a new search: typing "b"
    // then "c" with no "bc" item goes to the next item starting with "c".
    if (i == LB_ERR && continuing) {
        lb.typed = std::u32string(1, c);
        prefix = QString::fromStdU32String(lb.typed).toStdString();
        i = Find(lb, lb.caret, prefix.c_str(), false);
    }
    if (i == LB_ERR)
        return true;
    // Outside single selection the parent is told even if only the caret moved.
    if (NavigateTo(lb, i, false, false) || ModeOf(lb) != SelMode::Single)
        Notify(lb, LBN_SELCHANGE);
    return true;
}

void KeyDown(ListBox& lb, UINT vk)
{
    if (lb.style & LBS_WANTKEYBOARDINPUT) {
        if (HWND parent = GetParent(lb.hwnd)) {
            LRESULT r = SendMessage(parent, WM_VKEYTOITEM, MAKEWPARAM(vk, static_cast<WORD>(lb.caret)),
                reinterpret_cast<LPARAM>(lb.hwnd));
            // A reply of -2 means the parent dealt with the key, an index of 0 or more names the
            // item to go to, and other negative values fall through to the handling below.
            if (r == -2)
                return;
            if (r >= 0) {
                if (NavigateTo(lb, static_cast<int>(r), false, false))
                    Notify(lb, LBN_SELCHANGE);
                return;
            }
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // One row less than the page, so that an item from the old view remains in the new one: a page
    // of 6 moves by 5.
    int page = std::max(1, PageSize(lb) - 1);
    // Without a caret, Down and Page Down count from -1, so the first Down lands on item 0 and not
    // on item 1.
    int from = lb.caret < 0 ? (vk == VK_DOWN || vk == VK_NEXT ? -1 : 0) : lb.caret;
    int to;
    switch (vk) {
    case VK_UP:
        to = from - 1;
        break;
    case VK_DOWN:
        to = from + 1;
        break;
    case VK_PRIOR:
        to = from - page;
        break;
    case VK_NEXT:
        to = from + page;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = Count(lb) - 1;
        break;
    case VK_SPACE:
        // In single selection Space is left to WM_CHAR, where it counts as a typed search
        // character.
        if (ModeOf(lb) == SelMode::Single || !Valid(lb, lb.caret))
            return;
        if (ModeOf(lb) == SelMode::Multiple || ctrl) {
            SetSelected(lb, lb.caret, !lb.items[lb.caret].selected);
            lb.anchor = lb.caret;
        } else if (shift) {
            // Moving to the caret item itself with Shift selects the stretch from the anchor to
            // the caret.
            NavigateTo(lb, lb.caret, true, false);
        } else {
            lb.anchor = lb.caret;
            SelectOnlyRange(lb, lb.caret, lb.caret);
        }
        Notify(lb, LBN_SELCHANGE);
        return;
    default:
        return;
    }
    if (lb.items.empty())
        return;
    // Up from the first item or Page Down near the end stops at the edge and doesn't wrap.
    to = std::clamp(to, 0, Count(lb) - 1);
    bool changed = NavigateTo(lb, to, shift, ctrl);
    if (changed)
        Notify(lb, LBN_SELCHANGE);
}

int ItemAt(const ListBox& lb, int y)
{
    if (lb.items.empty())
        return -1;
    // The negative case is separate because integer division rounds toward zero: -5 / 16 is 0 and
    // would name the top row. The clamp then maps points beyond the items to the nearest one, so
    // -1 comes back only for an empty list.
    int i = lb.top + (y < 0 ? -1 : y / std::max(1, lb.itemHeight));
    return std::clamp(i, 0, Count(lb) - 1);
}

void MouseDown(ListBox& lb, WPARAM keys, int y, bool dbl)
{
    if (GetFocus() != lb.hwnd)
        SetFocus(lb.hwnd);
    if (!IsWindow(lb.hwnd))
        return;
    int i = ItemAt(lb, y);
    if (i < 0)
        return;
    bool shift = keys & MK_SHIFT;
    bool ctrl = keys & MK_CONTROL;
    bool changed;
    // Here a click toggles its item whether or not Shift or Ctrl is held.
    if (ModeOf(lb) == SelMode::Multiple) {
        SetCaret(lb, i);
        SetSelected(lb, i, !lb.items[i].selected);
        lb.anchor = i;
        // Ctrl+click toggles one item and keeps the rest, and it becomes the anchor for a later
        // Shift+click.
        changed = true;
    } else if (ModeOf(lb) == SelMode::Extended && ctrl && !shift) {
        SetCaret(lb, i);
        SetSelected(lb, i, !lb.items[i].selected);
        lb.anchor = i;
        changed = true;
    } else {
        changed = NavigateTo(lb, i, shift, ctrl);
    }
    // The second press of a double click starts no drag. Otherwise the capture keeps mouse moves
    // coming when the pointer leaves the box.
    if (!dbl) {
        lb.tracking = true;
        SetCapture(lb.hwnd);
    }
    if (changed)
        Notify(lb, LBN_SELCHANGE);
    if (dbl && IsWindow(lb.hwnd))
        Notify(lb, LBN_DBLCLK);
}

void MouseMove(ListBox& lb, WPARAM keys, int y)
{
    if (!lb.tracking || lb.items.empty() || ModeOf(lb) == SelMode::Multiple)
        return;
    RECT rc = Client(lb);
    // Scrolling follows the mouse messages: a move above or below the client area shifts the list
    // by one row, and no timer continues it.
    if (y < 0)
        SetTop(lb, lb.top - 1);
    else if (y >= rc.bottom)
        SetTop(lb, lb.top + 1);
    // Limits y to the client area, so a pointer outside picks the row at that edge after the
    // scroll.
    int i = ItemAt(lb, std::clamp(y, 0, std::max(0, rc.bottom - 1)));
    // Moves within one item end here, which saves repeated notifications.
    if (i == lb.caret)
        return;
    // In Extended mode a drag acts like Shift being held: the range runs from the anchor set by
    // the button press to the item under the pointer.
    bool changed = ModeOf(lb) == SelMode::Single ? SelectSingle(lb, i)
                                                 : NavigateTo(lb, i, true, (keys & MK_CONTROL) != 0);
    EnsureVisible(lb, i);
    if (changed)
        Notify(lb, LBN_SELCHANGE);
}

void Scroll(ListBox& lb, WPARAM wParam)
{
    int top = lb.top;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        --top;
        break;
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_PAGEUP:
        // Keeps one row of the old view, as the page keys do.
        top -= std::max(1, PageSize(lb) - 1);
        break;
    case SB_PAGEDOWN:
        top += std::max(1, PageSize(lb) - 1);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The thumb position is an item index; SetTop brings it into range.
        top = static_cast<short>(HIWORD(wParam));
        break;
    case SB_TOP:
        top = 0;
        break;
    case SB_BOTTOM:
        top = MaxTop(lb);
        break;
    default:
        return;
    }
    SetTop(lb, top);
}

void HScroll(ListBox& lb, WPARAM wParam)
{
    RECT rc = Client(lb);
    int maxX = std::max(0, lb.horizontalExtent - rc.right);
    int x = lb.xOffset;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT:
        x -= 8;
        break;
    case SB_LINERIGHT:
        x += 8;
        break;
    case SB_PAGELEFT:
        x -= rc.right;
        break;
    case SB_PAGERIGHT:
        x += rc.right;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        x = static_cast<short>(HIWORD(wParam));
        break;
    default:
        return;
    }
    // With an extent of 300 and a client width of 200, paging right from 0 asks for 200 and gets
    // 100.
    x = std::clamp(x, 0, maxX);
    if (x != lb.xOffset) {
        lb.xOffset = x;
        SetScrollPos(lb.hwnd, SB_HORZ, x, TRUE);
        InvalidateAll(lb);
    }
}

// A null out asks for the length alone, which is how LB_GETTEXTLEN uses it.
LRESULT GetText(const ListBox& lb, int i, char* out)
{
    if (!Valid(lb, i))
        return LB_ERR;
    if (!HasStrings(lb)) {
        // A box without strings hands out the data value itself, so the buffer must hold
        // sizeof(LPARAM) bytes.
        if (out)
            std::memcpy(out, &lb.items[i].data, sizeof(LPARAM));
        return sizeof(LPARAM);
    }
    const std::string& s = lb.items[i].text;
    if (out) {
        // The buffer's size isn't known here: the caller must provide the text length plus one
        // byte. The returned length leaves out the terminator.
        std::memcpy(out, s.data(), s.size());
        out[s.size()] = '\0';
    }
    return static_cast<LRESULT>(s.size());
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The state has to exist before the handlers below can run; messages for a window without it
    // go to DefWindowProc.
    if (msg == WM_NCCREATE) {
        auto lb = std::make_unique<ListBox>();
        lb->hwnd = hwnd;
        lb->style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
        if (lb->style & LBS_NOREDRAW)
            lb->redraw = false;
        Boxes()[hwnd] = std::move(lb);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    ListBox* p = Get(hwnd);
    if (!p)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    ListBox& lb = *p;
    const bool single = ModeOf(lb) == SelMode::Single;
    switch (msg) {
    case WM_CREATE:
        Create(lb);
        return 0;
    case WM_DESTROY:
        // Empties the box while its window still exists, so that the parent gets WM_DELETEITEM for
        // the remaining items.
        Reset(lb);
        return 0;
    case WM_NCDESTROY:
        // Destroys the object lb refers to, so the call after it uses only the message's own
        // arguments.
        Boxes().erase(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_STYLECHANGED:
        lb.style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
        return 0;
    case WM_SIZE:
        // Comes before the clamp and the bars, since both depend on how many rows fit in the final
        // height.
        FitIntegralHeight(lb);
        lb.top = std::clamp(lb.top, 0, MaxTop(lb));
        UpdateScrollBar(lb);
        InvalidateAll(lb);
        return 0;
    case WM_ERASEBKGND: {
        RECT rc = Client(lb);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_WINDOW));
        // Nonzero tells the sender that the background has been erased.
        return 1;
    }
    case WM_PAINT:
        Paint(lb);
        return 0;
    case WM_SETFONT:
        lb.font = reinterpret_cast<HFONT>(wParam);
        // An owner-drawn box keeps the height its parent gave it, whatever the font.
        if (!OwnerDrawn(lb)) {
            lb.itemHeight = FontHeight(lb);
            FitIntegralHeight(lb);
            UpdateScrollBar(lb);
        }
        if (LOWORD(lParam))
            InvalidateAll(lb);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lb.font);
    case WM_SETREDRAW:
        lb.redraw = wParam != 0;
        if (lb.redraw) {
            UpdateScrollBar(lb);
            InvalidateAll(lb);
        }
        return 0;
    case WM_ENABLE:
        InvalidateAll(lb);
        return 0;
    case WM_SETFOCUS:
        // Set before the redraw, because StateOf and Paint read it to decide whether to show the
        // focus.
        lb.focused = true;
        RedrawFocus(lb);
        Notify(lb, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lb.focused = false;
        RedrawFocus(lb);
        // Losing the focus ends a drag, so that later mouse moves don't go on selecting.
        if (lb.tracking) {
            lb.tracking = false;
            ReleaseCapture();
        }
        Notify(lb, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys and characters to the box and not use them for
        // moving between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        KeyDown(lb, static_cast<UINT>(wParam));
        return 0;
    case WM_CHAR: {
        if ((lb.style & LBS_WANTKEYBOARDINPUT) && !HasStrings(lb)) {
            if (HWND parent = GetParent(hwnd)) {
                LRESULT r = SendMessage(parent, WM_CHARTOITEM,
                    MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(lb.caret)),
                    reinterpret_cast<LPARAM>(hwnd));
                // A negative reply leaves the caret and selection as they are, as there is no text
                // to search in such a box.
                if (r >= 0 && NavigateTo(lb, static_cast<int>(r), false, false))
                    Notify(lb, LBN_SELCHANGE);
            }
            return 0;
        }
        if (wParam == ' ' && !single)
            return 0; // Space selects in multiple-selection boxes (WM_KEYDOWN)
        Typed(lb, static_cast<char32_t>(wParam));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        MouseDown(lb, wParam, GET_Y_LPARAM(lParam), msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(lb, wParam, GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (lb.tracking) {
            lb.tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        lb.tracking = false;
        return 0;
    case WM_VSCROLL:
        Scroll(lb, wParam);
        return 0;
    case WM_HSCROLL:
        HScroll(lb, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        int delta = static_cast<short>(HIWORD(wParam));
        // A delta of 120 gives 120 / 120 * 3 = 3, so turning the wheel forward shows three earlier
        // items.
        SetTop(lb, lb.top - delta / 120 * 3);
        return 0;
    }

    case LB_ADDSTRING:
        // LBS_SORT matters only here; LB_INSERTSTRING puts the item where it is told, even in a
        // sorted box.
        return Insert(lb, -1, lParam, (lb.style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(lb, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING:
        return Delete(lb, static_cast<int>(wParam));
    case LB_RESETCONTENT:
        Reset(lb);
        return 0;
    case LB_GETCOUNT:
        return Count(lb);
    case LB_GETTEXT:
        return GetText(lb, static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN:
        return GetText(lb, static_cast<int>(wParam), nullptr);
    case LB_GETITEMDATA:
        return Valid(lb, static_cast<int>(wParam)) ? lb.items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!Valid(lb, static_cast<int>(wParam)))
            return LB_ERR;
        lb.items[wParam].data = lParam;
        return TRUE;
    case LB_GETCURSEL:
        if (single) {
            for (int i = 0; i < Count(lb); ++i) {
                if (lb.items[i].selected)
                    return i;
            }
            return LB_ERR;
        }
        // With several items selectable this is the caret item, which need not be selected.
        return lb.caret;
    case LB_SETCURSEL: {
        if (!single)
            return LB_ERR;
        int i = static_cast<int>(wParam);
        if (!Valid(lb, i)) {
            // An index such as -1 is the way to clear the selection, and LB_ERR is returned for it
            // all the same.
            SelectSingle(lb, -1);
            return LB_ERR;
        }
        SelectSingle(lb, i);
        EnsureVisible(lb, i);
        return i;
    }
    case LB_GETSEL: {
        int i = static_cast<int>(wParam);
        return Valid(lb, i) ? (lb.items[i].selected ? 1 : 0) : LB_ERR;
    }
    case LB_SETSEL: {
        if (single)
            return LB_ERR;
        int i = static_cast<int>(lParam);
        // An index of -1 applies the state to all items and leaves the caret and anchor where they
        // are.
        if (i == -1) {
            for (int k = 0; k < Count(lb); ++k)
                SetSelected(lb, k, wParam != 0);
            return 0;
        }
        if (!Valid(lb, i))
            return LB_ERR;
        SetSelected(lb, i, wParam != 0);
        if (wParam) {
            SetCaret(lb, i);
            lb.anchor = i;
        }
        return 0;
    }
    case LB_SELITEMRANGE: {
        if (single)
            return LB_ERR;
        // Both ends belong to the range and may come in either order; the part beyond the last
        // item is ignored.
        int a = LOWORD(lParam), b = HIWORD(lParam);
        if (a > b)
            std::swap(a, b);
        for (int k = a; k <= b && k < Count(lb); ++k)
            SetSelected(lb, k, wParam != 0);
        return 0;
    }
    case LB_GETSELCOUNT:
        if (single)
            return LB_ERR;
        return std::count_if(lb.items.begin(), lb.items.end(), [](const Item& it) { return it.selected; });
    case LB_GETSELITEMS: {
        if (single)
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the number of ints the caller's array can hold, and filling stops there.
        for (int i = 0; i < Count(lb) && n < static_cast<int>(wParam); ++i) {
            if (lb.items[i].selected)
                out[n++] = i;
        }
        return n;
    }
    case LB_GETCARETINDEX:
        return lb.caret;
    case LB_SETCARETINDEX: {
        int i = static_cast<int>(wParam);
        if (!Valid(lb, i))
            return LB_ERR;
        if (single)
            SelectSingle(lb, i);
        else
            SetCaret(lb, i);
        EnsureVisible(lb, i);
        return LB_OKAY;
    }
    case LB_GETANCHORINDEX:
        return lb.anchor;
    case LB_SETANCHORINDEX:
        if (!Valid(lb, static_cast<int>(wParam)))
            return LB_ERR;
        lb.anchor = static_cast<int>(wParam);
        return 0;
    case LB_GETTOPINDEX:
        return lb.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty box too, where the top is 0 already.
        if (!Valid(lb, static_cast<int>(wParam)) && !(wParam == 0 && lb.items.empty()))
            return LB_ERR;
        SetTop(lb, static_cast<int>(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return lb.itemHeight;
    case LB_SETITEMHEIGHT: {
        int h = LOWORD(lParam);
        if (h <= 0 || h > 255)
            return LB_ERR;
        lb.itemHeight = h;
        // Taller rows mean fewer per page, and shorter ones more, so the largest valid top has
        // changed.
        lb.top = std::clamp(lb.top, 0, MaxTop(lb));
        UpdateScrollBar(lb);
        InvalidateAll(lb);
        return 0;
    }
    case LB_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if (!Valid(lb, i) && !(i == 0 && lb.items.empty()))
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(lb, i);
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        RECT rc = Client(lb);
        if (lb.items.empty())
            return MAKELONG(0, 1);
        // Before clamping, with top 2 and 16-pixel rows, y 40 gives 2 + 2 = 4. If that differs
        // from the clamped index, the point lies below the last item and counts as outside.
        int raw = lb.top + (y < 0 ? -1 : y / std::max(1, lb.itemHeight));
        int i = std::clamp(raw, 0, Count(lb) - 1);
        bool outside = x < 0 || x >= rc.right || y < 0 || y >= rc.bottom || raw != i;
        // The nearest item goes in the low word, and a high word of 1 marks a point that isn't on
        // it.
        return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_FINDSTRING:
        return Find(lb, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT:
        return Find(lb, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), true);
    case LB_SELECTSTRING: {
        int i = Find(lb, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), false);
        if (i == LB_ERR)
            return LB_ERR;
        // Single selection has to drop the previous item, while the other modes add the match to
        // what is selected.
        if (single) {
            SelectSingle(lb, i);
        } else {
            SetSelected(lb, i, true);
            SetCaret(lb, i);
        }
        EnsureVisible(lb, i);
        return i;
    }
    case LB_GETHORIZONTALEXTENT:
        return lb.horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        lb.horizontalExtent = static_cast<int>(wParam);
        // A new extent can show or hide the horizontal bar and change its range.
        UpdateScrollBar(lb);
        InvalidateAll(lb);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void RegisterListBoxClass()
{
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive; without it LBN_DBLCLK would not be sent.
    RegisterBuiltinClass(WC_LISTBOX, CS_DBLCLKS, ListBoxProc, {});
}

} // namespace tlv::win::detail
