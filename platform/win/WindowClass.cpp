// The class registry: application classes by name, and built-in classes that supply their widget.
#include "win/WindowClass.h"

#include "win/Styles.h"
#include "win/detail/StandardClasses_p.h"
#include "win/detail/Window_p.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace tlv::win::detail {
namespace {

// Class names compare without regard to case, as Win32 compares them.
std::string KeyOf(LPCSTR name)
{
    // Case folding gives "Button" and "BUTTON" the same key. Callers rule out null and integer
    // atoms first, because the name is read as a string here.
    return QString::fromUtf8(name).toCaseFolded().toStdString();
}

// Owns the classes. Windows keep plain WindowClass pointers, which stay valid while other classes
// are added because each class is allocated separately.
std::map<std::string, std::unique_ptr<WindowClass>>& Classes()
{
    static std::map<std::string, std::unique_ptr<WindowClass>> classes;
    return classes;
}

// Advances only when a registration succeeds, so a refused class uses up no atom.
ATOM nextAtom = 0xC000;

// Built-in and application classes share one map, so neither kind can take a name that the other
// already holds.
ATOM Register(const WNDCLASS& wc, bool builtin, WidgetFactory factory)
{
    // The integer test must precede the dereference, since an atom passed as a name is not a
    // readable address.
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName)
        return 0;
    std::string key = KeyOf(wc.lpszClassName);
    if (Classes().count(key))
        return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->cbClsExtra = wc.cbClsExtra;
    cls->cbWndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // Only string menu names are kept. An integer resource id leaves menuName empty, and windows
    // of the class then get no menu from it.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        cls->menuName = wc.lpszMenuName;
    cls->atom = nextAtom++;
    cls->builtin = builtin;
    cls->factory = std::move(factory);
    // Saved now because cls is null after the move into the map.
    ATOM atom = cls->atom;
    Classes().emplace(key, std::move(cls));
    return atom;
}

} // namespace

// Accepts a name or an atom in the pointer's place. The result belongs to the registry and ends
// with UnregisterClass, so callers must not free it.
WindowClass* FindClass(LPCSTR name)
{
    EnsureStandardClasses();
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        // The map is keyed by name, so finding an atom takes a walk over all classes.
        for (auto& [key, cls] : Classes()) {
            if (cls->atom == atom)
                return cls.get();
        }
        return nullptr;
    }
    auto it = Classes().find(KeyOf(name));
    return it == Classes().end() ? nullptr : it->second.get();
}

ATOM RegisterBuiltinClass(const WNDCLASS& wc, WidgetFactory factory)
{
    return Register(wc, true, std::move(factory));
}

ATOM RegisterBuiltinClass(LPCSTR name, UINT style, WNDPROC proc, WidgetFactory factory)
{
    // Everything not set below stays zero: no extra bytes, icon, cursor, background or menu.
    WNDCLASS wc {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return RegisterBuiltinClass(wc, std::move(factory));
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

ATOM RegisterClass(const WNDCLASS* lpWndClass)
{
    // The built-in classes go in first, so an application class with one of their names is refused
    // as a duplicate.
    EnsureStandardClasses();
    return lpWndClass ? Register(*lpWndClass, false, {}) : 0;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE)
{
    WindowClass* cls = FindClass(lpClassName);
    if (!cls || cls->builtin)
        return FALSE;
    // Uses the stored name, as lpClassName may have been an atom. KeyOf returns a separate string,
    // so the key does not depend on the class being erased.
    Classes().erase(KeyOf(cls->name.c_str()));
    return TRUE;
}

// The name and menu pointers written to lpWndClass point into the registered class, so they must
// not be used after it is unregistered. An absent menu name is given as null.
BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASS* lpWndClass)
{
    WindowClass* cls = FindClass(lpClassName);
    if (!cls || !lpWndClass)
        return FALSE;
    *lpWndClass = WNDCLASS { cls->style, cls->proc, cls->cbClsExtra, cls->cbWndExtra, cls->instance,
        cls->icon, cls->cursor, cls->background, cls->menuName.empty() ? nullptr : cls->menuName.c_str(),
        cls->name.c_str() };
    return TRUE;
}

int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window* w = Lookup(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0)
        return 0;
    // One byte is kept for the terminator. For a class named "Button" and a 4-byte buffer, this
    // writes "But" and returns 3; a 1-byte buffer gets only the terminator.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), nMaxCount - 1);
    std::memcpy(lpClassName, w->cls->name.data(), n);
    lpClassName[n] = '\0';
    return n;
}

// Returns 0 for an invalid window and for an unsupported index, which looks the same as a stored
// value of 0.
ULONG_PTR GetClassLongPtr(HWND hWnd, int nIndex)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(w->cls->background);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(w->cls->proc);
    case GCL_STYLE:
        return w->cls->style;
    default:
        return 0;
    }
}

ULONG_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    Window* w = Lookup(hWnd);
    if (!w)
        return 0;
    // Taken before the switch, which overwrites the value.
    ULONG_PTR old = GetClassLongPtr(hWnd, nIndex);
    switch (nIndex) {
    case GCLP_HCURSOR:
        w->cls->cursor = reinterpret_cast<HCURSOR>(dwNewLong);
        break;
    case GCLP_HBRBACKGROUND:
        w->cls->background = reinterpret_cast<HBRUSH>(dwNewLong);
        break;
    case GCLP_WNDPROC:
        // Affects only windows created later, since CreateWindowEx copies the class procedure into
        // each window. Existing windows are subclassed through GWLP_WNDPROC.
        w->cls->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    case GCL_STYLE:
        w->cls->style = static_cast<UINT>(dwNewLong);
        break;
    default:
        return 0;
    }
    return old;
}
