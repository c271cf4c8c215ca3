// The one place that registers the layer's built-in window classes, called before the first class
// lookup.
#include "win/detail/Window_p.h"

#include "win/detail/Mdi_p.h"

namespace tlv::win::detail {

void RegisterBuiltinClasses()
{
    RegisterMdiClientClass();
}

} // namespace tlv::win::detail
