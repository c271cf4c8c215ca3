// A recipient or address-book entry as the dialogs hold it: the values Choose Names shows and
// returns, with the other values of an entry given in kept as they were; conversions from rows
// and address entries and back to the MAPI blocks the address book hands out. Private.
#pragma once

#include "mapi/Provider.h"

#include <memory>
#include <string>
#include <vector>

namespace tlv::mapiui {

struct SRecipient {
    ULONG ulRecipType = MAPI_TO;
    ULONG ulObjType = MAPI_MAILUSER;
    std::string strDisplayName;
    std::string strAddrType;
    std::string strEmailAddress;
    std::vector<BYTE> entryId;
    std::vector<BYTE> searchKey;
    // Further values of an entry given in (a MAPI block), returned unchanged besides the six above.
    std::shared_ptr<SPropValue> extras;
    ULONG cExtras = 0;

    bool SameEntry(const SRecipient& other) const;
    // "Name <address>" when an address is known, for lists of candidates.
    std::string Label() const;
};

// The columns the dialogs read from contents tables and candidate rows.
LPSPropTagArray RecipientColumns();

SRecipient RecipientFromValues(ULONG cValues, const SPropValue* lpProps);
// out: one MAPI block with PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_ENTRYID, PR_ADDRTYPE,
// PR_EMAIL_ADDRESS, PR_SEARCH_KEY (those it has), PR_OBJECT_TYPE and the kept further values.
HRESULT RecipientToValues(const SRecipient& r, bool fWithType, ULONG* lpcValues, LPSPropValue* lppProps);
// out: a new address list of the recipients, in order (free with FreePadrlist).
HRESULT BuildAdrList(const std::vector<SRecipient>& recipients, LPADRLIST* lppAdrList);

// Every entry of an address-book container (or distribution list), sorted by display name.
HRESULT ReadContainerEntries(IMAPIContainer* lpContainer, std::vector<SRecipient>& out);
// The values of the entry with this identifier, read from the address book.
HRESULT ReadEntry(IAddrBook* lpAdrBook, const std::vector<BYTE>& entryId, SRecipient& out);

// The string value of a tag in a value array, or empty.
std::string StringValue(ULONG cValues, const SPropValue* lpProps, ULONG ulPropTag);

} // namespace tlv::mapiui
