// The "ScrollBar" window class: a stand-alone scroll bar control that tells its parent what the
// user does with WM_VSCROLL/WM_HSCROLL (lParam the control) and moves its thumb only when told to
// (SBM_SETPOS, or SetScrollPos with SB_CTL), except while the thumb is dragged.
#pragma once

#include "win/Messages.h"

#define WC_SCROLLBAR "ScrollBar"

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L

#define SBM_SETPOS 0x00E0 // wParam position, lParam redraw; returns the previous position
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2 // wParam minimum, lParam maximum
#define SBM_GETRANGE 0x00E3 // wParam, lParam: int* (out) minimum and maximum
#define SBM_ENABLE_ARROWS 0x00E4 // wParam ESB_*
#define SBM_SETRANGEREDRAW 0x00E6
