// The window hierarchy: parent, owner, siblings in z-order, descendants and control ids.
#include "win/WindowTree.h"

#include "win/Styles.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <algorithm>

using namespace tlv::win::detail;

namespace {

// Returns a pointer to the live list, topmost first, so it must be used before anything can
// destroy the parent. Null means that the parent no longer exists.
const std::vector<HWND>* SiblingsOf(const Window& w)
{
    if (IsTopLevel(w))
        return &TopLevelWindows();
    Window* parent = Lookup(w.parent);
    return parent ? &parent->children : nullptr;
}

// Walks a snapshot of each child list, so the callback may create or destroy windows.
bool Enumerate(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    Window* w = Lookup(parent);
    if (!w)
        return true;
    for (HWND child : std::vector<HWND>(w->children)) {
        if (!Lookup(child))
            continue;
        if (!proc(child, lParam))
            return false;
        // If the callback destroyed the child, the nested call finds no window and returns true,
        // so the walk goes on.
        if (!Enumerate(child, proc, lParam))
            return false;
    }
    return true;
}

} // namespace

HWND GetParent(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return nullptr;
    if (!IsTopLevel(*w))
        return w->parent;
    // An owned window without WS_POPUP gives null here, though GetWindow with GW_OWNER still
    // reports its owner.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// The style bit, parent handle, sibling lists and widget tree must change together, as the other
// calls rely on each of them. Null means failure or that there was no previous parent.
HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    Window* w = Lookup(hWndChild);
    Window* parent = Lookup(hWndNewParent);
    if (!w || !w->widget || (hWndNewParent && !parent) || hWndChild == hWndNewParent)
        return nullptr;
    // A window placed under its own descendant would form a ring of parents, and the upward walk
    // in IsChild might never end.
    if (parent && (IsChild(hWndChild, hWndNewParent)))
        return nullptr;
    HWND old = w->parent;
    // Read while the old parent still defines the coordinates. The same numbers are applied under
    // the new one: a child at (10, 10) in the old client area lands at (10, 10) in the new.
    QRect r = WindowRectInParent(*w);
    bool visible = !w->widget->isHidden();
    if (Window* oldParent = Lookup(old))
        std::erase(oldParent->children, hWndChild);
    std::erase(TopLevelWindows(), hWndChild);
    if (parent) {
        w->style |= WS_CHILD;
        w->parent = hWndNewParent;
        parent->children.insert(parent->children.begin(), hWndChild);
        w->widget->setParent(parent->widget, Qt::Widget);
    } else {
        w->style &= ~WS_CHILD;
        w->parent = nullptr;
        TopLevelWindows().insert(TopLevelWindows().begin(), hWndChild);
        w->widget->setParent(nullptr, Qt::Window);
    }
    SetWindowRectInParent(*w, r);
    // QWidget::setParent() hides the widget, so a window that was shown has to be shown again.
    if (visible)
        w->widget->show();
    // Matches the insertion at the front of the sibling list above.
    w->widget->raise();
    SyncGeometry(*w);
    return old;
}

// In a sibling list A, B, C the next of B is C and the next of C is null; the first and last can
// be hWnd itself. GW_CHILD and GW_OWNER need no sibling list and are answered before it is
// fetched.
HWND GetWindow(HWND hWnd, UINT uCmd)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return nullptr;
    if (uCmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (uCmd == GW_OWNER)
        return IsTopLevel(*w) ? w->owner : nullptr;
    const std::vector<HWND>* list = SiblingsOf(*w);
    if (!list || list->empty())
        return nullptr;
    auto it = std::find(list->begin(), list->end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return (it == list->end() || it + 1 == list->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list->end() || it == list->begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd)
{
    if (!hWnd)
        return TopLevelWindows().empty() ? nullptr : TopLevelWindows().front();
    return GetWindow(hWnd, GW_CHILD);
}

// Climbs from hWnd through its parents and stops at a top-level window, so owners do not count and
// a window is not its own child.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    Window* w = Lookup(hWnd);
    while (w && !IsTopLevel(*w)) {
        if (w->parent == hWndParent)
            return TRUE;
        w = Lookup(w->parent);
    }
    return FALSE;
}

// A null parent reports the top-level windows without their descendants. An unknown parent gives
// TRUE with no callback made.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    if (!hWndParent) {
        // Walks a copy, because the callback may change the list; handles destroyed meanwhile are
        // skipped.
        for (HWND top : std::vector<HWND>(TopLevelWindows())) {
            if (Lookup(top) && !lpEnumFunc(top, lParam))
                return FALSE;
        }
        return TRUE;
    }
    return Enumerate(hWndParent, lpEnumFunc, lParam) ? TRUE : FALSE;
}

// 0 may stand for an unknown window, a top-level one, or a child whose id is 0.
int GetDlgCtrlID(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    return (w && !IsTopLevel(*w)) ? static_cast<int>(w->id) : 0;
}

// If several children share the id, the topmost wins, so restacking can change the result.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Window* w = Lookup(hDlg);
    if (!w)
        return nullptr;
    for (HWND child : w->children) {
        if (Window* c = Lookup(child); c && static_cast<int>(c->id) == nIDDlgItem)
            return child;
    }
    return nullptr;
}

// The desktop is not a layer window; its handle is a fixed value no window uses.
HWND GetDesktopWindow()
{
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x8));
}
