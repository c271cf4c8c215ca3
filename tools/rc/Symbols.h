// The names the resource compiler knows without any #define: window, dialog and control style bits,
// virtual-key codes and the predefined control classes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tlv::rc {

// The value of a built-in name (WS_*, WS_EX_*, DS_*, ES_*, BS_*, SS_*, LBS_*, CBS_*, SBS_*, VK_*, IDOK...).
// Must match the values of the windowing layer's declarations.
std::optional<std::uint32_t> BuiltinSymbol(std::string_view name);

// The predefined class ordinal (0x80..0x85) of a class name, compared without regard to case.
std::optional<std::uint16_t> PredefinedClass(std::string_view name);

// The canonical name of a predefined class ordinal ("Button" ... "ComboBox").
std::string_view PredefinedClassName(std::uint16_t ordinal);

} // namespace tlv::rc
