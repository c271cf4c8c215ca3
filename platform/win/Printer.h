// Printer device contexts: CreateDC for a printer of the system's print service or a PDF file, the
// document and page calls that drive a print run, the device modes and names that carry a printer
// choice, and preview DCs whose pages are recorded and shown scaled instead of printed.
#pragma once

#include "win/DeviceContext.h"
#include "win/Types.h"

// GetLastError after CreateDC names a printer the print service does not know.
#define ERROR_INVALID_PRINTER_NAME 1801L

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// DEVMODE dmFields bits: which members hold a choice.
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_COPIES 0x00000100L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_COLLATE 0x00008000L

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13

#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

// A printer's settings. Paper lengths and widths are in tenths of a millimetre; dmPaperSize 0 with
// DM_PAPERLENGTH | DM_PAPERWIDTH asks for a custom sheet.
struct DEVMODE {
    CHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality; // dots per inch along x when positive
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    CHAR dmFormName[CCHFORMNAME];
};
using LPDEVMODE = DEVMODE*;

// A printer's names: offsets (in characters from the structure's start) of the driver, device
// (the printer's name) and output port strings that follow the structure. An output that is a
// path prints to that PDF file; DN_DEFAULTPRN marks the system's default printer.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
using LPDEVNAMES = DEVNAMES*;
#define DN_DEFAULTPRN 0x0001

struct DOCINFO {
    int cbSize;
    LPCSTR lpszDocName; // the job's title
    LPCSTR lpszOutput; // a PDF file to print to instead of the DC's output; NULL keeps it
    LPCSTR lpszDatatype;
    DWORD fwType;
};
using LPDOCINFO = DOCINFO*;

// Return value of the document and page calls on failure (they return a positive value otherwise).
#define SP_ERROR (-1)

// A printer DC. lpszOutput names a PDF file to print to (the device is then only a name); device
// "Print to File (PDF)" without an output measures like a PDF file but cannot start a document
// until StartDoc names the file; else lpszDevice names a printer of the system's print service,
// NULL or "" the default printer.
// lpszDriver "DISPLAY" gives a DC that measures like the screen instead (CreateCompatibleDC(NULL));
// other driver names are not used. lpInitData (may be NULL) gives paper, orientation, copies and the like.
// The DC answers GetDeviceCaps at once (HORZRES/VERTRES: the printable area in device pixels,
// PHYSICALWIDTH/HEIGHT the sheet, PHYSICALOFFSETX/Y where the printable area starts on it); its
// origin is the printable area's top-left. Drawing shows only between StartPage and EndPage.
// NULL when the printer does not exist (GetLastError ERROR_INVALID_PRINTER_NAME).
HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const DEVMODE* lpInitData);

// Begins the document (the print job; for PDF the file). Returns a job number > 0, SP_ERROR when
// the output cannot be opened or a document is already open.
int StartDoc(HDC hdc, const DOCINFO* lpdi);
// Ends the document; the job goes to the printer (the PDF file is complete). SP_ERROR when none is open.
int EndDoc(HDC hdc);
// Drops the document: nothing is printed and a partial PDF file is removed.
int AbortDoc(HDC hdc);
// Begins a page (the next sheet); the DC keeps its objects and mapping from page to page.
int StartPage(HDC hdc);
int EndPage(HDC hdc);

namespace tlv::win {

// A DC with the metrics of printer DC hdcPrinter (resolution, printable area, sheet) whose pages are
// recorded, not printed: each StartPage/EndPage pair adds one page. Delete it with DeleteDC. NULL
// when hdcPrinter is not a printer DC. StartDoc, EndDoc and AbortDoc do nothing on it.
HDC CreatePreviewDC(HDC hdcPrinter);
// The pages recorded so far; ClearPreviewPages forgets them.
int GetPreviewPageCount(HDC hdcPreview);
void ClearPreviewPages(HDC hdcPreview);
// Draws recorded page nPage (from 0) on hdcTarget, scaled so that the whole sheet fills lprcSheet
// (hdcTarget's logical coordinates), clipped to the sheet. FALSE for a page not recorded.
BOOL PlayPreviewPage(HDC hdcPreview, int nPage, HDC hdcTarget, const RECT* lprcSheet);

} // namespace tlv::win
