// PrintDlg and PageSetupDlg over QPrintDialog, the layer's Print Setup dialog and QPageSetupDialog: the
// DEVMODE/DEVNAMES blocks preselect a toolkit printer, the toolkit dialog runs modally under the layer's
// modal hook, and the printer it leaves is written back into new blocks.
#include "win/PrintDialogs.h"

#include "win/CommDlgError.h"
#include "win/detail/PrintSetupDialog_p.h"
#include "win/detail/Printer_p.h"
#include "win/detail/ToolkitDialog_p.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <cstring>
#include <string>

namespace tlv::win::detail {
namespace {

// Runs the print, setup and page dialogs on a temporary QPrinter and carries the choice in and out
// through two global memory blocks. PreparePrinter selects the printer from the names block and
// then applies the DEVMODE, the dialog edits that QPrinter, and StoreChoice replaces the caller's
// blocks with new ones made from it. FinishPrintDlg may then open a DC from the new DEVMODE, so
// the blocks must be stored before it runs. A cancelled dialog returns before StoreChoice and
// leaves the caller's handles as they were.
struct Names {
    std::string device;
    std::string output;
};

// Copies the strings out, so nothing points into the block once it is unlocked. A null handle, a
// failed lock or a block shorter than the header gives empty names, which SelectPrinter takes as a
// request for the default printer.
Names ReadDevNames(HGLOBAL hDevNames)
{
    Names names;
    if (!hDevNames)
        return names;
    const auto* p = static_cast<const char*>(GlobalLock(hDevNames));
    if (!p)
        return names;
    const SIZE_T size = GlobalSize(hDevNames);
    const auto* dn = reinterpret_cast<const DEVNAMES*>(p);
    // Offsets count bytes from the start of the block. One that falls inside the header or past
    // the end gives an empty string, and strnlen stops at the block's end if the terminator is
    // missing.
    auto at = [&](WORD offset) {
        if (offset < sizeof(DEVNAMES) || offset >= size)
            return std::string();
        return std::string(p + offset, strnlen(p + offset, size - offset));
    };
    if (size >= sizeof(DEVNAMES)) {
        names.device = at(dn->wDeviceOffset);
        names.output = at(dn->wOutputOffset);
    }
    GlobalUnlock(hDevNames);
    return names;
}

// Builds the header followed by three terminated strings; the caller owns the block. Only a PDF
// printer gets an output name, because SelectPrinter switches to PDF for any output that is not
// empty.
HGLOBAL MakeDevNames(const QPrinter& printer)
{
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    const std::string driver = "winspool";
    const std::string device = pdf ? kPdfDeviceName : printer.printerName().toStdString();
    const std::string output = pdf ? printer.outputFileName().toStdString() : std::string();
    // The 3 counts the terminators of the three strings.
    const size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    HGLOBAL h = GlobalAlloc(GHND, size);
    auto* p = static_cast<char*>(GlobalLock(h));
    if (!p)
        return nullptr;
    auto* dn = reinterpret_cast<DEVNAMES*>(p);
    size_t at = sizeof(DEVNAMES);
    // Appends a string with its terminator and returns where it starts. After an 8-byte header,
    // "winspool" lands at offset 8 and the device name at 17.
    auto put = [&](const std::string& s) {
        std::memcpy(p + at, s.c_str(), s.size() + 1);
        const WORD offset = static_cast<WORD>(at);
        at += s.size() + 1;
        return offset;
    };
    dn->wDriverOffset = put(driver);
    dn->wDeviceOffset = put(device);
    dn->wOutputOffset = put(output);
    dn->wDefault = !pdf && printer.printerName() == QPrinterInfo::defaultPrinterName() ? DN_DEFAULTPRN : 0;
    GlobalUnlock(h);
    return h;
}

// The settings with the margins as driver data after them.
HGLOBAL MakeDevMode(const QPrinter& printer)
{
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODE) + sizeof(DevModeMargins));
    auto* dm = static_cast<DEVMODE*>(GlobalLock(h));
    if (!dm)
        return nullptr;
    *dm = DevModeOf(printer);
    // Set after the struct assignment, which would otherwise reset it to 0. Readers look for the
    // margins dmSize bytes into the block and only when this length covers them.
    dm->dmDriverExtra = sizeof(DevModeMargins);
    const DevModeMargins margins = MarginsOf(printer);
    std::memcpy(reinterpret_cast<char*>(dm) + dm->dmSize, &margins, sizeof margins);
    GlobalUnlock(h);
    return h;
}

// The block's DEVMODE applied to printer; driver data only when the block holds all of it.
void ApplyDevModeBlock(QPrinter& printer, HGLOBAL hDevMode)
{
    const auto* dm = static_cast<const DEVMODE*>(GlobalLock(hDevMode));
    if (!dm)
        return;
    const SIZE_T size = GlobalSize(hDevMode);
    if (size >= sizeof(DEVMODE)) {
        // ApplyDevMode reads the driver data from behind the struct, so the block must really hold
        // dmSize plus dmDriverExtra bytes.
        if (dm->dmSize >= sizeof(DEVMODE) && size >= SIZE_T(dm->dmSize) + dm->dmDriverExtra) {
            ApplyDevMode(printer, *dm);
        } else {
            // A copy that announces no driver data keeps ApplyDevMode within the struct; the plain
            // settings still apply.
            DEVMODE plain = *dm;
            plain.dmDriverExtra = 0;
            ApplyDevMode(printer, plain);
        }
    }
    GlobalUnlock(hDevMode);
}

