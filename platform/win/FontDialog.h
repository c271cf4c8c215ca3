// The Font dialog over the toolkit's font dialog: a LOGFONT in and out in screen units, as the
// classic dialog returns it (a negative height: the character height in screen pixels).
#pragma once

#include "win/Font.h"
#include "win/WindowTypes.h"

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_ENABLETEMPLATE 0x00000010
#define CF_ENABLETEMPLATEHANDLE 0x00000020
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_ANSIONLY 0x00000400
#define CF_SCRIPTSONLY CF_ANSIONLY
#define CF_NOVECTORFONTS 0x00000800
#define CF_NOSIMULATIONS 0x00001000
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_WYSIWYG 0x00008000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000

// nFontType bits.
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400
#define SCREEN_FONTTYPE 0x2000

using LPCFHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONT* lpLogFont; // in with CF_INITTOLOGFONTSTRUCT, out on OK
    int iPointSize; // out: tenths of a point
    DWORD Flags;
    COLORREF rgbColors; // kept as given: the toolkit's dialog has no colour choice
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook; // not used
    LPCSTR lpTemplateName; // not used
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType; // out: BOLD_FONTTYPE or REGULAR_FONTTYPE, ITALIC_FONTTYPE, SCREEN_FONTTYPE
    int nSizeMin; // with CF_LIMITSIZE, in points
    int nSizeMax;
};
using LPCHOOSEFONT = CHOOSEFONT*;

// Runs the Font dialog modally over hwndOwner (the modal hook gets a stand-in window, see
// win/ToolkitDialog.h). TRUE on OK with *lpLogFont filled: lfHeight = -(points * screen dpi / 72),
// lfWeight, lfItalic, and with CF_EFFECTS lfUnderline and lfStrikeOut, the face name; the other
// fields keep what the caller gave. FALSE on Cancel.
BOOL ChooseFont(LPCHOOSEFONT lpcf);
