// Builds the address list of the typed names, runs ResolveName with a stand-in resolution dialog
// that records the candidates of each name the address book cannot resolve alone.
#include "Resolve.h"

#include <cstring>

namespace tlv::admin {
namespace {

// Cuts spaces and tabs off both ends and keeps those inside: " Ann Archer " gives "Ann Archer". A
// string of blanks has no first character to find, so it gives an empty string, which
// SplitRecipientList then drops.
std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string {} : s.substr(b, e - b + 1);
}

// Compares the whole tag, type included, so a property returned as an error value does not match
// and its union is not read as a string. A missing or null string gives an empty result.
std::string PropString(const SPropValue* p, ULONG c, ULONG tag)
{
    for (ULONG i = 0; i < c; ++i)
        if (p[i].ulPropTag == tag && p[i].Value.lpszA)
            return p[i].Value.lpszA;
    return {};
}

// Restores the dialogs registered before, whatever happens.
class DialogOverride {
public:
    explicit DialogOverride(std::vector<SUnresolved>& out)
        : m_saved(mapi::GetAddressBookDialogs())
    {
        mapi::AddressBookDialogs mine = m_saved;
        // The lambda keeps a reference to the caller's vector, so that vector must outlive this
        // object. Only resolveName is replaced; the other dialogs stay as they were saved. A null
        // candidate set leaves the candidates empty, which Send reports as "unknown" rather than
        // "ambiguous".
        mine.resolveName = [&out](IAddrBook*, ULONG_PTR, LPCSTR, const ADRENTRY& entry,
                               LPSRowSet lpCandidates, ULONG*, LPSPropValue*) -> HRESULT {
            SUnresolved u { PropString(entry.rgPropVals, entry.cValues, PR_DISPLAY_NAME), {} };
            for (ULONG i = 0; lpCandidates && i < lpCandidates->cRows; ++i) {
                const SRow& r = lpCandidates->aRow[i];
                std::string name = PropString(r.lpProps, r.cValues, PR_DISPLAY_NAME);
                std::string address = PropString(r.lpProps, r.cValues, PR_EMAIL_ADDRESS);
                u.candidates.push_back(address.empty() ? name : name + " <" + address + ">");
            }
            out.push_back(std::move(u));
            return MAPI_E_NOT_FOUND; // none chosen: the name stays unresolved
        };
        mapi::SetAddressBookDialogs(std::move(mine));
    }
    ~DialogOverride() { mapi::SetAddressBookDialogs(m_saved); }
    DialogOverride(const DialogOverride&) = delete;
    DialogOverride& operator=(const DialogOverride&) = delete;

private:
    mapi::AddressBookDialogs m_saved;
};

} // namespace

std::vector<std::string> SplitRecipientList(const std::string& list)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = list.find(',', start);
        std::string item
            = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty())
            out.push_back(item);
        // The last item has no comma after it, so the end test comes after the item is stored.
        // "Ann, ,Bob" gives "Ann" and "Bob".
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

HRESULT HrResolveRecipients(IAddrBook* lpAdrBook, const std::vector<STypedRecipient>& typed,
    LPADRLIST* lppAdrList, std::vector<SUnresolved>& unresolved)
{
    *lppAdrList = nullptr;
    LPVOID pv = nullptr;
    if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(typed.size())), &pv); FAILED(sc))
        return sc;
    auto* list = static_cast<LPADRLIST>(pv);
    // cEntries counts only entries whose property block exists, because FreePadrlist walks that
    // many. It starts at 0 and grows one entry at a time.
    list->cEntries = 0;
    for (const STypedRecipient& t : typed) {
        ADRENTRY& e = list->aEntries[list->cEntries];
        e.ulReserved1 = 0;
        e.cValues = 2;
        LPVOID block = nullptr;
        SCODE sc = MAPIAllocateBuffer(2 * sizeof(SPropValue), &block);
        if (FAILED(sc)) {
            FreePadrlist(list);
            return sc;
        }
        e.rgPropVals = static_cast<LPSPropValue>(block);
        std::memset(e.rgPropVals, 0, 2 * sizeof(SPropValue));
        e.rgPropVals[0].ulPropTag = PR_DISPLAY_NAME;
        e.rgPropVals[1].ulPropTag = PR_RECIPIENT_TYPE;
        e.rgPropVals[1].Value.l = static_cast<LONG>(t.ulRecipientType);
        // Counted before the string copy, so that a failed copy still frees this entry's block.
        // The memset above has already made its values null.
        ++list->cEntries;
        if (FAILED(sc = ScCopyStringMore(t.text.c_str(), block, &e.rgPropVals[0].Value.lpszA))) {
            FreePadrlist(list);
            return sc;
        }
    }
    HRESULT hr;
    {
        DialogOverride dialog(unresolved);
        // ResolveName rewrites the entries in place, so the list handed back holds the resolved
        // properties. The inner scope puts the earlier dialogs back before the result is examined.
        hr = lpAdrBook->ResolveName(0, MAPI_DIALOG, nullptr, list);
    }
    if (FAILED(hr)) {
        FreePadrlist(list);
        return hr;
    }
    *lppAdrList = list;
    return hr;
}

} // namespace tlv::admin
