// MAPIAllocateBuffer blocks with their linked MAPIAllocateMore blocks, and the deep copies of
// property values, tag arrays and row sets built on them.
#include "mapi/Memory.h"

#include "mapi/MapiProp.h"
#include "mapi/MapiTable.h"
#include "mapi/Restriction.h"
#include "mapi/detail/PropTypes.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A header carries one of these two values while its block is live. The magic is how
// MAPIAllocateMore decides whether it may link to a block and how MAPIFreeBuffer tells a root from
// a linked block.
constexpr ULONG kRootMagic = 0x4D415042; // "MAPB"
constexpr ULONG kChildMagic = 0x4D41504D; // "MAPM"

// Every block starts with this header; the data follow, aligned for any value. A root keeps the
// list of its children; a child points to its root.
struct alignas(16) BlockHeader {
    ULONG magic;
    // A root points to itself, so parent->root gives the right owner whether the parent is a root
    // or a linked block.
    BlockHeader* root;
    // Links the children of one root. It stays null in a root.
    BlockHeader* next;
    // Filled only in a root. A child of a child is hung on the root's list too, so the list is
    // flat and one loop frees it.
    BlockHeader* children;
};

// Steps back one header from the data pointer. The pointer must be exactly the one NewBlock
// returned; an address inside the block, such as the second value of an array, would read data
// bytes as a header.
BlockHeader* HeaderOf(void* p)
{
    return static_cast<BlockHeader*>(p) - 1;
}

// Returns the address behind the header, or null when malloc fails. The data bytes are not
// initialised. The block starts as its own root, and MAPIAllocateMore redirects a linked block
// afterwards.
void* NewBlock(ULONG cb, ULONG magic)
{
    // A request for zero bytes still gets one data byte, so a successful call yields a pointer
    // into the block rather than one past its end.
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (cb ? cb : 1)));
    if (!h)
        return nullptr;
    h->magic = magic;
    h->root = h;
    h->next = nullptr;
    h->children = nullptr;
    return h + 1;
}

constexpr size_t Align8(size_t n)
{
    // Adding 7 and clearing the low three bits rounds up: 0 stays 0, 4 becomes 8, 8 stays 8 and 9
    // becomes 16.
    return (n + 7) & ~size_t(7);
}

// The traits of a multi-valued type of fixed-size elements the subsystem copies, else null.
const tlv::mapi::detail::SPropTypeTraits* FixedMultiValued(ULONG ulPropTag)
{
    const ULONG type = PROP_TYPE(ulPropTag);
    const auto* t = tlv::mapi::detail::FindFixedType(type);
    return t && (type & MV_FLAG) && t->fMulti ? t : nullptr;
}

// Bytes of the data a value points to, each piece rounded up to 8.
size_t DataSize(const SPropValue& v)
{
    switch (PROP_TYPE(v.ulPropTag)) {
    case PT_STRING8:
        return v.Value.lpszA ? Align8(std::strlen(v.Value.lpszA) + 1) : 0;
    case PT_UNICODE: {
        if (!v.Value.lpszW)
            return 0;
        size_t n = 0;
        while (v.Value.lpszW[n])
            ++n;
        return Align8((n + 1) * sizeof(WCHAR));
    }
    case PT_BINARY:
        return Align8(v.Value.bin.cb);
    case PT_CLSID:
        return v.Value.lpguid ? Align8(sizeof(GUID)) : 0;
    case PT_MV_BINARY: {
        size_t n = Align8(v.Value.MVbin.cValues * sizeof(SBinary));
        for (ULONG i = 0; i < v.Value.MVbin.cValues; ++i)
            n += Align8(v.Value.MVbin.lpbin[i].cb);
        return n;
    }
    case PT_MV_STRING8: {
        size_t n = Align8(v.Value.MVszA.cValues * sizeof(LPSTR));
        for (ULONG i = 0; i < v.Value.MVszA.cValues; ++i)
            n += Align8((v.Value.MVszA.lppszA[i] ? std::strlen(v.Value.MVszA.lppszA[i]) : 0) + 1);
        return n;
    }
    case PT_MV_UNICODE: {
        size_t n = Align8(v.Value.MVszW.cValues * sizeof(LPWSTR));
        for (ULONG i = 0; i < v.Value.MVszW.cValues; ++i) {
            size_t c = 0;
            if (LPWSTR s = v.Value.MVszW.lppszW[i])
                while (s[c])
                    ++c;
            n += Align8((c + 1) * sizeof(WCHAR));
        }
        return n;
    }
    default:
        if (const auto* t = FixedMultiValued(v.ulPropTag))
            return Align8(tlv::mapi::detail::MultiValuesOf(v).cValues * t->cb);
        return 0;
    }
}

