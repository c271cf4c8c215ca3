// libFuzzer target for the post office's byte form of queued messages: any bytes must be refused
// or decode to a message whose encoding decodes again to the same encoding.
#include "mapi/postoffice/MessageCodec.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tlv::mapi::postoffice;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SMessageImage m;
    if (DecodeMessage(data, size, m) != DecodeError::None)
        return 0;
    std::vector<BYTE> once = EncodeMessage(m);
    SMessageImage again;
    if (DecodeMessage(once.data(), once.size(), again) != DecodeError::None || EncodeMessage(again) != once)
        std::abort();
    return 0;
}
