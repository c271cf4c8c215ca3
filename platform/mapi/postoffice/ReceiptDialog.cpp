// The Receipts setting's values.
#include "mapi/postoffice/ReceiptDialog.h"

namespace tlv::mapi::postoffice {

ReceiptPolicy ParseReceiptPolicy(const std::string& text)
{
    std::string t;
    for (char c : text)
        t.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    if (t == "always")
        return ReceiptPolicy::Always;
    if (t == "never")
        return ReceiptPolicy::Never;
    return ReceiptPolicy::Ask;
}

} // namespace tlv::mapi::postoffice
