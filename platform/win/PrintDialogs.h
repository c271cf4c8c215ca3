// The Print, Print Setup and Page Setup dialogs over the toolkit's print dialogs: the user picks a
// printer of the system's print service or "Print to File (PDF)" with a file name, the pages and
// copies; the choice comes back as DEVMODE and DEVNAMES blocks and, when asked, a printer DC.
#pragma once

#include "win/GlobalMemory.h"
#include "win/Printer.h"
#include "win/WindowTypes.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

using LPPRINTHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

// hDevMode and hDevNames are GlobalAlloc blocks owned by the caller: given, they preselect the
// printer and its settings; on OK they are replaced by new blocks (the old ones are freed).
struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode; // in/out: a DEVMODE
    HGLOBAL hDevNames; // in/out: a DEVNAMES; its output is the PDF path when printing to file
    HDC hDC; // out with PD_RETURNDC: a printer DC for the choice (the caller deletes it)
    DWORD Flags; // in/out: PD_ALLPAGES, PD_PAGENUMS or PD_SELECTION come back; PD_PRINTTOFILE for PDF
    WORD nFromPage; // in/out with PD_PAGENUMS
    WORD nToPage;
    WORD nMinPage; // the range the user may ask for
    WORD nMaxPage;
    WORD nCopies; // out: 1; the copies are the printer's (DEVMODE dmCopies)
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook; // not used
    LPPRINTHOOKPROC lpfnSetupHook; // not used
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
using LPPRINTDLG = PRINTDLG*;

// Runs the Print dialog, or the Print Setup dialog with PD_PRINTSETUP; PD_RETURNDEFAULT shows none
// and returns the default printer; without any printer it returns TRUE with "Print to File (PDF)"
// and no file (CommDlgExtendedError PDERR_NODEFAULTPRN), a choice that previews but cannot print.
// FALSE on Cancel (CommDlgExtendedError 0) or failure.
BOOL PrintDlg(LPPRINTDLG lppd);

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_MARGINS 0x00000002
#define PSD_RETURNDEFAULT 0x00000400

struct PAGESETUPDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode; // in/out as in PRINTDLG
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize; // out: the sheet, in the units of the flags
    RECT rtMinMargin;
    RECT rtMargin; // in with PSD_MARGINS, out: the margins chosen
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPageSetupHook;
    LPPRINTHOOKPROC lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
};
using LPPAGESETUPDLG = PAGESETUPDLG*;

// Runs the Page Setup dialog (paper, orientation, margins) for the printer of hDevNames (default:
// the system's default printer). Units: PSD_INHUNDREDTHSOFMILLIMETERS, else thousandths of an inch.
BOOL PageSetupDlg(LPPAGESETUPDLG lppsd);
