// Conversion between the address book's plain property values (SPabProp) and SPropValue.
#pragma once

#include "mapi/MemoryRowSource.h"
#include "mapi/Provider.h"
#include "mapi/abook/PabDatabase.h"

#include <vector>

namespace tlv::mapi::abook::detail {

// Fills *lpProp with p; strings and bytes go into blocks linked to lpParent.
HRESULT ToPropValue(const SPabProp& p, LPVOID lpParent, LPSPropValue lpProp);
// The plain value of v; false for types the address book does not keep.
bool FromPropValue(const SPropValue& v, SPabProp& out);
// The value of props with the identifier of ulPropTag (any type when ulPropTag's is
// PT_UNSPECIFIED, else the same type), or null.
const SPabProp* FindPabProp(const std::vector<SPabProp>& props, ULONG ulPropTag);
// Fills lpProps[i] for each column: the value or PT_ERROR/MAPI_E_NOT_FOUND.
HRESULT FillColumns(
    const std::vector<SPabProp>& props, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps);
// A whole value list as a new MAPIAllocateBuffer block. out *lpcValues, *lppProps.
HRESULT DupProps(const std::vector<SPabProp>& props, ULONG* lpcValues, LPSPropValue* lppProps);
// Adds props to source as one row.
HRESULT AddRow(mapi::MemoryRowSource& source, const std::vector<SPabProp>& props);
// Loads the bag with props (as stored: nothing recorded as changed).
HRESULT LoadBag(mapi::PropBag& bag, const std::vector<SPabProp>& props);
// Hands out a new object p once its bag holds props, writable or not as asked; when loading fails
// p is released and *lppOut left as it was.
template<class T, class Out>
HRESULT LoadAndHandOut(T* p, const std::vector<SPabProp>& props, bool fWritable, Out** lppOut)
{
    if (HRESULT hr = LoadBag(p->Bag(), props); FAILED(hr)) {
        p->Release();
        return hr;
    }
    p->SetWritable(fWritable);
    *lppOut = p;
    return S_OK;
}
// The identifier bytes of an ENTRYID argument.
inline const std::uint8_t* Bytes(const ENTRYID* p)
{
    return reinterpret_cast<const std::uint8_t*>(p);
}
// out *lpcbEntryID, *lppEntryID: a new MAPIAllocateBuffer block holding the bytes.
HRESULT DupEntryId(const std::vector<std::uint8_t>& id, ULONG* lpcbEntryID, LPENTRYID* lppEntryID);

} // namespace tlv::mapi::abook::detail
