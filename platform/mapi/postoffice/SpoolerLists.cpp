// The spooler's expansion of distribution lists into their members, without cycles.
#include "mapi/postoffice/Spooler.h"

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/OneOff.h"
#include "mapi/postoffice/ContentSpool.h"
#include "mapi/postoffice/MessageCodec.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/postoffice/detail/Owners.h"
#include "mapi/postoffice/detail/SpoolerSupport.h"
#include "mapi/store/StoreProvider.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string_view>

namespace tlv::mapi::postoffice {

using tlv::mapi::Diagnostic;
using namespace detail;

// Turns one distribution list recipient into routes by reading the list's members from the address
// book and handing each to RouteOne with the same routes vector. A list that cannot be expanded
// adds a single failed route in its own name instead. The seen vector is shared by reference
// through the nested calls and, together with depth, bounds them. A list without members adds no
// route.
void CSpooler::ExpandList(const tlv::mapi::PropBag& recipient, int depth,
    std::vector<std::vector<BYTE>>& seen, std::vector<Route>& routes)
{
    std::vector<BYTE> eid = BagBinary(recipient, PR_ENTRYID);
    // The route's mailboxId stays at its default 0, which marks it as not delivered; the party is
    // the list itself because its members are not known.
    auto fail = [&](const std::string& why) {
        Route r;
        r.recipientType = BagLong(recipient, PR_RECIPIENT_TYPE, MAPI_TO);
        r.party.name = BagString(recipient, PR_DISPLAY_NAME, "distribution list");
        r.party.entryId = eid;
        r.ndrReason = MAPI_REASON_TRANSFER_IMPOSSIBLE;
        r.ndrDiag = MAPI_DIAG_DL_EXPANSION_FAILURE;
        r.why = why;
        routes.push_back(std::move(r));
    };
    for (const auto& s : seen)
        if (s == eid)
            return; // a list that contains itself is expanded once
    // Recorded before any member is routed, so a list that leads back to itself stops at the check
    // above. The entry is not removed afterwards, so a list reached by two paths is also expanded
    // once.
    seen.push_back(eid);
    IAddrBook* ab = AddressBook();
    // A list at depth 8 is still expanded; one at depth 9 fails here even without a cycle.
    if (eid.empty() || !ab || depth > 8) {
        fail(
            "The distribution list \"" + BagString(recipient, PR_DISPLAY_NAME) + "\" could not be expanded.");
        return;
    }
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    if (FAILED(ab->OpenEntry(static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), nullptr,
            0, &ulType, &lpUnk))
        || ulType != MAPI_DISTLIST) {
        // The open may have succeeded with another object type, and that reference must still be
        // released.
        if (lpUnk)
            lpUnk->Release();
        fail("The distribution list \"" + BagString(recipient, PR_DISPLAY_NAME) + "\" could not be opened.");
        return;
    }
    Ref<IMAPIContainer> list(static_cast<IMAPIContainer*>(lpUnk));
    LPMAPITABLE lpTable = nullptr;
    LPSRowSet lpRows = nullptr;
    if (FAILED(list->GetContentsTable(0, &lpTable))) {
        fail("The members of the distribution list \"" + BagString(recipient, PR_DISPLAY_NAME)
            + "\" cannot be read.");
        return;
    }
    Ref<IMAPITable> table(lpTable);
    SizedSPropTagArray(6, cols) = { 6,
        { PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_OBJECT_TYPE, PR_DISPLAY_TYPE } };
    if (FAILED(HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, &lpRows))) {
        fail("The members of the distribution list \"" + BagString(recipient, PR_DISPLAY_NAME)
            + "\" cannot be read.");
        return;
    }
    std::unique_ptr<SRowSet, void (*)(LPSRowSet)> rows(lpRows, FreeProws);
    for (ULONG i = 0; i < rows->cRows; ++i) {
        tlv::mapi::PropBag member;
        // A column the member lacks arrives as PT_ERROR; skipping it leaves the property absent
        // from the bag.
        for (ULONG j = 0; j < rows->aRow[i].cValues; ++j)
            if (PROP_TYPE(rows->aRow[i].lpProps[j].ulPropTag) != PT_ERROR)
                member.Set(rows->aRow[i].lpProps[j]);
        // Members go with the list's recipient type.
        BagSetLong(member, PR_RECIPIENT_TYPE, BagLong(recipient, PR_RECIPIENT_TYPE, MAPI_TO));
        RouteOne(member, depth + 1, seen, routes);
    }
}

} // namespace tlv::mapi::postoffice
