// Device contexts: memory DCs over bitmaps, their saved states and the capabilities of the device
// behind a DC. Window DCs come from BeginPaint and GetDC.
#pragma once

#include "win/Types.h"

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RASTERCAPS 38
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// TECHNOLOGY values.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// A memory DC like hdc (NULL: like the screen). It starts with a 1x1 monochrome bitmap selected;
// select a bitmap into it to draw on that bitmap.
HDC CreateCompatibleDC(HDC hdc);
// Deletes a DC made by CreateCompatibleDC or CreateDC (a printer DC: an unfinished document is
// aborted); its selected objects are deselected, not deleted.
BOOL DeleteDC(HDC hdc);

// Pushes the DC's state (selected objects, colours, modes, mapping, clipping, current position);
// returns the new depth of the stack (1 for the first save) or 0 on failure.
int SaveDC(HDC hdc);
// Pops back to the state saved at depth nSavedDC, or to the nth last one when it is negative.
BOOL RestoreDC(HDC hdc, int nSavedDC);

// A memory DC answers for the device it was made compatible with (the screen for NULL), not for the
// bitmap selected into it.
int GetDeviceCaps(HDC hdc, int index);
