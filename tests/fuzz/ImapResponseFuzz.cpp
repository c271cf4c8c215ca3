// libFuzzer target for what the IMAP client takes from a server: response parts (atoms, strings,
// literals, lists), status codes, uid sets, dates and folder names in modified UTF-7, and what it
// makes of names and strings it sends back.
#include "mapi/imap/ImapClient.h"
#include "mapi/imap/detail/ImapWire.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tlv::mapi::imap;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

size_t CountItems(const std::vector<detail::SItem>& items)
{
    size_t n = items.size();
    for (const detail::SItem& i : items)
        n += CountItems(i.items);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::vector<detail::SItem> items;
    if (detail::ParseItems(input, items))
        Check(CountItems(items) <= input.size());
    const detail::SRespText text = detail::ParseRespText(input);
    Check(text.code.size() + text.args.size() + text.text.size() <= input.size());
    Check(detail::LiteralAtEnd(input) <= static_cast<int64_t>(1) << 40);

    std::vector<uint32_t> uids;
    if (detail::ParseUidSet(input, uids, 100000, 1000000)) {
        Check(uids.size() <= 1000000);
        for (uint32_t u : uids)
            Check(u >= 1 && u <= 100000);
        std::vector<uint32_t> again;
        Check(detail::ParseUidSet(detail::UidSet(uids), again));
    }
    int64_t seconds = 0;
    if (detail::ParseInternalDate(input, seconds)) {
        int64_t back = 0;
        Check(detail::ParseInternalDate(detail::FormatInternalDate(seconds), back) && back == seconds);
    }

    // Whatever a name holds, what goes on the wire is printable ASCII and comes back as sent.
    const std::string wire = EncodeFolderName(input);
    for (char c : wire)
        Check(c >= 0x20 && c <= 0x7E);
    std::string decoded;
    Check(DecodeFolderName(wire, decoded));
    Check(EncodeFolderName(decoded) == wire);
    if (DecodeFolderName(input, decoded))
        Check(DecodeFolderName(EncodeFolderName(decoded), decoded));

    // A quoted string parses back to exactly its text.
    if (detail::IsQuotable(input)) {
        std::vector<detail::SItem> quoted;
        Check(detail::ParseItems(detail::Quoted(input), quoted) && quoted.size() == 1
            && quoted[0].text == input);
    }
    return 0;
}
