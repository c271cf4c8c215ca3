// libFuzzer target for the windowing layer's readers of compiled resources: any bytes given as a menu,
// an accelerator table, a bitmap or a cursor must load or be refused, never read out of bounds.
#include "win/Win32.h"
#include "win/detail/Accelerator_p.h"
#include "win/detail/Menu_p.h"
#include "win/detail/ResourceImage_p.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that the sanitizer sees any read past the end.
    std::vector<BYTE> bytes(data, data + size);
    if (HMENU menu = tlv::win::LoadMenuFromBytes(bytes.data(), bytes.size()))
        DestroyMenu(menu);
    if (HACCEL accel = tlv::win::LoadAcceleratorsFromBytes(bytes.data(), bytes.size()))
        DestroyAcceleratorTable(accel);
    tlv::win::detail::DecodeBitmapResource(bytes.data(), bytes.size());
    QImage image;
    QPoint hot;
    tlv::win::detail::DecodeCursorResource(bytes.data(), bytes.size(), image, hot);
    return 0;
}
