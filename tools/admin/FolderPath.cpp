// Walks a folder path down the IPM subtree through the folders' hierarchy tables.
#include "FolderPath.h"
#include "Names.h"
#include "Report.h"

namespace tlv::admin {
namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The identifier of the subfolder of parent with this name; empty when there is none.
HRESULT FindChild(IMAPIFolder* parent, const std::string& name, std::vector<BYTE>& eid)
{
    eid.clear();
    ComPtr<IMAPITable> table;
    HRESULT hr = parent->GetHierarchyTable(0, table.put());
    if (FAILED(hr))
        return hr;
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_DISPLAY_NAME } };
    RowSet rows;
    if (FAILED(hr = HrQueryAllRows(table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, nullptr, 0, rows.put())))
        return hr;
    const std::string want = Lower(name);
    for (ULONG i = 0; i < rows.size(); ++i) {
        const SPropValue* p = rows[i].lpProps;
        if (p[0].ulPropTag == PR_ENTRYID && p[1].ulPropTag == PR_DISPLAY_NAME
            && Lower(p[1].Value.lpszA) == want) {
            eid.assign(p[0].Value.bin.lpb, p[0].Value.bin.lpb + p[0].Value.bin.cb);
            return S_OK;
        }
    }
    return S_OK;
}

} // namespace

bool SplitFolderPath(const std::string& path, std::vector<std::string>& names, std::string& error)
{
    names.clear();
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (HasControlChars(name)) {
            error = "the folder name " + Quoted(name) + " is not allowed: it holds a control character";
            return false;
        }
        if (name.empty()) {
            error = path.empty() ? "the folder path is empty"
                                 : "the folder path " + Quoted(path) + " has an empty name";
            return false;
        }
        names.push_back(name);
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

HRESULT HrOpenFolderPath(const AdminSession& session, const std::string& path, FolderOpen mode,
    ComPtr<IMAPIFolder>& folder, std::string& error)
{
    std::vector<std::string> names;
    if (!SplitFolderPath(path, names, error))
        return MAPI_E_INVALID_PARAMETER;
    HRESULT hr = session.OpenFolder(session.Folders().ipmSubtree, folder);
    if (FAILED(hr)) {
        error = "the store's folder tree cannot be opened";
        return hr;
    }
    std::string walked;
    for (const std::string& name : names) {
        walked += (walked.empty() ? "" : "/") + name;
        std::vector<BYTE> eid;
        if (FAILED(hr = FindChild(folder.get(), name, eid))) {
            error = "the folder " + Quoted(walked) + " cannot be read";
            return hr;
        }
        if (eid.empty()) {
            if (mode == FolderOpen::Existing) {
                error = "no folder " + Quoted(walked) + " in profile " + Quoted(session.ProfileName());
                return MAPI_E_NOT_FOUND;
            }
            ComPtr<IMAPIFolder> child;
            hr = folder->CreateFolder(
                FOLDER_GENERIC, name.c_str(), nullptr, nullptr, OPEN_IF_EXISTS, child.put());
            if (SUCCEEDED(hr))
                hr = child->SaveChanges(KEEP_OPEN_READWRITE);
            if (FAILED(hr)) {
                error = "the folder " + Quoted(walked) + " cannot be made";
                return hr;
            }
            folder = std::move(child);
            continue;
        }
        ComPtr<IMAPIFolder> child;
        if (FAILED(hr = session.OpenFolder(eid, child))) {
            error = "the folder " + Quoted(walked) + " cannot be opened";
            return hr;
        }
        folder = std::move(child);
    }
    return S_OK;
}

int OpenFolderOrFail(
    const AdminSession& session, const std::string& path, FolderOpen mode, ComPtr<IMAPIFolder>& folder)
{
    std::string error;
    HRESULT hr = HrOpenFolderPath(session, path, mode, folder, error);
    // A bad or missing path is the user's to mend: said plainly, without the status.
    if (hr == MAPI_E_INVALID_PARAMETER || (mode == FolderOpen::Existing && hr == MAPI_E_NOT_FOUND))
        return Fail(error);
    if (FAILED(hr))
        return FailHr(error, hr);
    return kExitOk;
}

} // namespace tlv::admin