// Copies src into dst, taking memory for the data from alloc(bytes), which returns null on failure.
template<class Alloc> SCODE CopyValue(SPropValue* dst, const SPropValue* src, Alloc&& alloc)
{
    *dst = *src;
    auto copyBytes = [&](const void* p, size_t cb, void** out) -> bool {
        if (cb == 0) {
            *out = nullptr;
            return true;
        }
        void* mem = alloc(cb);
        if (!mem)
            return false;
        std::memcpy(mem, p, cb);
        *out = mem;
        return true;
    };
    auto textLength = [](const auto* s) {
        size_t n = 0;
        while (s[n])
            ++n;
        return n;
    };
    void* mem = nullptr;
    // A multi-valued string: a copied array of copied strings, a null entry copied as an empty one.
    auto copyStrings = [&]<class Char>(Char* const* strings, ULONG c, Char*** out) -> SCODE {
        if (c && !strings)
            return MAPI_E_INVALID_PARAMETER;
        if (c == 0) {
            *out = nullptr;
            return S_OK;
        }
        auto* copies = static_cast<Char**>(alloc(c * sizeof(Char*)));
        if (!copies)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        static const Char empty[1] = { 0 };
        for (ULONG i = 0; i < c; ++i) {
            const Char* s = strings[i] ? strings[i] : empty;
            if (!copyBytes(s, (textLength(s) + 1) * sizeof(Char), &mem))
                return MAPI_E_NOT_ENOUGH_MEMORY;
            copies[i] = static_cast<Char*>(mem);
        }
        *out = copies;
        return S_OK;
    };
    switch (PROP_TYPE(src->ulPropTag)) {
    case PT_STRING8:
        if (!src->Value.lpszA)
            return S_OK;
        if (!copyBytes(src->Value.lpszA, std::strlen(src->Value.lpszA) + 1, &mem))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        dst->Value.lpszA = static_cast<LPSTR>(mem);
        return S_OK;
    case PT_UNICODE:
        if (!src->Value.lpszW)
            return S_OK;
        if (!copyBytes(src->Value.lpszW, (textLength(src->Value.lpszW) + 1) * sizeof(WCHAR), &mem))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        dst->Value.lpszW = static_cast<LPWSTR>(mem);
        return S_OK;
    case PT_BINARY:
        if (src->Value.bin.cb && !src->Value.bin.lpb)
            return MAPI_E_INVALID_PARAMETER;
        if (!copyBytes(src->Value.bin.lpb, src->Value.bin.cb, &mem))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        dst->Value.bin.lpb = static_cast<LPBYTE>(mem);
        return S_OK;
    case PT_CLSID:
        if (!src->Value.lpguid)
            return S_OK;
        if (!copyBytes(src->Value.lpguid, sizeof(GUID), &mem))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        dst->Value.lpguid = static_cast<LPGUID>(mem);
        return S_OK;
    case PT_MV_BINARY: {
        ULONG c = src->Value.MVbin.cValues;
        if (c && !src->Value.MVbin.lpbin)
            return MAPI_E_INVALID_PARAMETER;
        if (c == 0) {
            dst->Value.MVbin.lpbin = nullptr;
            return S_OK;
        }
        auto* bins = static_cast<SBinary*>(alloc(c * sizeof(SBinary)));
        if (!bins)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        for (ULONG i = 0; i < c; ++i) {
            bins[i].cb = src->Value.MVbin.lpbin[i].cb;
            if (bins[i].cb && !src->Value.MVbin.lpbin[i].lpb)
                return MAPI_E_INVALID_PARAMETER;
            if (!copyBytes(src->Value.MVbin.lpbin[i].lpb, bins[i].cb, &mem))
                return MAPI_E_NOT_ENOUGH_MEMORY;
            bins[i].lpb = static_cast<LPBYTE>(mem);
        }
        dst->Value.MVbin.lpbin = bins;
        return S_OK;
    }
    case PT_MV_STRING8:
        return copyStrings(src->Value.MVszA.lppszA, src->Value.MVszA.cValues, &dst->Value.MVszA.lppszA);
    case PT_MV_UNICODE:
        return copyStrings(src->Value.MVszW.lppszW, src->Value.MVszW.cValues, &dst->Value.MVszW.lppszW);
    default:
        if (const auto* t = FixedMultiValued(src->ulPropTag)) {
            const auto values = tlv::mapi::detail::MultiValuesOf(*src);
            if (values.cValues && !values.lpv)
                return MAPI_E_INVALID_PARAMETER;
            if (!copyBytes(values.lpv, values.cValues * t->cb, &mem))
                return MAPI_E_NOT_ENOUGH_MEMORY;
            tlv::mapi::detail::SetMultiValues(*dst, values.cValues, mem);
        }
        return S_OK;
    }
}

} // namespace

