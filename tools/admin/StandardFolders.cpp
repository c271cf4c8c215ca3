// Makes the standard folders of a store the way the program does at start, so that mail sent and
// seeded by telvane-admin lands where the program looks for it.
#include "StandardFolders.h"

#include "ComPtr.h"
#include "PropCheck.h"

namespace tlv::admin {

std::vector<BYTE> BinaryProp(IMAPIProp* lpProp, ULONG ulPropTag)
{
    MapiBuffer<SPropValue> v;
    if (FAILED(HrGetOneProp(lpProp, ulPropTag, v.put())) || !v || v->ulPropTag != ulPropTag)
        return {};
    return std::vector<BYTE>(v->Value.bin.lpb, v->Value.bin.lpb + v->Value.bin.cb);
}

namespace {

HRESULT OpenFolder(IMsgStore* lpMDB, const std::vector<BYTE>& eid, ComPtr<IMAPIFolder>& folder)
{
    ULONG type = 0;
    return lpMDB->OpenEntry(static_cast<ULONG>(eid.size()),
        eid.empty() ? nullptr : reinterpret_cast<LPENTRYID>(const_cast<BYTE*>(eid.data())), nullptr,
        MAPI_MODIFY, &type, folder.putUnknown());
}

// Opens or makes the named folder under parentId and gives its identifier.
HRESULT MakeFolder(IMsgStore* lpMDB, const std::vector<BYTE>& parentId, const char* name,
    std::vector<BYTE>& eid, std::string& error)
{
    ComPtr<IMAPIFolder> parent, folder;
    HRESULT hr = OpenFolder(lpMDB, parentId, parent);
    if (SUCCEEDED(hr))
        hr = parent->CreateFolder(FOLDER_GENERIC, name, nullptr, nullptr, OPEN_IF_EXISTS, folder.put());
    if (SUCCEEDED(hr))
        hr = folder->SaveChanges(KEEP_OPEN_READONLY);
    if (SUCCEEDED(hr)) {
        eid = BinaryProp(folder.get(), PR_ENTRYID);
        if (eid.empty())
            hr = MAPI_E_NOT_FOUND;
    }
    if (FAILED(hr))
        error = std::string("the folder '") + name + "' could not be made in the store";
    return hr;
}

// The folder a store property names, made under the IPM subtree when it is missing.
HRESULT VerifyFolder(IMsgStore* lpMDB, ULONG ulPropTag, const std::vector<BYTE>& subtree, const char* name,
    std::vector<BYTE>& eid, std::string& error)
{
    eid = BinaryProp(lpMDB, ulPropTag);
    if (!eid.empty())
        return S_OK;
    HRESULT hr = MakeFolder(lpMDB, subtree, name, eid, error);
    if (FAILED(hr))
        return hr;
    // Another process making the same folder at once opened the same one (OPEN_IF_EXISTS), so
    // both write the same identifier; what the store then holds is what is used.
    SPropValue v {};
    v.ulPropTag = ulPropTag;
    v.Value.bin = { static_cast<ULONG>(eid.size()), eid.data() };
    std::string problem;
    if (FAILED(hr = HrSetPropsChecked(lpMDB, 1, &v, problem))) {
        error = std::string("the store did not record the folder '") + name + "'"
            + (problem.empty() ? "" : ": " + problem);
        return hr;
    }
    if (std::vector<BYTE> recorded = BinaryProp(lpMDB, ulPropTag); !recorded.empty())
        eid = std::move(recorded);
    return S_OK;
}

} // namespace

HRESULT HrEnsureStandardFolders(IMsgStore* lpMDB, SStandardFolders& f, std::string& error)
{
    HRESULT hr = VerifyFolder(lpMDB, PR_IPM_SUBTREE_ENTRYID, {}, "IPM_SUBTREE", f.ipmSubtree, error);
    if (SUCCEEDED(hr))
        hr = VerifyFolder(
            lpMDB, PR_IPM_WASTEBASKET_ENTRYID, f.ipmSubtree, "Deleted Mail", f.wastebasket, error);
    if (SUCCEEDED(hr))
        hr = VerifyFolder(lpMDB, PR_IPM_OUTBOX_ENTRYID, f.ipmSubtree, "Outbox", f.outbox, error);
    if (SUCCEEDED(hr))
        hr = VerifyFolder(lpMDB, PR_IPM_SENTMAIL_ENTRYID, f.ipmSubtree, "Sent Mail", f.sentMail, error);
    if (FAILED(hr))
        return hr;

    // The inbox is the receive folder of "IPM" when one is registered for exactly that class.
    ULONG cb = 0;
    MapiBuffer<ENTRYID> lpEid;
    MapiBuffer<char> lpClass;
    if (SUCCEEDED(lpMDB->GetReceiveFolder("IPM", 0, &cb, lpEid.put(), lpClass.put())) && lpEid && lpClass
        && std::string(lpClass.get()) == "IPM") {
        const BYTE* pb = reinterpret_cast<const BYTE*>(lpEid.get());
        f.inbox.assign(pb, pb + cb);
    } else {
        if (FAILED(hr = MakeFolder(lpMDB, f.ipmSubtree, "Inbox", f.inbox, error)))
            return hr;
        if (FAILED(hr = lpMDB->SetReceiveFolder("IPM", 0, static_cast<ULONG>(f.inbox.size()),
                       reinterpret_cast<LPENTRYID>(f.inbox.data())))) {
            error = "the inbox could not be registered as the receive folder";
            return hr;
        }
    }
    return S_OK;
}

} // namespace tlv::admin
