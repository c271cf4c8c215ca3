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
// Applies the fields dm marks; the device name in dm is not used (the caller selects the printer).
void ApplyDevMode(QPrinter& printer, const DEVMODE& dm);
// The printer's settings as a DEVMODE, every field marked.
DEVMODE DevModeOf(const QPrinter& printer);
// The name a PDF file "printer" shows under.
inline constexpr const char* kPdfDeviceName = "Print to File (PDF)";

// Deletes a printer or preview DC; false for other DCs (DeleteDC then handles them).
bool DeletePrinterDC(HDC hdc);

} // namespace tlv::win::detail