// Creates a root block. The caller releases it, together with everything later linked to it, by
// one MAPIFreeBuffer call.
SCODE MAPIAllocateBuffer(ULONG cbSize, LPVOID* lppBuffer)
{
    if (!lppBuffer)
        return MAPI_E_INVALID_PARAMETER;
    *lppBuffer = NewBlock(cbSize, kRootMagic);
    return *lppBuffer ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

// Allocates a block that lives exactly as long as the root of lpObject. lpObject may be a root or
// a linked block, but must be the start of one, since its header is read just in front of it.
SCODE MAPIAllocateMore(ULONG cbSize, LPVOID lpObject, LPVOID* lppBuffer)
{
    if (!lppBuffer)
        return MAPI_E_INVALID_PARAMETER;
    *lppBuffer = nullptr;
    if (!lpObject)
        return MAPI_E_INVALID_PARAMETER;
    BlockHeader* parent = HeaderOf(lpObject);
    if (parent->magic != kRootMagic && parent->magic != kChildMagic)
        return MAPI_E_INVALID_PARAMETER;
    void* p = NewBlock(cbSize, kChildMagic);
    if (!p)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    BlockHeader* child = HeaderOf(p);
    BlockHeader* root = parent->root;
    // The new block goes to the head of the root's list, even when lpObject is itself a child. If
    // B is linked to A and C is then linked to B, A's list reads C, B.
    child->root = root;
    child->next = root->children;
    root->children = child;
    *lppBuffer = p;
    return S_OK;
}

// Frees a root and all its linked blocks. Null and linked blocks are accepted and ignored, and the
// result is 0 in every case, so cleanup paths can call it without checks.
ULONG MAPIFreeBuffer(LPVOID lpBuffer)
{
    if (!lpBuffer)
        return 0;
    BlockHeader* h = HeaderOf(lpBuffer);
    // A linked block goes with its root; freeing it alone would leave the root's list dangling.
    if (h->magic != kRootMagic)
        return 0;
    for (BlockHeader* c = h->children; c;) {
        // The link is stored inside the block, so it must be read before the block is freed.
        BlockHeader* next = c->next;
        c->magic = 0;
        std::free(c);
        c = next;
    }
    h->magic = 0;
    std::free(h);
    return 0;
}

// Copies one value and links its data to lpvObject, which must be a block from MAPIAllocateBuffer
// or MAPIAllocateMore. If a later piece fails, the pieces already made stay linked and go when the
// root is freed.
SCODE PropCopyMore(LPSPropValue lpSPropValueDest, LPSPropValue lpSPropValueSrc, LPVOID lpvObject)
{
    if (!lpSPropValueDest || !lpSPropValueSrc || !lpvObject)
        return MAPI_E_INVALID_PARAMETER;
    return CopyValue(lpSPropValueDest, lpSPropValueSrc, [&](size_t cb) -> void* {
        void* p = nullptr;
        return MAPIAllocateMore(static_cast<ULONG>(cb), lpvObject, &p) == S_OK ? p : nullptr;
    });
}

// Gives the bytes ScCopyProps needs to hold the value array and all its data in one run. With
// 8-byte pointers an SPropValue takes 24 bytes, so one PT_STRING8 value "abc" needs 24 + 8 = 32.
SCODE ScCountProps(int cValues, LPSPropValue lpPropArray, ULONG* pcb)
{
    if (cValues < 0 || (cValues > 0 && !lpPropArray) || !pcb)
        return MAPI_E_INVALID_PARAMETER;
    size_t cb = Align8(cValues * sizeof(SPropValue));
    for (int i = 0; i < cValues; ++i)
        cb += DataSize(lpPropArray[i]);
    *pcb = static_cast<ULONG>(cb);
    return S_OK;
}

// Packs the values and their data into lpvDst, which must have room for the size ScCountProps
// gives and be aligned for SPropValue. The copied pointers are absolute addresses within that
// space, so the result cannot be moved by a plain memory copy.
SCODE ScCopyProps(int cValues, LPSPropValue lpPropArray, LPVOID lpvDst, ULONG* pcb)
{
    ULONG cbNeeded = 0;
    SCODE sc = ScCountProps(cValues, lpPropArray, &cbNeeded);
    if (sc != S_OK)
        return sc;
    if (!lpvDst)
        return MAPI_E_INVALID_PARAMETER;
    auto* base = static_cast<BYTE*>(lpvDst);
    // Data start behind the value array. For two strings needing 4 and 9 bytes, with 24-byte
    // values, the data go to offsets 48 and 56, and used ends at 72.
    size_t used = Align8(cValues * sizeof(SPropValue));
    auto* dst = static_cast<SPropValue*>(lpvDst);
    for (int i = 0; i < cValues; ++i) {
        sc = CopyValue(&dst[i], &lpPropArray[i], [&](size_t cb) -> void* {
            // Stops a copy from running past the measured size; CopyValue then reports it as lack
            // of memory.
            if (used + Align8(cb) > cbNeeded)
                return nullptr;
            void* p = base + used;
            used += Align8(cb);
            return p;
        });
        if (sc != S_OK)
            return sc;
    }
    if (pcb)
        *pcb = static_cast<ULONG>(used);
    return S_OK;
}

// Makes the copy as a single root block, so one MAPIFreeBuffer call releases values and data
// together. The unnamed argument is ignored.
SCODE ScDupPropset(int cValues, LPSPropValue lpPropArray, LPVOID, LPSPropValue* lppPropArray)
{
    if (!lppPropArray)
        return MAPI_E_INVALID_PARAMETER;
    *lppPropArray = nullptr;
    ULONG cb = 0;
    SCODE sc = ScCountProps(cValues, lpPropArray, &cb);
    if (sc != S_OK)
        return sc;
    void* p = nullptr;
    if ((sc = MAPIAllocateBuffer(cb, &p)) != S_OK)
        return sc;
    if ((sc = ScCopyProps(cValues, lpPropArray, p, nullptr)) != S_OK) {
        MAPIFreeBuffer(p);
        return sc;
    }
    *lppPropArray = static_cast<LPSPropValue>(p);
    return S_OK;
}

// Gives each row its own root block, as FreeProws expects, instead of linking the rows to the set.
SCODE ScDupRowSet(LPSRowSet lpRows, LPSRowSet* lppRows)
{
    if (!lpRows || !lppRows)
        return MAPI_E_INVALID_PARAMETER;
    *lppRows = nullptr;
    LPSRowSet out = nullptr;
    SCODE sc
        = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(lpRows->cRows)), reinterpret_cast<void**>(&out));
    if (sc != S_OK)
        return sc;
    // cRows counts only finished rows while the loop runs. If the row at index 2 fails, FreeProws
    // sees 2 and releases rows 0 and 1 without touching entries that were never filled.
    out->cRows = 0;
    for (ULONG i = 0; i < lpRows->cRows; ++i) {
        const SRow& src = lpRows->aRow[i];
        SRow& dst = out->aRow[i];
        dst.ulAdrEntryPad = 0;
        dst.cValues = src.cValues;
        dst.lpProps = nullptr;
        if ((sc = ScDupPropset(static_cast<int>(src.cValues), src.lpProps, nullptr, &dst.lpProps)) != S_OK) {
            FreeProws(out);
            return sc;
        }
        out->cRows = i + 1;
    }
    *lppRows = out;
    return S_OK;
}

