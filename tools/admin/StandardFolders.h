// The standard folders of a profile's default store, made as the program makes them at start: the
// IPM subtree under the root, Deleted Mail, Outbox and Sent Mail under it (recorded in the store's
// properties) and the Inbox, registered as the receive folder of "IPM" (and of reports).
#pragma once

#include "mapi/Provider.h"

#include <string>
#include <vector>

namespace tlv::admin {

struct SStandardFolders {
    std::vector<BYTE> ipmSubtree, wastebasket, outbox, sentMail, inbox;
};

// Makes the missing standard folders of the store (opened for writing) and gives their entry
// identifiers. out *error: what failed.
HRESULT HrEnsureStandardFolders(IMsgStore* lpMDB, SStandardFolders& folders, std::string& error);

// An entry identifier property of an object as bytes; empty when absent.
std::vector<BYTE> BinaryProp(IMAPIProp* lpProp, ULONG ulPropTag);

} // namespace tlv::admin
