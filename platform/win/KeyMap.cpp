// Virtual-key codes of toolkit key events, for every keyboard layout: letters and digits by what
// they type, as the classic system's layouts name them, the other character keys by the codes the
// classic system's layouts give at that place, else by their place on the keyboard.
#include "win/detail/Input_p.h"

#include "win/VirtualKeys.h"

#include <QKeyEvent>
#include <cstddef>
#include <unordered_map>

namespace tlv::win::detail {
namespace {

const std::unordered_map<int, UINT>& Table()
{
    static const std::unordered_map<int, UINT> table = {
        { Qt::Key_Backspace, VK_BACK },
        { Qt::Key_Tab, VK_TAB },
        { Qt::Key_Backtab, VK_TAB },
        { Qt::Key_Clear, VK_CLEAR },
        { Qt::Key_Return, VK_RETURN },
        { Qt::Key_Enter, VK_RETURN },
        { Qt::Key_Shift, VK_SHIFT },
        { Qt::Key_Control, VK_CONTROL },
        { Qt::Key_Alt, VK_MENU },
        { Qt::Key_AltGr, VK_MENU },
        { Qt::Key_Pause, VK_PAUSE },
        { Qt::Key_CapsLock, VK_CAPITAL },
        { Qt::Key_Escape, VK_ESCAPE },
        { Qt::Key_Space, VK_SPACE },
        { Qt::Key_PageUp, VK_PRIOR },
        { Qt::Key_PageDown, VK_NEXT },
        { Qt::Key_End, VK_END },
        { Qt::Key_Home, VK_HOME },
        { Qt::Key_Left, VK_LEFT },
        { Qt::Key_Up, VK_UP },
        { Qt::Key_Right, VK_RIGHT },
        { Qt::Key_Down, VK_DOWN },
        { Qt::Key_Select, VK_SELECT },
        { Qt::Key_Printer, VK_PRINT },
        { Qt::Key_Execute, VK_EXECUTE },
        { Qt::Key_Print, VK_SNAPSHOT },
        { Qt::Key_Insert, VK_INSERT },
        { Qt::Key_Delete, VK_DELETE },
        { Qt::Key_Help, VK_HELP },
        { Qt::Key_Meta, VK_LWIN },
        { Qt::Key_Super_L, VK_LWIN },
        { Qt::Key_Super_R, VK_RWIN },
        { Qt::Key_Menu, VK_APPS },
        { Qt::Key_NumLock, VK_NUMLOCK },
        { Qt::Key_ScrollLock, VK_SCROLL },
        { Qt::Key_Cancel, VK_CANCEL },
        { Qt::Key_Semicolon, VK_OEM_1 },
        { Qt::Key_Colon, VK_OEM_1 },
        { Qt::Key_Equal, VK_OEM_PLUS },
        { Qt::Key_Plus, VK_OEM_PLUS },
        { Qt::Key_Comma, VK_OEM_COMMA },
        { Qt::Key_Less, VK_OEM_COMMA },
        { Qt::Key_Minus, VK_OEM_MINUS },
        { Qt::Key_Underscore, VK_OEM_MINUS },
        { Qt::Key_Period, VK_OEM_PERIOD },
        { Qt::Key_Greater, VK_OEM_PERIOD },
        { Qt::Key_Slash, VK_OEM_2 },
        { Qt::Key_Question, VK_OEM_2 },
        { Qt::Key_QuoteLeft, VK_OEM_3 },
        { Qt::Key_AsciiTilde, VK_OEM_3 },
        { Qt::Key_BracketLeft, VK_OEM_4 },
        { Qt::Key_BraceLeft, VK_OEM_4 },
        { Qt::Key_Backslash, VK_OEM_5 },
        { Qt::Key_Bar, VK_OEM_5 },
        { Qt::Key_BracketRight, VK_OEM_6 },
        { Qt::Key_BraceRight, VK_OEM_6 },
        { Qt::Key_Apostrophe, VK_OEM_7 },
        { Qt::Key_QuoteDbl, VK_OEM_7 },
        // Shifted digits on the US layout.
        { Qt::Key_Exclam, '1' },
        { Qt::Key_At, '2' },
        { Qt::Key_NumberSign, '3' },
        { Qt::Key_Dollar, '4' },
        { Qt::Key_Percent, '5' },
        { Qt::Key_AsciiCircum, '6' },
        { Qt::Key_Ampersand, '7' },
        { Qt::Key_Asterisk, '8' },
        { Qt::Key_ParenLeft, '9' },
        { Qt::Key_ParenRight, '0' },
    };
    return table;
}

// The physical keys by their key codes on the X keyboard (evdev numbering plus 8, which the
// toolkit reports as the native scan code under X11 and Wayland alike), with the virtual key of
// the US layout at that place.
UINT PositionKey(quint32 code)
{
    static const std::unordered_map<quint32, UINT> table = {
        { 10, '1' },
        { 11, '2' },
        { 12, '3' },
        { 13, '4' },
        { 14, '5' },
        { 15, '6' },
        { 16, '7' },
        { 17, '8' },
        { 18, '9' },
        { 19, '0' },
        { 20, VK_OEM_MINUS },
        { 21, VK_OEM_PLUS },
        { 24, 'Q' },
        { 25, 'W' },
        { 26, 'E' },
        { 27, 'R' },
        { 28, 'T' },
        { 29, 'Y' },
        { 30, 'U' },
        { 31, 'I' },
        { 32, 'O' },
        { 33, 'P' },
        { 34, VK_OEM_4 },
        { 35, VK_OEM_6 },
        { 38, 'A' },
        { 39, 'S' },
        { 40, 'D' },
        { 41, 'F' },
        { 42, 'G' },
        { 43, 'H' },
        { 44, 'J' },
        { 45, 'K' },
        { 46, 'L' },
        { 47, VK_OEM_1 },
        { 48, VK_OEM_7 },
        { 49, VK_OEM_3 },
        { 51, VK_OEM_5 },
        { 52, 'Z' },
        { 53, 'X' },
        { 54, 'C' },
        { 55, 'V' },
        { 56, 'B' },
        { 57, 'N' },
        { 58, 'M' },
        { 59, VK_OEM_COMMA },
        { 60, VK_OEM_PERIOD },
        { 61, VK_OEM_2 },
        { 94, VK_OEM_102 },
    };
    auto it = table.find(code);
    return it == table.end() ? 0 : it->second;
}

// Character keys whose code on the classic system's layouts is neither the US code of their place
// nor one of the four codes named after a character: the German and French layouts, by place and
// by what the key types at either shift level (dead keys by their toolkit key).
UINT LayoutKey(quint32 code, int key)
{
    struct Entry {
        quint32 code;
        int key;
        UINT vk;
    };
    static const Entry table[] = {
        // German
        { 20, Qt::Key_ssharp, VK_OEM_4 },
        { 20, Qt::Key_Question, VK_OEM_4 },
        { 21, Qt::Key_Dead_Acute, VK_OEM_6 },
        { 21, Qt::Key_Dead_Grave, VK_OEM_6 },
        { 21, Qt::Key_acute, VK_OEM_6 },
        { 34, Qt::Key_Udiaeresis, VK_OEM_1 },
        { 35, Qt::Key_Asterisk, VK_OEM_PLUS },
        { 47, Qt::Key_Odiaeresis, VK_OEM_3 },
        { 49, Qt::Key_Dead_Circumflex, VK_OEM_5 },
        { 49, Qt::Key_AsciiCircum, VK_OEM_5 },
        { 49, Qt::Key_degree, VK_OEM_5 },
        { 51, Qt::Key_NumberSign, VK_OEM_2 },
        { 51, Qt::Key_Apostrophe, VK_OEM_2 },
        { 61, Qt::Key_Underscore, VK_OEM_MINUS },
        // French
        { 20, Qt::Key_ParenRight, VK_OEM_4 },
        { 20, Qt::Key_degree, VK_OEM_4 },
        { 34, Qt::Key_Dead_Circumflex, VK_OEM_6 },
        { 34, Qt::Key_Dead_Diaeresis, VK_OEM_6 },
        { 35, Qt::Key_Dollar, VK_OEM_1 },
        { 35, Qt::Key_sterling, VK_OEM_1 },
        { 48, Qt::Key_Ugrave, VK_OEM_3 },
        { 49, Qt::Key_twosuperior, VK_OEM_7 },
        { 51, Qt::Key_Asterisk, VK_OEM_5 },
        { 51, Qt::Key_mu, VK_OEM_5 },
        { 58, Qt::Key_Question, VK_OEM_COMMA },
        { 59, Qt::Key_Semicolon, VK_OEM_PERIOD },
        { 60, Qt::Key_Colon, VK_OEM_2 },
        { 60, Qt::Key_Slash, VK_OEM_2 },
        { 61, Qt::Key_Exclam, VK_OEM_8 },
        { 61, Qt::Key_section, VK_OEM_8 },
    };
    for (const Entry& e : table)
        if (e.code == code && e.key == key)
            return e.vk;
    return 0;
}

struct KeyCode {
    int key;
    UINT vk;
};

// The code of the toolkit key in table, 0 when it has none there.
template<std::size_t N> UINT CodeOf(const KeyCode (&table)[N], int key)
{
    for (const KeyCode& e : table)
        if (e.key == key)
            return e.vk;
    return 0;
}

// The four codes every layout of the classic system gives by the character the key types.
UINT NamedCharacterKey(int key)
{
    static const KeyCode table[] = {
        { Qt::Key_Plus, VK_OEM_PLUS },
        { Qt::Key_Comma, VK_OEM_COMMA },
        { Qt::Key_Minus, VK_OEM_MINUS },
        { Qt::Key_Period, VK_OEM_PERIOD },
    };
    return CodeOf(table, key);
}

UINT KeypadKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + (key - Qt::Key_0);
    static const KeyCode table[] = {
        { Qt::Key_Asterisk, VK_MULTIPLY },
        { Qt::Key_Plus, VK_ADD },
        { Qt::Key_Minus, VK_SUBTRACT },
        { Qt::Key_Slash, VK_DIVIDE },
        { Qt::Key_Period, VK_DECIMAL },
        { Qt::Key_Comma, VK_DECIMAL },
    };
    return CodeOf(table, key);
}

} // namespace

UINT VirtualKeyOf(const QKeyEvent& e)
{
    int key = e.key();
    if (e.modifiers() & Qt::KeypadModifier) {
        if (UINT vk = KeypadKey(key))
            return vk;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    const quint32 code = e.nativeScanCode();
    const UINT place = PositionKey(code);
    // The digit row gives the digits whatever it types unshifted (the French layout types
    // symbols and accented letters there).
    if (place >= '0' && place <= '9')
        return place;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (UINT vk = LayoutKey(code, key))
        return vk;
    if (UINT vk = NamedCharacterKey(key))
        return vk;
    if (place)
        return place; // punctuation of other layouts, and the letters of non-Latin ones
    auto it = Table().find(key);
    return it == Table().end() ? 0 : it->second;
}

} // namespace tlv::win::detail
