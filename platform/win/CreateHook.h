// The creation hook: lets a class library attach its own object to every new window before the
// window's procedure gets its first message, as a computer-based-training hook does on Windows.
#pragma once

#include "win/WindowTypes.h"

namespace tlv::win {

// Called by CreateWindowEx (and everything built on it, dialogs included) once the new window's
// handle is valid and before WM_NCCREATE; the hook may subclass the window. pcs describes the
// creation. NULL removes the hook; returns the previous one.
using CreateHook = void (*)(HWND hWnd, const CREATESTRUCT* pcs);
CreateHook SetCreateHook(CreateHook hook);

namespace detail {
void RunCreateHook(HWND hWnd, const CREATESTRUCT* pcs);
} // namespace detail

} // namespace tlv::win