// The printer the blocks describe, else the default printer, else PDF without a file. False when
// the blocks name a printer that is gone.
bool PreparePrinter(QPrinter& printer, HGLOBAL hDevMode, HGLOBAL hDevNames, bool* noPrinter)
{
    const Names names = ReadDevNames(hDevNames);
    *noPrinter = false;
    if (!SelectPrinter(printer, names.device, names.output)) {
        // A named printer that cannot be found is a failure. Without a name it means that the
        // system has no default printer, and PDF without a file takes its place.
        if (!names.device.empty())
            return false;
        *noPrinter = true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
    }
    // Comes after the selection, so the settings go to the printer just chosen, the PDF fallback
    // included. The device name inside the DEVMODE plays no part in the choice.
    if (hDevMode)
        ApplyDevModeBlock(printer, hDevMode);
    return true;
}

// Takes the handles by reference, because the old blocks are freed and new ones put in their
// place. Copies of the old handles are dangling afterwards, and a block that cannot be made leaves
// null.
void StoreChoice(const QPrinter& printer, HGLOBAL& hDevMode, HGLOBAL& hDevNames)
{
    if (hDevMode)
        GlobalFree(hDevMode);
    if (hDevNames)
        GlobalFree(hDevNames);
    hDevMode = MakeDevMode(printer);
    hDevNames = MakeDevNames(printer);
}

HDC DCOf(const QPrinter& printer, HGLOBAL hDevMode)
{
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
    const DEVMODE own = DevModeOf(printer);
    const auto* locked = hDevMode && GlobalSize(hDevMode) >= sizeof(DEVMODE)
        ? static_cast<const DEVMODE*>(GlobalLock(hDevMode))
        : nullptr;
    // CreateDC may read driver data behind the struct. A block shorter than its own sizes announce
    // is passed over for own, which has no driver data.
    const DEVMODE* dm
        = locked && GlobalSize(hDevMode) >= SIZE_T(locked->dmSize) + locked->dmDriverExtra ? locked : &own;
    HDC hdc = nullptr;
    if (pdf) {
        // A PDF printer without a file still measures; StartDoc on it fails.
        const std::string file = printer.outputFileName().toStdString();
        hdc = CreateDC("winspool", kPdfDeviceName, file.empty() ? "" : file.c_str(), dm);
    } else {
        const std::string device = printer.printerName().toStdString();
        hdc = CreateDC("winspool", device.c_str(), nullptr, dm);
    }
    // The lock must last until CreateDC has returned, since dm may point into the block.
    if (locked)
        GlobalUnlock(hDevMode);
    return hdc;
}

// Runs a dialog that chooses the printer; once it is accepted the printer prints to the file chosen,
// if any, and the caller's device handles hold the choice.
bool RunPrinterDialog(QDialog& dialog, QPrinter& printer, LPPRINTDLG lppd)
{
    ToolkitChoice choice;
    if (!RunToolkitDialog(dialog, lppd->hwndOwner, &choice))
        return false;
    // Switching to PDF before StoreChoice makes the new blocks, and a DC opened from them,
    // describe the file.
    if (choice.printFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*choice.printFile));
    }
    StoreChoice(printer, lppd->hDevMode, lppd->hDevNames);
    return true;
}

