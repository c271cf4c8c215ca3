// Small helpers over the standard controls' messages that the dialogs use: list boxes with item
// data, the container combo box, read-only edits. The combo box and edit message numbers are the
// standard ones; they are defined here only while the windowing layer's headers do not. Private.
#pragma once

#include "win/Win32.h"

#include <string>
#include <vector>

#ifndef CB_GETCOUNT
#define CB_GETCOUNT 0x0146
#endif
#ifndef CB_GETCURSEL
#define CB_GETCURSEL 0x0147
#endif
#ifndef CB_ADDSTRING
#define CB_ADDSTRING 0x0143
#endif
#ifndef CB_RESETCONTENT
#define CB_RESETCONTENT 0x014B
#endif
#ifndef CB_SETCURSEL
#define CB_SETCURSEL 0x014E
#endif
#ifndef CB_GETITEMDATA
#define CB_GETITEMDATA 0x0150
#endif
#ifndef CB_SETITEMDATA
#define CB_SETITEMDATA 0x0151
#endif
#ifndef CBN_SELCHANGE
#define CBN_SELCHANGE 1
#endif
#ifndef EM_SETSEL
#define EM_SETSEL 0x00B1
#endif
#ifndef EM_SETREADONLY
#define EM_SETREADONLY 0x00CF
#endif
#ifndef ES_READONLY
#define ES_READONLY 0x0800L
#endif
#ifndef EN_CHANGE
#define EN_CHANGE 0x0300
#endif

namespace tlv::mapiui {

// List boxes.
int ListAdd(HWND hList, const std::string& text, LPARAM data);
void ListClear(HWND hList);
int ListCount(HWND hList);
LPARAM ListData(HWND hList, int index);
// The selected indexes of a multiple-selection list, or the one selection of a single one.
std::vector<int> ListSelection(HWND hList);
// Selects only index (a multiple-selection list loses its other selections) and shows it.
void ListSelectOnly(HWND hList, int index);
bool IsMultiSelect(HWND hList);

// Combo boxes.
int ComboAdd(HWND hCombo, const std::string& text, LPARAM data);
int ComboSelection(HWND hCombo);

} // namespace tlv::mapiui