// The tags hold no pointers, so one flat copy is enough. The caller frees the result with
// MAPIFreeBuffer.
SCODE ScDupPropTagArray(LPSPropTagArray lpTags, LPSPropTagArray* lppTags)
{
    if (!lpTags || !lppTags)
        return MAPI_E_INVALID_PARAMETER;
    void* p = nullptr;
    SCODE sc = MAPIAllocateBuffer(static_cast<ULONG>(CbSPropTagArray(lpTags)), &p);
    if (sc != S_OK)
        return sc;
    std::memcpy(p, lpTags, CbSPropTagArray(lpTags));
    *lppTags = static_cast<LPSPropTagArray>(p);
    return S_OK;
}

// The copy is freed with the root of lpParent. A null source gives an empty string, so a
// successful call never yields null.
SCODE ScCopyStringMore(LPCSTR lpszSrc, LPVOID lpParent, LPSTR* lppszDst)
{
    if (!lpParent || !lppszDst)
        return MAPI_E_INVALID_PARAMETER;
    const char* src = lpszSrc ? lpszSrc : "";
    size_t n = std::strlen(src) + 1;
    void* p = nullptr;
    if (SCODE sc = MAPIAllocateMore(static_cast<ULONG>(n), lpParent, &p); sc != S_OK)
        return sc;
    std::memcpy(p, src, n);
    *lppszDst = static_cast<LPSTR>(p);
    return S_OK;
}

