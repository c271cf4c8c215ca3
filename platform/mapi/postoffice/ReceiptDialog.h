// The consent question asked before a receipt report is sent: platform/mapiui registers a dialog
// here (Send, Don't Send, and a box to remember the answer). Without a registered dialog a profile
// whose Receipts setting is "ask" sends no receipt.
#pragma once

#include "mapi/MapiTypes.h"

#include <functional>
#include <string>

namespace tlv::postoffice {

enum class ReceiptAnswer { Send, DontSend };

struct SReceiptQuestion {
    std::string profile; // the profile whose user is asked
    std::string subject; // of the message just read
    std::string senderName; // who asked for the receipt
    std::string senderAddress;
};

// out answer; out fRemember: TRUE when the user ticked the box to remember the answer (the
// profile's Receipts setting then becomes "always" or "never"). A failure counts as Don't Send.
using ReceiptDialogFn = std::function<HRESULT(
    ULONG_PTR ulUIParam, const SReceiptQuestion& question, ReceiptAnswer& answer, bool& fRemember)>;
void SetReceiptDialog(ReceiptDialogFn fn);
const ReceiptDialogFn& GetReceiptDialog();

// The profile setting that decides: "ask" (the default), "always" or "never".
inline constexpr const char* kReceiptsSetting = "Receipts";
enum class ReceiptPolicy { Ask, Always, Never };
// Unknown texts count as "ask".
ReceiptPolicy ParseReceiptPolicy(const std::string& text);

} // namespace tlv::postoffice
