// Recipients of the dialogs: reading them from rows and lists and handing them back as MAPI blocks.
#include "mapiui/detail/Recipient_p.h"

#include <algorithm>
#include <cctype>

namespace tlv::mapiui {
namespace {

// Deleter for the extras of a recipient. ScDupPropset puts the array and everything it points to
// into one block, so a single MAPIFreeBuffer releases it all.
struct MapiFree {
    void operator()(SPropValue* p) const { MAPIFreeBuffer(p); }
};

std::vector<BYTE> BinaryValue(ULONG cValues, const SPropValue* lpProps, ULONG ulPropTag)
{
    const SPropValue* p = PpropFindProp(const_cast<LPSPropValue>(lpProps), cValues, ulPropTag);
    // The whole tag must match, type included: a property with the same id but an error type has
    // no binary value to read from the union.
    if (!p || p->ulPropTag != ulPropTag || !p->Value.bin.lpb)
        return {};
    return std::vector<BYTE>(p->Value.bin.lpb, p->Value.bin.lpb + p->Value.bin.cb);
}

// Compares ids without types, so a standard property counts as standard with another type as well.
// RecipientFromValues keeps these out of the extras, since RecipientToValues writes them from the
// fields and they would otherwise appear twice.
bool IsStandardId(ULONG ulPropTag)
{
    for (ULONG t : { PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_ENTRYID, PR_ADDRTYPE, PR_EMAIL_ADDRESS,
             PR_SEARCH_KEY, PR_OBJECT_TYPE })
        if (PROP_ID(t) == PROP_ID(ulPropTag))
            return true;
    return false;
}

// The search key MAPI forms for an address: "TYPE:ADDRESS" upper-cased with its NUL.
std::vector<BYTE> AddressSearchKey(const std::string& type, const std::string& address)
{
    // "smtp" and "ann" give the 8 characters SMTP:ANN and a zero byte, 9 bytes in all.
    std::string key = type + ":" + address;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<BYTE> out(key.begin(), key.end());
    out.push_back(0);
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

bool SRecipient::SameEntry(const SRecipient& other) const
{
    // As soon as one side has an identifier, the identifiers alone decide, so a recipient with one
    // never equals a recipient without one, even if name and address agree. Name and address are
    // compared, case included, only when both lack it.
    if (!entryId.empty() || !other.entryId.empty())
        return entryId == other.entryId;
    return strDisplayName == other.strDisplayName && strEmailAddress == other.strEmailAddress;
}

std::string SRecipient::Label() const
{
    if (strEmailAddress.empty())
        return strDisplayName;
    return strDisplayName + " <" + strEmailAddress + ">";
}

LPSPropTagArray RecipientColumns()
{
    // One static array serves all callers, so it must not be freed. The size in the macro and the
    // leading count must both match the number of tags.
    static SizedSPropTagArray(8, s_cols) = { 8,
        { PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SEARCH_KEY, PR_OBJECT_TYPE,
            PR_DISPLAY_TYPE, PR_INSTANCE_KEY } };
    return LPSPROPTAGARRAY_OF(s_cols);
}

std::string StringValue(ULONG cValues, const SPropValue* lpProps, ULONG ulPropTag)
{
    const SPropValue* p = PpropFindProp(const_cast<LPSPropValue>(lpProps), cValues, ulPropTag);
    if (!p || p->ulPropTag != ulPropTag || !p->Value.lpszA)
        return {};
    return p->Value.lpszA;
}

// Values that are absent leave the field at its default or empty. Everything is copied, so the
// caller may free its rows or properties afterwards.
SRecipient RecipientFromValues(ULONG cValues, const SPropValue* lpProps)
{
    SRecipient r;
    if (const SPropValue* p = PpropFindProp(const_cast<LPSPropValue>(lpProps), cValues, PR_RECIPIENT_TYPE))
        r.ulRecipType = static_cast<ULONG>(p->Value.l);
    if (const SPropValue* p = PpropFindProp(const_cast<LPSPropValue>(lpProps), cValues, PR_OBJECT_TYPE))
        r.ulObjType = static_cast<ULONG>(p->Value.l);
    r.strDisplayName = StringValue(cValues, lpProps, PR_DISPLAY_NAME);
    r.strAddrType = StringValue(cValues, lpProps, PR_ADDRTYPE);
    r.strEmailAddress = StringValue(cValues, lpProps, PR_EMAIL_ADDRESS);
    r.entryId = BinaryValue(cValues, lpProps, PR_ENTRYID);
    r.searchKey = BinaryValue(cValues, lpProps, PR_SEARCH_KEY);
    // A missing search key is formed from the address, but only when both type and address are
    // known.
    if (r.searchKey.empty() && !r.strAddrType.empty() && !r.strEmailAddress.empty())
        r.searchKey = AddressSearchKey(r.strAddrType, r.strEmailAddress);
    // These are shallow copies whose pointers still lead into the caller's memory; ScDupPropset
    // below makes the deep copy that the recipient keeps.
    std::vector<SPropValue> extras;
    for (ULONG i = 0; i < cValues; ++i)
        if (!IsStandardId(lpProps[i].ulPropTag) && PROP_TYPE(lpProps[i].ulPropTag) != PT_ERROR)
            extras.push_back(lpProps[i]);
    LPSPropValue lpCopy = nullptr;
    if (!extras.empty()
        && SUCCEEDED(ScDupPropset(static_cast<int>(extras.size()), extras.data(), nullptr, &lpCopy))) {
        // Block and count are set together. If the copy fails, cExtras is not set here and the
        // recipient is returned without its extra properties.
        r.extras.reset(lpCopy, MapiFree {});
        r.cExtras = static_cast<ULONG>(extras.size());
    }
    return r;
}

HRESULT RecipientToValues(const SRecipient& r, bool fWithType, ULONG* lpcValues, LPSPropValue* lppProps)
{
    // Until the final ScDupPropset the values only borrow the strings and bytes of r, which is why
    // the const_casts are harmless: nothing writes through them.
    std::vector<SPropValue> v;
    // The returned reference is valid only until the next push_back, so each call fills in its
    // value at once.
    auto add = [&v](ULONG tag) -> SPropValue& {
        SPropValue p {};
        p.ulPropTag = tag;
        v.push_back(p);
        return v.back();
    };
    if (fWithType)
        add(PR_RECIPIENT_TYPE).Value.l = static_cast<LONG>(r.ulRecipType);
    // The display name is written even when empty, while the identifier, address type, address and
    // search key are left out when they are empty.
    add(PR_DISPLAY_NAME).Value.lpszA = const_cast<LPSTR>(r.strDisplayName.c_str());
    if (!r.entryId.empty())
        add(PR_ENTRYID).Value.bin
            = { static_cast<ULONG>(r.entryId.size()), const_cast<LPBYTE>(r.entryId.data()) };
    if (!r.strAddrType.empty())
        add(PR_ADDRTYPE).Value.lpszA = const_cast<LPSTR>(r.strAddrType.c_str());
    if (!r.strEmailAddress.empty())
        add(PR_EMAIL_ADDRESS).Value.lpszA = const_cast<LPSTR>(r.strEmailAddress.c_str());
    if (!r.searchKey.empty())
        add(PR_SEARCH_KEY).Value.bin
            = { static_cast<ULONG>(r.searchKey.size()), const_cast<LPBYTE>(r.searchKey.data()) };
    add(PR_OBJECT_TYPE).Value.l = static_cast<LONG>(r.ulObjType);
    for (ULONG i = 0; i < r.cExtras; ++i)
        v.push_back(r.extras.get()[i]);
    LPSPropValue lpProps = nullptr;
    // Copies the array with all its strings and bytes into one MAPI block that no longer depends
    // on r; the caller frees it with MAPIFreeBuffer. The outputs are set only if this succeeds.
    if (SCODE sc = ScDupPropset(static_cast<int>(v.size()), v.data(), nullptr, &lpProps); FAILED(sc))
        return sc;
    *lpcValues = static_cast<ULONG>(v.size());
    *lppProps = lpProps;
    return S_OK;
}

HRESULT BuildAdrList(const std::vector<SRecipient>& recipients, LPADRLIST* lppAdrList)
{
    LPVOID pv = nullptr;
    // An empty list still gets room for one entry, with cEntries left at 0.
    std::size_t c = recipients.empty() ? 1 : recipients.size();
    if (SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(c)), &pv); FAILED(sc))
        return sc;
    auto* list = static_cast<LPADRLIST>(pv);
    list->cEntries = 0;
    for (const SRecipient& r : recipients) {
        ADRENTRY& e = list->aEntries[list->cEntries];
        e.ulReserved1 = 0;
        // Each entry's values are an allocation of their own, as MAPI requires of an address list.
        // An entry is counted only once it is filled, so if the third fails, cEntries is 2 and
        // FreePadrlist frees just the two finished ones.
        if (HRESULT hr = RecipientToValues(r, true, &e.cValues, &e.rgPropVals); FAILED(hr)) {
            FreePadrlist(list);
            return hr;
        }
        ++list->cEntries;
    }
    *lppAdrList = list;
    return S_OK;
}

HRESULT ReadContainerEntries(IMAPIContainer* lpContainer, std::vector<SRecipient>& out)
{
    // Cleared first, so that a failure leaves an empty list and not the entries of an earlier
    // call.
    out.clear();
    LPMAPITABLE lpTable = nullptr;
    if (HRESULT hr = lpContainer->GetContentsTable(0, &lpTable); FAILED(hr))
        return hr;
    LPSRowSet lpRows = nullptr;
    // A maximum of 0 means no limit on the number of rows.
    HRESULT hr = HrQueryAllRows(lpTable, RecipientColumns(), nullptr, nullptr, 0, &lpRows);
    lpTable->Release();
    if (FAILED(hr))
        return hr;
    for (ULONG i = 0; i < lpRows->cRows; ++i) {
        const SRow& row = lpRows->aRow[i];
        std::vector<SPropValue> values;
        // Only the values that are there: PT_ERROR columns would otherwise travel on as extras.
        for (ULONG k = 0; k < row.cValues; ++k)
            if (PROP_TYPE(row.lpProps[k].ulPropTag) != PT_ERROR
                && PROP_ID(row.lpProps[k].ulPropTag) != PROP_ID(PR_INSTANCE_KEY)
                && PROP_ID(row.lpProps[k].ulPropTag) != PROP_ID(PR_DISPLAY_TYPE))
                values.push_back(row.lpProps[k]);
        out.push_back(RecipientFromValues(static_cast<ULONG>(values.size()), values.data()));
    }
    // Only now can the rows go, since the values gathered above point into them.
    FreeProws(lpRows);
    // Sorted by name without regard to case; names that differ only in case keep the table's
    // order.
    std::stable_sort(out.begin(), out.end(), [](const SRecipient& a, const SRecipient& b) {
        return Lower(a.strDisplayName) < Lower(b.strDisplayName);
    });
    return S_OK;
}

HRESULT ReadEntry(IAddrBook* lpAdrBook, const std::vector<BYTE>& entryId, SRecipient& out)
{
    ULONG ulType = 0;
    LPUNKNOWN lpUnk = nullptr;
    if (HRESULT hr = lpAdrBook->OpenEntry(static_cast<ULONG>(entryId.size()),
            reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(entryId.data())), nullptr, 0, &ulType, &lpUnk);
        FAILED(hr))
        return hr;
    auto* lpProp = static_cast<IMAPIProp*>(static_cast<IMailUser*>(lpUnk));
    ULONG cValues = 0;
    LPSPropValue lpProps = nullptr;
    SizedSPropTagArray(5, cols)
        = { 5, { PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_SEARCH_KEY } };
    HRESULT hr = lpProp->GetProps(LPSPROPTAGARRAY_OF(cols), 0, &cValues, &lpProps);
    // GetProps also succeeds with a warning when some properties are missing; those come back as
    // PT_ERROR and are skipped, and the result becomes a plain S_OK.
    if (SUCCEEDED(hr)) {
        std::vector<SPropValue> values;
        for (ULONG k = 0; k < cValues; ++k)
            if (PROP_TYPE(lpProps[k].ulPropTag) != PT_ERROR)
                values.push_back(lpProps[k]);
        out = RecipientFromValues(static_cast<ULONG>(values.size()), values.data());
        // The object type is the one OpenEntry reported, as it is not among the columns read.
        out.ulObjType = ulType;
        // If the entry does not give its own identifier, the one it was opened with is kept.
        if (out.entryId.empty())
            out.entryId = entryId;
        MAPIFreeBuffer(lpProps);
        hr = S_OK;
    }
    lpUnk->Release();
    return hr;
}

} // namespace tlv::mapiui
