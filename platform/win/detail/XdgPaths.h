// The layer's per-user folders: the XDG configuration and state homes with their defaults, and
// the program's own folder inside each. Private to the windowing layer.
#pragma once

#include <filesystem>

namespace tlv::win::detail {

// $XDG_CONFIG_HOME/telvane, or ~/.config/telvane; a relative XDG value is ignored, as XDG asks.
std::filesystem::path ConfigDir();
// $XDG_STATE_HOME/telvane, or ~/.local/state/telvane.
std::filesystem::path StateDir();

} // namespace tlv::win::detail
