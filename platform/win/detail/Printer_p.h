// The printer side of the layer shared by printer DCs and the print dialogs: turning a printer
// choice (device name, PDF output, DEVMODE) into a toolkit printer and back. Private.
#pragma once

#include "win/Printer.h"

#include <string>

class QPrinter;

namespace tlv::win::detail {

// Points printer at a PDF file (output not empty), at the named printer, or at the default printer
// (device empty); false when that printer does not exist or there is none.
bool SelectPrinter(QPrinter& printer, const std::string& device, const std::string& output);
// The page margins the layer keeps in a DEVMODE's driver data (dmDriverExtra bytes after dmSize),
// in hundredths of a millimetre, so that the margins of Print Setup reach the printer DC.
struct DevModeMargins {
    char tag[4] = { 'T', 'L', 'V', 'M' };
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
// Applies the fields dm marks, and the margins of its driver data when dmDriverExtra says the
// bytes are there; the device name in dm is not used (the caller selects the printer).
void ApplyDevMode(QPrinter& printer, const DEVMODE& dm);
// The printer's settings as a DEVMODE, every field marked (no driver data).
DEVMODE DevModeOf(const QPrinter& printer);
// The printer's margins as driver data.
DevModeMargins MarginsOf(const QPrinter& printer);
// The name a PDF file "printer" shows under.
inline constexpr const char* kPdfDeviceName = "Print to File (PDF)";

// Deletes a printer or preview DC; false for other DCs (DeleteDC then handles them).
bool DeletePrinterDC(HDC hdc);

} // namespace tlv::win::detail
