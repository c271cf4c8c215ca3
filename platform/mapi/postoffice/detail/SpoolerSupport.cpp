// The spooler's shared helpers.
#include "mapi/postoffice/detail/SpoolerSupport.h"

#include "mapi/postoffice/TransportProps.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <string_view>

namespace tlv::mapi::postoffice::detail {

// Supplies the small values and property transfers that submissions and reports are built from.
// Identifiers are plain byte vectors: one kind is random, the other is computed from an existing
// identifier so that equal input gives equal bytes. Property reads hand ownership of the MAPI
// block to a smart pointer, and binary values are copied out before that block is freed.
FILETIME FileTimeNow()
{
    using namespace std::chrono;
    auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    // Moves the count of 100 ns ticks from the 1970 epoch to FILETIME's 1601 epoch.
    ULONGLONG t = static_cast<ULONGLONG>(since1970) + 116444736000000000ULL;
    return FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) };
}

// Changes only ASCII letters, whatever the locale, so the bytes of UTF-8 sequences stay intact.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::vector<BYTE> NewSubmissionId()
{
    std::random_device rd;
    std::vector<BYTE> id(16);
    for (BYTE& b : id)
        b = static_cast<BYTE>(rd());
    return id;
}

std::vector<BYTE> ReportSubmissionId(const std::vector<BYTE>& original, ReportKind kind, std::uint32_t n)
{
    std::vector<BYTE> id = original;
    // The tag byte and four bytes of n, lowest first, follow the original: n = 258 appends 02 01
    // 00 00, and a 16-byte id becomes 21 bytes.
    id.push_back(static_cast<BYTE>(0xF0 | static_cast<int>(kind)));
    for (int i = 0; i < 4; ++i)
        id.push_back(static_cast<BYTE>(n >> (8 * i)));
    return id;
}

HRESULT GetOne(IMAPIProp* lpObj, ULONG ulPropTag, std::unique_ptr<SPropValue, Buffer>& out)
{
    LPSPropValue lpProp = nullptr;
    HRESULT hr = HrGetOneProp(lpObj, ulPropTag, &lpProp);
    // Taken over even on failure, so out never keeps a block from an earlier call.
    out.reset(lpProp);
    return hr;
}

std::vector<BYTE> BinaryProp(IMAPIProp* lpObj, ULONG ulPropTag)
{
    std::unique_ptr<SPropValue, Buffer> v;
    if (FAILED(GetOne(lpObj, ulPropTag, v)) || !v || PROP_TYPE(v->ulPropTag) != PT_BINARY)
        return {};
    return std::vector<BYTE>(v->Value.bin.lpb, v->Value.bin.lpb + v->Value.bin.cb);
}

void SetPartyProps(tlv::mapi::PropBag& bag, ULONG name, ULONG entryId, ULONG addrType, ULONG email,
    ULONG searchKey, const SParty& p)
{
    BagSetString(bag, name, p.name);
    // A party without an entry identifier gets no such property, while the other properties are
    // set even when empty.
    if (!p.entryId.empty())
        BagSetBinary(bag, entryId, p.entryId);
    BagSetString(bag, addrType, p.addrType);
    BagSetString(bag, email, p.address);
    BagSetBinary(bag, searchKey, p.searchKey);
}

} // namespace tlv::mapi::postoffice::detail
