// Test support for modal loops: a callback that runs once each modal window of the layer (dialog
// box, message box) is up, so that a test can click, type or end it and never blocks.
#pragma once

#include "win/WindowTypes.h"

#include <functional>

namespace tlv::win {

using ModalHook = std::function<void(HWND hwndModal)>;

// Installs the hook for every modal loop that starts from now on (an empty function removes it);
// returns the hook it replaces. Nested modal loops call it again with their own window.
ModalHook SetModalHook(ModalHook hook);

} // namespace tlv::win
