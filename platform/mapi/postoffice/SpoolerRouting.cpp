// The spooler's routing: which mailboxes of the post office each recipient of a message reaches.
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

// Adds exactly one route to routes, on failure too, so that a recipient who cannot be reached can
// still be reported on. The checks run in order: empty address, address type, domain, mailbox,
// enabled. Only the last branch sets mailboxId; the submission code tells a failed route by a
// mailboxId of 0.
void CSpooler::RouteAddress(const tlv::mapi::PropBag& recipient, const std::string& addrType,
    const std::string& address, std::vector<Route>& routes)
{
    Route r;
    r.recipientType = BagLong(recipient, PR_RECIPIENT_TYPE, MAPI_TO);
    r.party.name = BagString(recipient, PR_DISPLAY_NAME, address);
    r.party.addrType = addrType;
    r.party.address = address;
    r.party.entryId = BagBinary(recipient, PR_ENTRYID);
    // The route starts out as a failure: a refusal below adds just its diagnostic and text, and
    // success clears both codes at the end.
    r.ndrReason = MAPI_REASON_TRANSFER_IMPOSSIBLE;
    if (address.empty()) {
        r.ndrDiag = MAPI_DIAG_OR_NAME_UNRECOGNIZED;
        r.why = "The name \"" + r.party.name + "\" was not resolved to an address.";
        routes.push_back(std::move(r));
        return;
    }
    r.party.searchKey = MakeSearchKey(addrType, address);
    // The last @ divides the address, so an @ inside the local part stays there: a@b@dom gives
    // local a@b and domain dom.
    size_t at = address.rfind('@');
    if (Lower(addrType) != "smtp" || at == std::string::npos) {
        r.ndrDiag = MAPI_DIAG_NO_BILATERAL_AGREEMENT;
        r.why = "There is no route to the address " + addrType + ":" + address + ".";
        routes.push_back(std::move(r));
        return;
    }
    std::string local = address.substr(0, at), domain = address.substr(at + 1);
    if (Lower(domain) != Lower(m_po->Domain())) {
        r.ndrDiag = MAPI_DIAG_NO_BILATERAL_AGREEMENT;
        r.why = "There is no route to the mail domain " + domain + ": the post office " + m_po->Name()
            + " delivers only to " + m_po->Domain() + ".";
        routes.push_back(std::move(r));
        return;
    }
    SMailboxInfo mb;
    if (!m_po->FindMailbox(local, mb)) {
        r.ndrDiag = MAPI_DIAG_OR_NAME_UNRECOGNIZED;
        r.why = "The post office " + m_po->Name() + " has no mailbox named \"" + local
            + "\" (unknown recipient).";
    } else if (!mb.enabled) {
        r.ndrDiag = MAPI_DIAG_RECIPIENT_UNAVAILABLE;
        r.why = "The mailbox \"" + mb.name + "\" is disabled at the post office " + m_po->Name() + ".";
    } else {
        r.mailboxId = mb.id;
        // Reports name a delivered recipient as the post office knows the mailbox.
        r.party.name = mb.displayName;
        r.party.address = mb.address;
        // The key made above came from the address as the recipient gave it, so it is made again
        // from the mailbox's own address.
        r.party.searchKey = MakeSearchKey(addrType, mb.address);
        if (r.party.entryId.empty())
            r.party.entryId = MailboxParty(mb).entryId;
        r.ndrReason = r.ndrDiag = 0;
    }
    routes.push_back(std::move(r));
}

// Settles the address type and address of one recipient, then hands it to ExpandList or
// RouteAddress. One whose entry id leads to no address still reaches RouteAddress, with an empty
// address, and gets a failed route rather than being dropped. depth and seen are passed on to
// ExpandList untouched.
void CSpooler::RouteOne(const tlv::mapi::PropBag& rcpt, int depth, std::vector<std::vector<BYTE>>& seen,
    std::vector<Route>& routes)
{
    std::string addrType = BagString(rcpt, PR_ADDRTYPE);
    std::string address = BagString(rcpt, PR_EMAIL_ADDRESS);
    std::vector<BYTE> eid = BagBinary(rcpt, PR_ENTRYID);
    bool isList = BagLong(rcpt, PR_OBJECT_TYPE, 0) == static_cast<LONG>(MAPI_DISTLIST)
        || Lower(addrType) == "mapipdl";
    // A given address wins over the entry id, which is looked at only when there is no address.
    // The forms that can be read from the bytes alone are tried first; the address book is opened
    // for the rest.
    if (!isList && address.empty() && !eid.empty()) {
        abook::SOneOff oneOff;
        abook::SDirRef dir;
        if (abook::DecodeOneOffEntryId(eid.data(), eid.size(), oneOff)) {
            addrType = oneOff.strAddrType;
            address = oneOff.strAddress;
        } else if (abook::DecodeDirEntryId(m_po->Uid(), eid.data(), eid.size(), dir)
            && dir.type == abook::AbObject::MailUser) {
            addrType = "SMTP";
            address = dir.strMailbox + "@" + m_po->Domain();
        } else if (IAddrBook* ab = AddressBook()) {
            ULONG ulType = 0;
            LPUNKNOWN lpUnk = nullptr;
            if (SUCCEEDED(ab->OpenEntry(static_cast<ULONG>(eid.size()),
                    reinterpret_cast<LPENTRYID>(eid.data()), nullptr, 0, &ulType, &lpUnk))) {
                Ref<IMAPIProp> entry(static_cast<IMAPIProp*>(lpUnk));
                if (ulType == MAPI_DISTLIST) {
                    isList = true;
                } else {
                    std::unique_ptr<SPropValue, Buffer> v;
                    // The tag is checked besides the result, because MAPI returns a property it
                    // cannot give under a PT_ERROR tag, whose value is no string.
                    if (SUCCEEDED(GetOne(entry.get(), PR_ADDRTYPE, v)) && v && v->ulPropTag == PR_ADDRTYPE)
                        addrType = v->Value.lpszA;
                    if (SUCCEEDED(GetOne(entry.get(), PR_EMAIL_ADDRESS, v)) && v
                        && v->ulPropTag == PR_EMAIL_ADDRESS)
                        address = v->Value.lpszA;
                }
            }
        }
    }
    if (isList)
        ExpandList(rcpt, depth, seen, routes);
    else
        RouteAddress(rcpt, addrType.empty() ? std::string("SMTP") : addrType, address, routes);
}

// One seen list serves all recipients of the message. Two recipients given with the same address
// make two routes: SubmitOne then queues one copy for the mailbox but looks at both routes for
// reports.
void CSpooler::RouteRecipients(const SMessageImage& image, std::vector<Route>& routes)
{
    std::vector<std::vector<BYTE>> seen;
    for (const tlv::mapi::PropBag& rcpt : image.recipients)
        RouteOne(rcpt, 0, seen, routes);
}

} // namespace tlv::mapi::postoffice
