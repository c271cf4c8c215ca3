// The 3-D controls calls: a program registers, and its dialogs' controls (or single controls)
// then draw their one-pixel borders sunken in the desktop's shadow and light colours, matching
// the toolkit's buttons, instead of flat black.
#pragma once

#include "win/WindowTypes.h"

BOOL Ctl3dRegister(HINSTANCE hInstance);
// Every control of every dialog made from now on, until Ctl3dUnregister.
BOOL Ctl3dAutoSubclass(HINSTANCE hInstance);
// hWnd (a control) alone, also outside dialogs and after Ctl3dUnregister.
BOOL Ctl3dSubclassCtl(HWND hWnd);
BOOL Ctl3dUnregister(HINSTANCE hInstance);

namespace tlv::win {
// True while Ctl3dAutoSubclass is in force.
bool Ctl3dAutoSubclassing();
} // namespace tlv::win
