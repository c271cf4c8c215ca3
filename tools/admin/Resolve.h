// Name resolution for telvane-admin send, as the program's Check Names does it: every typed name
// goes through IAddrBook::ResolveName; names it cannot resolve alone are collected with their
// candidates (the tool stands in for the resolution dialog and chooses none of them).
#pragma once

#include "mapi/Provider.h"

#include <string>
#include <vector>

namespace tlv::admin {

struct STypedRecipient {
    std::string text; // as the user typed it
    ULONG ulRecipientType = MAPI_TO;
};

struct SUnresolved {
    std::string text;
    std::vector<std::string> candidates; // "Display Name <address>"
};

// Splits a comma-separated list of names or addresses; empty items are dropped.
std::vector<std::string> SplitRecipientList(const std::string& list);

// Resolves the recipients. out *lppAdrList: the resolved list (MAPIAllocateBuffer blocks, freed
// with FreePadrlist) on success. out unresolved: the names that are ambiguous or unknown, when
// ResolveName fails with MAPI_E_AMBIGUOUS_RECIP or MAPI_E_NOT_FOUND.
HRESULT HrResolveRecipients(IAddrBook* lpAdrBook, const std::vector<STypedRecipient>& typed,
    LPADRLIST* lppAdrList, std::vector<SUnresolved>& unresolved);

} // namespace tlv::admin