// Links a copy of the bytes to lpParent's root. With cb of 0 it still allocates, so lpb is not
// null, whereas CopyValue leaves null for empty binary data.
SCODE ScCopyBinaryMore(const void* pb, ULONG cb, LPVOID lpParent, SBinary* lpDst)
{
    if (!lpParent || !lpDst || (cb && !pb))
        return MAPI_E_INVALID_PARAMETER;
    void* p = nullptr;
    if (SCODE sc = MAPIAllocateMore(cb, lpParent, &p); sc != S_OK)
        return sc;
    if (cb)
        std::memcpy(p, pb, cb);
    lpDst->cb = cb;
    lpDst->lpb = static_cast<LPBYTE>(p);
    return S_OK;
}

// Frees the rows first, because their value blocks are separate roots that freeing the set would
// not reach. Each counted lpProps must be null or a root block of its own.
void FreeProws(LPSRowSet lpRows)
{
    if (!lpRows)
        return;
    for (ULONG i = 0; i < lpRows->cRows; ++i)
        MAPIFreeBuffer(lpRows->aRow[i].lpProps);
    MAPIFreeBuffer(lpRows);
}

void FreePadrlist(LPADRLIST lpAdrList)
{
    // The cast relies on ADRLIST and ADRENTRY having the field order and sizes of SRowSet and
    // SRow.
    FreeProws(reinterpret_cast<LPSRowSet>(lpAdrList));
}

// Returns the first match as a pointer into the caller's array, not a copy. A tag of type
// PT_UNSPECIFIED matches by identifier alone, so it can also find an entry of type PT_ERROR.
LPSPropValue PpropFindProp(LPSPropValue lpPropArray, ULONG cValues, ULONG ulPropTag)
{
    if (!lpPropArray)
        return nullptr;
    for (ULONG i = 0; i < cValues; ++i) {
        ULONG tag = lpPropArray[i].ulPropTag;
        if (tag == ulPropTag
            || (PROP_TYPE(ulPropTag) == PT_UNSPECIFIED && PROP_ID(tag) == PROP_ID(ulPropTag)))
            return &lpPropArray[i];
    }
    return nullptr;
}

LONG LPropCompareProp(LPSPropValue lpSPropValueA, LPSPropValue lpSPropValueB)
{
    if (!lpSPropValueA || !lpSPropValueB)
        return 0;
    return tlv::mapi::CompareProps(*lpSPropValueA, *lpSPropValueB);
}

// Order counts: the same tags in a different sequence are unequal. Two null arrays are equal, a
// null and an empty one are not.
BOOL FPropTagArraysEqual(LPSPropTagArray a, LPSPropTagArray b)
{
    if (!a || !b)
        return a == b;
    if (a->cValues != b->cValues)
        return FALSE;
    return std::memcmp(a->aulPropTag, b->aulPropTag, a->cValues * sizeof(ULONG)) == 0;
}

