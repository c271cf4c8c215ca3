// Modal runs of the toolkit's own dialogs (font, print, page set-up) inside the layer: each run
// has a hidden stand-in window that the modal hook receives, so tests can choose and end it. Private.
#pragma once

#include "win/WindowTypes.h"

#include <optional>
#include <string>

class QDialog;

namespace tlv::win::detail {

// What a test chose through the stand-in window, applied by the dialog's caller after an accepted run.
struct ToolkitChoice {
    std::optional<std::string> printFile; // print to this PDF file
};

// Runs dialog modally over hwndOwner's top-level window (NULL: none). The modal hook gets the
// stand-in window; WM_COMMAND IDOK/IDCANCEL or WM_CLOSE to it end the dialog. True when accepted.
bool RunToolkitDialog(QDialog& dialog, HWND hwndOwner, ToolkitChoice* choice);
// The toolkit dialog a stand-in window runs (NULL for any other window), for tests that fill it in.
QDialog* ToolkitDialogOf(HWND hwndStandIn);

} // namespace tlv::win::detail
