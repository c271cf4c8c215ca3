// The names the resource compiler knows by itself have the values of the windowing layer's declarations,
// so a style or key written in a script means what the layer will read.
#include "Symbols.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"

#include <gtest/gtest.h>

namespace {

// Looks names up in the resource compiler and compares the answers with the values the windowing
// headers declare. The first test builds a table of name and value pairs from those constants and
// asks BuiltinSymbol for each name. The second fixes two results of PredefinedClass and checks
// names that both lookups must refuse. The comparison runs one way: a name the compiler knows but
// the table lacks goes unnoticed, so a new style or key needs its own row here.
TEST(RcSymbols, BuiltinNamesMatchTheWindowingLayer)
{
// The # operator takes the argument's spelling before macro expansion, while the second use gives
// its value, so the name and the number in a row cannot drift apart. Calling N through another
// macro would turn an already expanded constant into text.
#define N(name)                                                                                              \
    {                                                                                                        \
#name, static_cast < std::uint32_t>(name)                                                            \
    }
    // Styles and key codes are brought to one unsigned 32-bit type, so a style that uses the top
    // bit is not compared as a negative number.
    const struct {
        const char* name;
        std::uint32_t value;
    } names[] = {
        N(WS_OVERLAPPED),
        N(WS_POPUP),
        N(WS_CHILD),
        N(WS_MINIMIZE),
        N(WS_VISIBLE),
        N(WS_DISABLED),
        N(WS_CLIPSIBLINGS),
        N(WS_CLIPCHILDREN),
        N(WS_MAXIMIZE),
        N(WS_CAPTION),
        N(WS_BORDER),
        N(WS_DLGFRAME),
        N(WS_VSCROLL),
        N(WS_HSCROLL),
        N(WS_SYSMENU),
        N(WS_THICKFRAME),
        N(WS_GROUP),
        N(WS_TABSTOP),
        N(WS_MINIMIZEBOX),
        N(WS_MAXIMIZEBOX),
        N(WS_TILED),
        N(WS_ICONIC),
        N(WS_SIZEBOX),
        N(WS_CHILDWINDOW),
        N(WS_OVERLAPPEDWINDOW),
        N(WS_TILEDWINDOW),
        N(WS_POPUPWINDOW),
        N(WS_EX_DLGMODALFRAME),
        N(WS_EX_NOPARENTNOTIFY),
        N(WS_EX_TOPMOST),
        N(WS_EX_ACCEPTFILES),
        N(WS_EX_TRANSPARENT),
        N(WS_EX_TOOLWINDOW),
        N(WS_EX_WINDOWEDGE),
        N(WS_EX_CLIENTEDGE),
        N(WS_EX_CONTEXTHELP),
        N(WS_EX_STATICEDGE),
        N(VK_LBUTTON),
        N(VK_RBUTTON),
        N(VK_CANCEL),
        N(VK_MBUTTON),
        N(VK_BACK),
        N(VK_TAB),
        N(VK_CLEAR),
        N(VK_RETURN),
        N(VK_SHIFT),
        N(VK_CONTROL),
        N(VK_MENU),
        N(VK_PAUSE),
        N(VK_CAPITAL),
        N(VK_ESCAPE),
        N(VK_SPACE),
        N(VK_PRIOR),
        N(VK_NEXT),
        N(VK_END),
        N(VK_HOME),
        N(VK_LEFT),
        N(VK_UP),
        N(VK_RIGHT),
        N(VK_DOWN),
        N(VK_SELECT),
        N(VK_PRINT),
        N(VK_EXECUTE),
        N(VK_SNAPSHOT),
        N(VK_INSERT),
        N(VK_DELETE),
        N(VK_HELP),
        N(VK_NUMPAD0),
        N(VK_NUMPAD1),
        N(VK_NUMPAD2),
        N(VK_NUMPAD3),
        N(VK_NUMPAD4),
        N(VK_NUMPAD5),
        N(VK_NUMPAD6),
        N(VK_NUMPAD7),
        N(VK_NUMPAD8),
        N(VK_NUMPAD9),
        N(VK_MULTIPLY),
        N(VK_ADD),
        N(VK_SEPARATOR),
        N(VK_SUBTRACT),
        N(VK_DECIMAL),
        N(VK_DIVIDE),
        N(VK_F1),
        N(VK_F2),
        N(VK_F3),
        N(VK_F4),
        N(VK_F5),
        N(VK_F6),
        N(VK_F7),
        N(VK_F8),
        N(VK_F9),
        N(VK_F10),
        N(VK_F11),
        N(VK_F12),
        N(VK_F13),
        N(VK_F14),
        N(VK_F15),
        N(VK_F16),
        N(VK_F17),
        N(VK_F18),
        N(VK_F19),
        N(VK_F20),
        N(VK_F21),
        N(VK_F22),
        N(VK_F23),
        N(VK_F24),
        N(VK_NUMLOCK),
        N(VK_SCROLL),
    };
#undef N
    for (const auto& n : names) {
        auto value = tlv::rc::BuiltinSymbol(n.name);
        // A missing name ends the test here, because the next line dereferences the optional. A
        // wrong value only records a failure, so one run reports each mismatch up to that point.
        ASSERT_TRUE(value.has_value()) << n.name;
        EXPECT_EQ(*value, n.value) << n.name;
    }
}

TEST(RcSymbols, PredefinedClassesInAnyCase)
{
    EXPECT_EQ(tlv::rc::PredefinedClass("BUTTON"), 0x80);
    EXPECT_EQ(tlv::rc::PredefinedClass("combobox"), 0x85);
    // An unknown class gives an empty result, not a zero.
    EXPECT_FALSE(tlv::rc::PredefinedClass("Tab"));
    // VK_F24 is the last function key in the table above, so 25 is the first number past the
    // range.
    EXPECT_FALSE(tlv::rc::BuiltinSymbol("VK_F25"));
    // A bare prefix with no number must not match either.
    EXPECT_FALSE(tlv::rc::BuiltinSymbol("VK_F"));
}

} // namespace
