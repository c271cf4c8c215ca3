// The Receipts setting's values.
#include "mapi/postoffice/ReceiptDialog.h"

#include "mapi/Profiles.h"

namespace tlv::mapi::postoffice {

// Turns the setting's text into a policy and decides from it whether a receipt may be sent. Text
// is matched without regard to ASCII case, and anything but "always" or "never", empty text
// included, means Ask. Ask leads to the registered dialog, whose remembered answer goes into both
// the caller's policy and the profile, in words ParseReceiptPolicy reads back.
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

bool ConsentToReceipt(ReceiptPolicy& policy, const SReceiptQuestion& question)
{
    switch (policy) {
    case ReceiptPolicy::Always:
        return true;
    case ReceiptPolicy::Never:
        return false;
    case ReceiptPolicy::Ask:
        break;
    }
    const ReceiptDialogFn& dialog = GetReceiptDialog();
    // With no dialog, or one that fails, the answer is no and the policy stays Ask.
    if (!dialog)
        return false;
    ReceiptAnswer answer = ReceiptAnswer::DontSend;
    bool remember = false;
    if (FAILED(dialog(0, question, answer, remember)))
        return false;
    if (remember) {
        // Set before the profile is touched, so later calls with this policy don't ask again even
        // if the profile can't be loaded or found.
        policy = answer == ReceiptAnswer::Send ? ReceiptPolicy::Always : ReceiptPolicy::Never;
        tlv::mapi::ProfileFile file;
        if (SUCCEEDED(file.Load()) && file.Find(question.profile)) {
            // Copied because the entry is replaced by removing it and adding the changed copy.
            tlv::mapi::ProfileConfig profile = *file.Find(question.profile);
            profile.settings[kReceiptsSetting] = answer == ReceiptAnswer::Send ? "always" : "never";
            // Read before Remove, while the old entry still exists, so the default can be set
            // again after Add.
            bool wasDefault = file.DefaultProfile() == question.profile;
            if (SUCCEEDED(file.Remove(question.profile)) && SUCCEEDED(file.Add(profile))) {
                if (wasDefault)
                    file.SetDefault(question.profile);
                file.Save();
            }
        }
    }
    return answer == ReceiptAnswer::Send;
}

} // namespace tlv::mapi::postoffice