// On success the caller owns the returned value and frees it with MAPIFreeBuffer.
HRESULT HrGetOneProp(LPMAPIPROP lpMapiProp, ULONG ulPropTag, LPSPropValue* lppProp)
{
    if (!lpMapiProp || !lppProp)
        return MAPI_E_INVALID_PARAMETER;
    *lppProp = nullptr;
    SizedSPropTagArray(1, tags) = { 1, { ulPropTag } };
    ULONG c = 0;
    LPSPropValue props = nullptr;
    HRESULT hr = lpMapiProp->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &c, &props);
    if (FAILED(hr))
        return hr;
    // GetProps can succeed as a call and still deliver a PT_ERROR entry in place of the value.
    // That entry's code becomes the result, so S_OK here means a real value.
    if (c != 1 || !props || PROP_TYPE(props[0].ulPropTag) == PT_ERROR) {
        // The code is read before props is freed, since it is stored in that block.
        HRESULT sc = (props && c == 1) ? props[0].Value.err : MAPI_E_NOT_FOUND;
        MAPIFreeBuffer(props);
        return sc;
    }
    *lppProp = props;
    return S_OK;
}

HRESULT HrSetOneProp(LPMAPIPROP lpMapiProp, LPSPropValue lpProp)
{
    if (!lpMapiProp || !lpProp)
        return MAPI_E_INVALID_PARAMETER;
    LPSPropProblemArray problems = nullptr;
    HRESULT hr = lpMapiProp->SetProps(1, lpProp, &problems);
    // A successful SetProps can still list the property as a problem. With one property sent, the
    // first problem's code is the whole outcome.
    if (SUCCEEDED(hr) && problems) {
        hr = problems->cProblem ? problems->aProblem[0].scode : S_OK;
    }
    MAPIFreeBuffer(problems);
    return hr;
}

// Collects the table's rows into one set that the caller releases with FreeProws. A crowsMax of 0
// or less means no limit. The columns, restriction and sort order given here stay set on the table
// afterwards.
HRESULT HrQueryAllRows(LPMAPITABLE lpTable, LPSPropTagArray lpPropTags, LPSRestriction lpRestriction,
    LPSSortOrderSet lpSortOrderSet, LONG crowsMax, LPSRowSet* lppRows)
{
    if (!lpTable || !lppRows)
        return MAPI_E_INVALID_PARAMETER;
    *lppRows = nullptr;
    HRESULT hr = S_OK;
    if (lpPropTags && FAILED(hr = lpTable->SetColumns(lpPropTags, 0)))
        return hr;
    if (lpRestriction && FAILED(hr = lpTable->Restrict(lpRestriction, 0)))
        return hr;
    if (lpSortOrderSet && FAILED(hr = lpTable->SortTable(lpSortOrderSet, 0)))
        return hr;
    // Reading starts from the first row of the restricted and sorted view, wherever the table's
    // position was before.
    if (FAILED(hr = lpTable->SeekRow(BOOKMARK_BEGINNING, 0, nullptr)))
        return hr;
    std::vector<SRow> rows;
    auto freeCollected = [&] {
        for (SRow& r : rows)
            MAPIFreeBuffer(r.lpProps);
    };
    for (;;) {
        // Rows are fetched in batches of at most 256. With crowsMax at 300 and full batches, the
        // requests are 256 and then 44, after which left is 0 and the loop ends.
        LONG want = 256;
        if (crowsMax > 0) {
            LONG left = crowsMax - static_cast<LONG>(rows.size());
            if (left <= 0)
                break;
            want = left < want ? left : want;
        }
        LPSRowSet batch = nullptr;
        if (FAILED(hr = lpTable->QueryRows(want, 0, &batch))) {
            freeCollected();
            return hr;
        }
        ULONG got = batch->cRows;
        for (ULONG i = 0; i < got; ++i)
            rows.push_back(batch->aRow[i]);
        MAPIFreeBuffer(batch); // the rows' values now belong to rows
        // Only an empty batch marks the end of the table; a batch shorter than requested just
        // leads to another request.
        if (got == 0)
            break;
    }
    LPSRowSet out = nullptr;
    // The set is allocated even when no row was found, so success always gives a set, possibly
    // with cRows at 0.
    SCODE sc
        = MAPIAllocateBuffer(static_cast<ULONG>(CbNewSRowSet(rows.size())), reinterpret_cast<void**>(&out));
    if (sc != S_OK) {
        freeCollected();
        return sc;
    }
    out->cRows = static_cast<ULONG>(rows.size());
    // Only the SRow structures are copied, which passes ownership of the value blocks to the new
    // set.
    for (size_t i = 0; i < rows.size(); ++i)
        out->aRow[i] = rows[i];
    *lppRows = out;
    return S_OK;
}
