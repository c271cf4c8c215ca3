// Selecting, deleting and describing GDI objects of any kind, and the stock objects.
#pragma once

#include "win/Types.h"

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

// Region types, returned by SelectObject for a region and by the clipping functions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Selects a pen, brush, font or (into a memory DC) bitmap and returns the object it replaces, or NULL
// on failure (a bitmap already selected into another DC, a colour bitmap in a DC of another kind).
// Selecting a region sets the clip region and returns the region type cast to HGDIOBJ.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Deletes an object. Stock objects are left alone; an object still selected into a DC is deleted when
// it is deselected.
BOOL DeleteObject(HGDIOBJ ho);
// Shared objects the layer owns; deleting them does nothing.
HGDIOBJ GetStockObject(int i);
// Copies the description of a bitmap (BITMAP), brush (LOGBRUSH), pen (LOGPEN) or font (LOGFONT) to pv.
// Returns the bytes written, or the size of the description when pv is NULL; 0 on failure.
int GetObject(HGDIOBJ h, int c, LPVOID pv);
DWORD GetObjectType(HGDIOBJ h);
// The object of the given OBJ_ type selected into hdc.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
