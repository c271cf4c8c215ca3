// The subsystem's own providers, registered once by MAPIInitialize. Each provider adds its
// registration call here.
#include "mapi/Providers.h"

namespace mapi {

void RegisterDefaultProviders() { }

} // namespace mapi
