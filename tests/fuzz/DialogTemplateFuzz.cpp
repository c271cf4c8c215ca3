// libFuzzer target for the dialog template reader: any bytes given as a dialog template must be read
// or refused, never read out of bounds.
#include "win/detail/DialogTemplate_p.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::vector<std::uint8_t> bytes(data, data + size);
    tlv::win::detail::ParseDialogTemplate(bytes.data(), bytes.size());
    return 0;
}
