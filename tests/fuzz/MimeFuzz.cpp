// libFuzzer target for the MIME codec: any bytes must be read without a fault, attachment names
// must be plain file names, and what was read must write and read again.
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeReports.h"

#include "mapi/PropTags.h"

#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tlv::mapi::mime;
using tlv::mapi::postoffice::SMessageImage;

static void CheckNames(const SMessageImage& m)
{
    for (const auto& a : m.attachments) {
        std::string name = tlv::mapi::postoffice::BagString(a.props, PR_ATTACH_LONG_FILENAME);
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == ".."
            || (!name.empty() && name[0] == '.'))
            std::abort();
        if (a.embedded)
            CheckNames(*a.embedded);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A GLib critical warning is a misuse of GMime: fail on it.
    static bool once
        = (g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)),
            true);
    (void)once;
    std::vector<SMessageImage> messages;
    if (FAILED(HrDecodeMail(reinterpret_cast<const char*>(data), size, messages)))
        return 0;
    for (const SMessageImage& m : messages) {
        CheckNames(m);
        std::string text;
        if (FAILED(HrEncodeMime(m, text)))
            std::abort();
        SMessageImage again;
        if (FAILED(HrDecodeMime(text.data(), text.size(), again)))
            std::abort();
    }
    return 0;
}
