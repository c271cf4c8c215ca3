// The built-in names of the resource compiler with their standard values.
#include "Symbols.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_map>

namespace tlv::rc {
namespace {

// Turns names in a resource script into numbers, and maps control class names to their ordinals
// and back. Style, id and key names sit in a constant array that is copied into a hash map on the
// first lookup; the function keys are worked out from their digits instead. Class names live in a
// separate short array whose positions define the ordinals, so both class functions depend on its
// order. Nothing changes after the map is built, and a name or ordinal that isn't known gives an
// empty optional or "?" rather than an error.
struct Named {
    const char* name;
    std::uint32_t value;
};

// Caption, system menu, thick frame, minimize and maximize bits combined, giving 0x00CF0000. It is
// named because two entries below, WS_OVERLAPPEDWINDOW and its synonym WS_TILEDWINDOW, must stay
// equal.
constexpr std::uint32_t kOverlappedWindow
    = 0x00000000 | 0x00C00000 | 0x00080000 | 0x00040000 | 0x00020000 | 0x00010000;

constexpr Named kSymbols[] = {
    // Window styles.
    { "WS_OVERLAPPED", 0x00000000 },
    { "WS_TILED", 0x00000000 },
    { "WS_POPUP", 0x80000000 },
    { "WS_CHILD", 0x40000000 },
    { "WS_CHILDWINDOW", 0x40000000 },
    { "WS_MINIMIZE", 0x20000000 },
    { "WS_ICONIC", 0x20000000 },
    { "WS_VISIBLE", 0x10000000 },
    { "WS_DISABLED", 0x08000000 },
    { "WS_CLIPSIBLINGS", 0x04000000 },
    { "WS_CLIPCHILDREN", 0x02000000 },
    { "WS_MAXIMIZE", 0x01000000 },
    { "WS_CAPTION", 0x00C00000 },
    { "WS_BORDER", 0x00800000 },
    { "WS_DLGFRAME", 0x00400000 },
    { "WS_VSCROLL", 0x00200000 },
    { "WS_HSCROLL", 0x00100000 },
    { "WS_SYSMENU", 0x00080000 },
    { "WS_THICKFRAME", 0x00040000 },
    { "WS_SIZEBOX", 0x00040000 },
    { "WS_GROUP", 0x00020000 },
    { "WS_TABSTOP", 0x00010000 },
    { "WS_MINIMIZEBOX", 0x00020000 },
    { "WS_MAXIMIZEBOX", 0x00010000 },
    { "WS_OVERLAPPEDWINDOW", kOverlappedWindow },
    { "WS_TILEDWINDOW", kOverlappedWindow },
    { "WS_POPUPWINDOW", 0x80000000 | 0x00800000 | 0x00080000 },
    // Extended window styles.
    { "WS_EX_DLGMODALFRAME", 0x00000001 },
    { "WS_EX_NOPARENTNOTIFY", 0x00000004 },
    { "WS_EX_TOPMOST", 0x00000008 },
    { "WS_EX_ACCEPTFILES", 0x00000010 },
    { "WS_EX_TRANSPARENT", 0x00000020 },
    { "WS_EX_TOOLWINDOW", 0x00000080 },
    { "WS_EX_WINDOWEDGE", 0x00000100 },
    { "WS_EX_CLIENTEDGE", 0x00000200 },
    { "WS_EX_CONTEXTHELP", 0x00000400 },
    { "WS_EX_STATICEDGE", 0x00020000 },
    // Dialog styles.
    { "DS_ABSALIGN", 0x0001 },
    { "DS_SYSMODAL", 0x0002 },
    { "DS_3DLOOK", 0x0004 },
    { "DS_FIXEDSYS", 0x0008 },
    { "DS_NOFAILCREATE", 0x0010 },
    { "DS_LOCALEDIT", 0x0020 },
    { "DS_SETFONT", 0x0040 },
    { "DS_MODALFRAME", 0x0080 },
    { "DS_NOIDLEMSG", 0x0100 },
    { "DS_SETFOREGROUND", 0x0200 },
    { "DS_CONTROL", 0x0400 },
    { "DS_CENTER", 0x0800 },
    { "DS_CENTERMOUSE", 0x1000 },
    { "DS_CONTEXTHELP", 0x2000 },
    // Edit styles.
    { "ES_LEFT", 0x0000 },
    { "ES_CENTER", 0x0001 },
    { "ES_RIGHT", 0x0002 },
    { "ES_MULTILINE", 0x0004 },
    { "ES_UPPERCASE", 0x0008 },
    { "ES_LOWERCASE", 0x0010 },
    { "ES_PASSWORD", 0x0020 },
    { "ES_AUTOVSCROLL", 0x0040 },
    { "ES_AUTOHSCROLL", 0x0080 },
    { "ES_NOHIDESEL", 0x0100 },
    { "ES_OEMCONVERT", 0x0400 },
    { "ES_READONLY", 0x0800 },
    { "ES_WANTRETURN", 0x1000 },
    { "ES_NUMBER", 0x2000 },
    // Button styles.
    { "BS_PUSHBUTTON", 0x0000 },
    { "BS_DEFPUSHBUTTON", 0x0001 },
    { "BS_CHECKBOX", 0x0002 },
    { "BS_AUTOCHECKBOX", 0x0003 },
    { "BS_RADIOBUTTON", 0x0004 },
    { "BS_3STATE", 0x0005 },
    { "BS_AUTO3STATE", 0x0006 },
    { "BS_GROUPBOX", 0x0007 },
    { "BS_USERBUTTON", 0x0008 },
    { "BS_AUTORADIOBUTTON", 0x0009 },
    { "BS_OWNERDRAW", 0x000B },
    { "BS_LEFTTEXT", 0x0020 },
    { "BS_TEXT", 0x0000 },
    { "BS_ICON", 0x0040 },
    { "BS_BITMAP", 0x0080 },
    { "BS_LEFT", 0x0100 },
    { "BS_RIGHT", 0x0200 },
    { "BS_CENTER", 0x0300 },
    { "BS_TOP", 0x0400 },
    { "BS_BOTTOM", 0x0800 },
    { "BS_VCENTER", 0x0C00 },
    { "BS_PUSHLIKE", 0x1000 },
    { "BS_MULTILINE", 0x2000 },
    { "BS_NOTIFY", 0x4000 },
    { "BS_FLAT", 0x8000 },
    // Static styles.
    { "SS_LEFT", 0x0000 },
    { "SS_CENTER", 0x0001 },
    { "SS_RIGHT", 0x0002 },
    { "SS_ICON", 0x0003 },
    { "SS_BLACKRECT", 0x0004 },
    { "SS_GRAYRECT", 0x0005 },
    { "SS_WHITERECT", 0x0006 },
    { "SS_BLACKFRAME", 0x0007 },
    { "SS_GRAYFRAME", 0x0008 },
    { "SS_WHITEFRAME", 0x0009 },
    { "SS_USERITEM", 0x000A },
    { "SS_SIMPLE", 0x000B },
    { "SS_LEFTNOWORDWRAP", 0x000C },
    { "SS_OWNERDRAW", 0x000D },
    { "SS_BITMAP", 0x000E },
    { "SS_ETCHEDHORZ", 0x0010 },
    { "SS_ETCHEDVERT", 0x0011 },
    { "SS_ETCHEDFRAME", 0x0012 },
    { "SS_NOPREFIX", 0x0080 },
    { "SS_NOTIFY", 0x0100 },
    { "SS_CENTERIMAGE", 0x0200 },
    { "SS_SUNKEN", 0x1000 },
    { "SS_ENDELLIPSIS", 0x4000 },
    { "SS_PATHELLIPSIS", 0x8000 },
    { "SS_WORDELLIPSIS", 0xC000 },
    // List box styles.
    { "LBS_NOTIFY", 0x0001 },
    { "LBS_SORT", 0x0002 },
    { "LBS_NOREDRAW", 0x0004 },
    { "LBS_MULTIPLESEL", 0x0008 },
    { "LBS_OWNERDRAWFIXED", 0x0010 },
    { "LBS_OWNERDRAWVARIABLE", 0x0020 },
    { "LBS_HASSTRINGS", 0x0040 },
    { "LBS_USETABSTOPS", 0x0080 },
    { "LBS_NOINTEGRALHEIGHT", 0x0100 },
    { "LBS_MULTICOLUMN", 0x0200 },
    { "LBS_WANTKEYBOARDINPUT", 0x0400 },
    { "LBS_EXTENDEDSEL", 0x0800 },
    { "LBS_DISABLENOSCROLL", 0x1000 },
    { "LBS_NODATA", 0x2000 },
    { "LBS_NOSEL", 0x4000 },
    { "LBS_STANDARD", 0x0001 | 0x0002 | 0x00200000 | 0x00800000 },
    // Combo box styles.
    { "CBS_SIMPLE", 0x0001 },
    { "CBS_DROPDOWN", 0x0002 },
    { "CBS_DROPDOWNLIST", 0x0003 },
    { "CBS_OWNERDRAWFIXED", 0x0010 },
    { "CBS_OWNERDRAWVARIABLE", 0x0020 },
    { "CBS_AUTOHSCROLL", 0x0040 },
    { "CBS_OEMCONVERT", 0x0080 },
    { "CBS_SORT", 0x0100 },
    { "CBS_HASSTRINGS", 0x0200 },
    { "CBS_NOINTEGRALHEIGHT", 0x0400 },
    { "CBS_DISABLENOSCROLL", 0x0800 },
    { "CBS_UPPERCASE", 0x2000 },
    { "CBS_LOWERCASE", 0x4000 },
    // Scroll bar styles.
    { "SBS_HORZ", 0x0000 },
    { "SBS_VERT", 0x0001 },
    // Standard control ids.
    { "IDOK", 1 },
    { "IDCANCEL", 2 },
    { "IDABORT", 3 },
    { "IDRETRY", 4 },
    { "IDIGNORE", 5 },
    { "IDYES", 6 },
    { "IDNO", 7 },
    { "IDHELP", 9 },
    { "IDC_STATIC", 0xFFFFFFFF },
    // Virtual keys.
    { "VK_LBUTTON", 0x01 },
    { "VK_RBUTTON", 0x02 },
    { "VK_CANCEL", 0x03 },
    { "VK_MBUTTON", 0x04 },
    { "VK_BACK", 0x08 },
    { "VK_TAB", 0x09 },
    { "VK_CLEAR", 0x0C },
    { "VK_RETURN", 0x0D },
    { "VK_SHIFT", 0x10 },
    { "VK_CONTROL", 0x11 },
    { "VK_MENU", 0x12 },
    { "VK_PAUSE", 0x13 },
    { "VK_CAPITAL", 0x14 },
    { "VK_ESCAPE", 0x1B },
    { "VK_SPACE", 0x20 },
    { "VK_PRIOR", 0x21 },
    { "VK_NEXT", 0x22 },
    { "VK_END", 0x23 },
    { "VK_HOME", 0x24 },
    { "VK_LEFT", 0x25 },
    { "VK_UP", 0x26 },
    { "VK_RIGHT", 0x27 },
    { "VK_DOWN", 0x28 },
    { "VK_SELECT", 0x29 },
    { "VK_PRINT", 0x2A },
    { "VK_EXECUTE", 0x2B },
    { "VK_SNAPSHOT", 0x2C },
    { "VK_INSERT", 0x2D },
    { "VK_DELETE", 0x2E },
    { "VK_HELP", 0x2F },
    { "VK_NUMPAD0", 0x60 },
    { "VK_NUMPAD1", 0x61 },
    { "VK_NUMPAD2", 0x62 },
    { "VK_NUMPAD3", 0x63 },
    { "VK_NUMPAD4", 0x64 },
    { "VK_NUMPAD5", 0x65 },
    { "VK_NUMPAD6", 0x66 },
    { "VK_NUMPAD7", 0x67 },
    { "VK_NUMPAD8", 0x68 },
    { "VK_NUMPAD9", 0x69 },
    { "VK_MULTIPLY", 0x6A },
    { "VK_ADD", 0x6B },
    { "VK_SEPARATOR", 0x6C },
    { "VK_SUBTRACT", 0x6D },
    { "VK_DECIMAL", 0x6E },
    { "VK_DIVIDE", 0x6F },
    { "VK_NUMLOCK", 0x90 },
    { "VK_SCROLL", 0x91 },
};

// Returns a reference to the one shared map, so lookups don't copy it. The keys are views of
// string literals, which live as long as the program.
const std::unordered_map<std::string_view, std::uint32_t>& Table()
{
    // A local static is initialized once, on the first call, and the language makes that step safe
    // when threads race to it.
    static const auto table = [] {
        std::unordered_map<std::string_view, std::uint32_t> t;
        // The first entry wins if a name is listed twice, because emplace leaves an existing key
        // alone; a later duplicate would be ignored without notice.
        for (const Named& n : kSymbols)
            t.emplace(n.name, n.value);
        return t;
    }();
    return table;
}

// Position is meaning here: index i stands for ordinal 0x80 + i, so "Static" at index 2 is 0x82.
// Reordering or inserting in the middle would change the class that dialog templates refer to.
constexpr std::array<std::string_view, 6> kClassNames
    = { "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" };

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, because this form of std::equal takes no end for b and
    // would read past it if b were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        // Where char is signed, bytes above 0x7F are negative, and passing those to tolower is
        // undefined; the cast keeps them in range.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// Matching is case-sensitive, unlike class names. A name whose value is 0, such as WS_OVERLAPPED,
// yields an optional holding 0, so callers must test for presence and not for a nonzero value.
std::optional<std::uint32_t> BuiltinSymbol(std::string_view name)
{
    if (auto it = Table().find(name); it != Table().end())
        return it->second;
    // VK_F1 .. VK_F24.
    if (name.size() >= 5 && name.substr(0, 4) == "VK_F") {
        // The length test above guarantees at least one character after the prefix. For "VK_F12" n
        // goes 0, 1, 12 and the result is 0x70 + 11 = 0x7B.
        int n = 0;
        for (char c : name.substr(4)) {
            // Rejects names that merely share the prefix, for example "VK_FOO".
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // Key numbers start at 1, hence the - 1 below: VK_F1 is 0x70 and VK_F24 is 0x87. VK_F0 and
        // VK_F25 fall through as unknown.
        if (n >= 1 && n <= 24)
            return 0x70 + n - 1;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> PredefinedClass(std::string_view name)
{
    // The index of the match gives the ordinal, so "COMBOBOX" matches at 5 and returns 0x85.
    for (std::size_t i = 0; i < kClassNames.size(); ++i)
        if (EqualNoCase(name, kClassNames[i]))
            return static_cast<std::uint16_t>(0x80 + i);
    return std::nullopt;
}

std::string_view PredefinedClassName(std::uint16_t ordinal)
{
    // The upper bound follows the array size, so valid ordinals are 0x80 to 0x85 and the
    // subtraction stays inside the array.
    if (ordinal >= 0x80 && ordinal < 0x80 + kClassNames.size())
        return kClassNames[ordinal - 0x80];
    return "?";
}

} // namespace tlv::rc
