// The registration point of the receipt consent dialog and the Receipts setting's values.
#include "mapi/postoffice/ReceiptDialog.h"

namespace tlv::postoffice {

namespace {
ReceiptDialogFn& Dialog()
{
    static ReceiptDialogFn fn;
    return fn;
}
} // namespace

void SetReceiptDialog(ReceiptDialogFn fn)
{
    Dialog() = std::move(fn);
}

const ReceiptDialogFn& GetReceiptDialog()
{
    return Dialog();
}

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

} // namespace tlv::postoffice