// The flags, copies and DC that every accepted PrintDlg returns.
BOOL FinishPrintDlg(LPPRINTDLG lppd, const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        lppd->Flags |= PD_PRINTTOFILE;
    // The real count travels in dmCopies, so a caller that repeats its output nCopies times does
    // not multiply it.
    lppd->nCopies = 1;
    if (lppd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        lppd->hDC = DCOf(printer, lppd->hDevMode);
        // The new blocks are already in the struct here, so the caller owns them even when this
        // fails.
        if (!lppd->hDC) {
            tlv::win::SetCommDlgExtendedError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace
} // namespace tlv::win::detail

using namespace tlv::win::detail;

BOOL PrintDlg(LPPRINTDLG lppd)
{
    if (!tlv::win::AcceptDialogStruct(lppd))
        return FALSE;
    QPrinter printer(QPrinter::HighResolution);
    bool noPrinter = false;
    // The caller's blocks are withheld from the selection, which leaves the names empty and so
    // picks the default printer. StoreChoice still frees and replaces them.
    const bool defaults = lppd->Flags & PD_RETURNDEFAULT;
    if (!PreparePrinter(
            printer, defaults ? nullptr : lppd->hDevMode, defaults ? nullptr : lppd->hDevNames, &noPrinter)) {
        tlv::win::SetCommDlgExtendedError(PDERR_PRINTERNOTFOUND);
        return FALSE;
    }
    if (defaults) {
        StoreChoice(printer, lppd->hDevMode, lppd->hDevNames);
        if (noPrinter)
            tlv::win::SetCommDlgExtendedError(PDERR_NODEFAULTPRN);
    } else {
        if (lppd->Flags & PD_PAGENUMS)
            printer.setFromTo(lppd->nFromPage, lppd->nToPage);
        const bool setup = lppd->Flags & PD_PRINTSETUP;
        if (setup) {
            // This path returns before the range flags are rebuilt, so PD_PAGENUMS and
            // PD_SELECTION come back as they went in.
            PrintSetupDialog dialog(printer);
            if (!RunPrinterDialog(dialog, printer, lppd))
                return FALSE;
            return FinishPrintDlg(lppd, printer);
        }
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle("Print");
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
        if (!(lppd->Flags & (PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE)))
            options |= QAbstractPrintDialog::PrintToFile;
        if (!setup) {
            options |= QAbstractPrintDialog::PrintCollateCopies;
            if (!(lppd->Flags & PD_NOPAGENUMS))
                options |= QAbstractPrintDialog::PrintPageRange;
            if (!(lppd->Flags & PD_NOSELECTION))
                options |= QAbstractPrintDialog::PrintSelection;
            // A minimum of 0 or a reversed range sets no limits in the dialog.
            if (lppd->nMinPage && lppd->nMaxPage >= lppd->nMinPage)
                dialog.setMinMax(lppd->nMinPage, lppd->nMaxPage);
            if (lppd->Flags & PD_SELECTION)
                dialog.setPrintRange(QAbstractPrintDialog::Selection);
            else if (lppd->Flags & PD_PAGENUMS)
                dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        }
        // setOptions replaces the whole set, which is why the options are gathered first.
        dialog.setOptions(options);
        if (!RunPrinterDialog(dialog, printer, lppd))
            return FALSE;
        if (!setup) {
            // Cleared so that they report the outcome and not the request: the range flags are set
            // again below, PD_PRINTTOFILE in FinishPrintDlg. All pages means that neither range
            // flag is set.
            lppd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE);
            switch (printer.printRange()) {
            case QPrinter::PageRange:
                lppd->Flags |= PD_PAGENUMS;
                lppd->nFromPage = static_cast<WORD>(printer.fromPage());
                lppd->nToPage = static_cast<WORD>(printer.toPage());
                break;
            case QPrinter::Selection:
                lppd->Flags |= PD_SELECTION;
                break;
            default:
                break;
            }
        }
    }
    return FinishPrintDlg(lppd, printer);
}

BOOL PageSetupDlg(LPPAGESETUPDLG lppsd)
{
    if (!tlv::win::AcceptDialogStruct(lppsd))
        return FALSE;
    QPrinter printer(QPrinter::HighResolution);
    bool noPrinter = false;
    if (!PreparePrinter(printer, lppsd->hDevMode, lppsd->hDevNames, &noPrinter)) {
        tlv::win::SetCommDlgExtendedError(PDERR_PRINTERNOTFOUND);
        return FALSE;
    }
    const bool mm = lppsd->Flags & PSD_INHUNDREDTHSOFMILLIMETERS;
    const QPageLayout::Unit unit = mm ? QPageLayout::Millimeter : QPageLayout::Inch;
    // Struct units per toolkit unit: 2540 hundredths of a millimetre are 25.4 mm, and 1000
    // thousandths are one inch.
    const double perUnit = mm ? 100.0 : 1000.0;
    // Set after the DEVMODE was applied, so these margins replace the ones stored in its driver
    // data.
    if (lppsd->Flags & PSD_MARGINS) {
        const RECT& m = lppsd->rtMargin;
        printer.setPageMargins(
            QMarginsF(m.left / perUnit, m.top / perUnit, m.right / perUnit, m.bottom / perUnit), unit);
    }
    // Unlike in PrintDlg, the caller's blocks still select the printer with PSD_RETURNDEFAULT; the
    // flag just skips the dialog, and the results below are filled in either way.
    if (!(lppsd->Flags & PSD_RETURNDEFAULT)) {
        QPageSetupDialog dialog(&printer);
        dialog.setWindowTitle("Page Setup");
        if (!RunToolkitDialog(dialog, lppsd->hwndOwner, nullptr))
            return FALSE;
    }
    StoreChoice(printer, lppsd->hDevMode, lppsd->hDevNames);
    const QPageLayout layout = printer.pageLayout();
    // fullRect takes the orientation into account, so an A4 sheet in landscape comes back as 29700
    // by 21000 in hundredths of a millimetre.
    const QSizeF paper = layout.fullRect(unit).size();
    lppsd->ptPaperSize
        = { LONG(std::lround(paper.width() * perUnit)), LONG(std::lround(paper.height() * perUnit)) };
    const QMarginsF margins = layout.margins(unit);
    lppsd->rtMargin
        = { LONG(std::lround(margins.left() * perUnit)), LONG(std::lround(margins.top() * perUnit)),
              LONG(std::lround(margins.right() * perUnit)), LONG(std::lround(margins.bottom() * perUnit)) };
    return TRUE;
}
