// The subsystem's own providers, registered once by MAPIInitialize. Each provider adds its
// registration call here.
#include "mapi/Providers.h"
#include "mapi/store/StoreProvider.h"

namespace mapi {

void RegisterDefaultProviders() { tlv::mapi::store::RegisterStoreProvider(); }

} // namespace mapi
