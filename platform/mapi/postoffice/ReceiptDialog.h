// The profile setting that decides whether a receipt report is sent: "ask" (the default, through
// the receipt question registered in mapi/Hooks.h), "always" or "never".
#pragma once

#include "mapi/Hooks.h"

#include <string>

namespace tlv::mapi::postoffice {

using mapi::GetReceiptDialog;
using mapi::ReceiptAnswer;
using mapi::ReceiptDialogFn;
using mapi::SetReceiptDialog;
using mapi::SReceiptQuestion;

inline constexpr const char* kReceiptsSetting = "Receipts";
enum class ReceiptPolicy { Ask, Always, Never };
// Unknown texts count as "ask".
ReceiptPolicy ParseReceiptPolicy(const std::string& text);

// Whether a receipt is sent: yes under "always", no under "never", else the user's answer to the
// receipt question (no without a registered dialog). An answer the user asked to remember becomes
// policy and the profile's Receipts setting. in/out policy.
bool ConsentToReceipt(ReceiptPolicy& policy, const SReceiptQuestion& question);

} // namespace tlv::mapi::postoffice
