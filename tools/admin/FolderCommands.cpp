// telvane-admin folders: the folder tree of a profile's store under the IPM subtree, with the
// message and unread counts the store keeps for each folder.
#include "AdminSession.h"
#include "Commands.h"
#include "Json.h"
#include "Report.h"

namespace tlv::admin {
namespace {

struct SFolderNode {
    std::string name, path;
    std::int64_t count = 0, unread = 0;
    std::vector<SFolderNode> children;
};

HRESULT ReadTree(const AdminSession& session, IMAPIFolder* folder, const std::string& path, int depth,
    std::vector<SFolderNode>& out)
{
    // Deeper trees than this come only from a damaged store; they are not walked.
    if (depth > 64)
        return S_OK;
    ComPtr<IMAPITable> table;
    RowSet rows;
    SizedSPropTagArray(5, cols)
        = { 5, { PR_ENTRYID, PR_DISPLAY_NAME, PR_CONTENT_COUNT, PR_CONTENT_UNREAD, PR_SUBFOLDERS } };
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };
    HRESULT hr = folder->GetHierarchyTable(0, table.put());
    if (SUCCEEDED(hr))
        hr = HrQueryAllRows(
            table.get(), LPSPROPTAGARRAY_OF(cols), nullptr, LPSSORTORDERSET_OF(sort), 0, rows.put());
    if (FAILED(hr))
        return hr;
    for (ULONG i = 0; i < rows.size(); ++i) {
        const SPropValue* p = rows[i].lpProps;
        SFolderNode node;
        node.name = p[1].ulPropTag == PR_DISPLAY_NAME ? p[1].Value.lpszA : "";
        node.path = path.empty() ? node.name : path + "/" + node.name;
        node.count = p[2].ulPropTag == PR_CONTENT_COUNT ? p[2].Value.l : 0;
        node.unread = p[3].ulPropTag == PR_CONTENT_UNREAD ? p[3].Value.l : 0;
        bool sub = p[4].ulPropTag == PR_SUBFOLDERS && p[4].Value.b;
        if (sub && p[0].ulPropTag == PR_ENTRYID) {
            std::vector<BYTE> eid(p[0].Value.bin.lpb, p[0].Value.bin.lpb + p[0].Value.bin.cb);
            ComPtr<IMAPIFolder> child;
            if (SUCCEEDED(hr = session.OpenFolder(eid, child)))
                hr = ReadTree(session, child.get(), node.path, depth + 1, node.children);
            if (FAILED(hr))
                return hr;
        }
        out.push_back(std::move(node));
    }
    return S_OK;
}

void WriteText(const std::vector<SFolderNode>& nodes, int depth, std::string& out)
{
    for (const SFolderNode& n : nodes) {
        out += std::string(2 * depth, ' ') + n.name + "  (" + std::to_string(n.count) + " message"
            + (n.count == 1 ? "" : "s") + ", " + std::to_string(n.unread) + " unread)\n";
        WriteText(n.children, depth + 1, out);
    }
}

void WriteJson(const std::vector<SFolderNode>& nodes, JsonWriter& w)
{
    w.BeginArray();
    for (const SFolderNode& n : nodes) {
        w.BeginObject();
        w.Field("name", n.name);
        w.Field("path", n.path);
        w.Field("count", n.count);
        w.Field("unread", n.unread);
        w.Key("folders");
        WriteJson(n.children, w);
        w.EndObject();
    }
    w.EndArray();
}

int Folders(const ParsedArgs& args)
{
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    ComPtr<IMAPIFolder> ipm;
    std::vector<SFolderNode> tree;
    HRESULT hr = session.OpenFolder(session.Folders().ipmSubtree, ipm);
    if (SUCCEEDED(hr))
        hr = ReadTree(session, ipm.get(), "", 0, tree);
    if (FAILED(hr))
        return FailHr("the folder tree cannot be read", hr);
    std::string out;
    if (WantsJson(args)) {
        JsonWriter w(out);
        WriteJson(tree, w);
    } else {
        WriteText(tree, 0, out);
    }
    Print(out);
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> FolderCommands()
{
    return { { "folders", "Show the folder tree of a profile's store with message counts.", {},
        { { "profile", OptKind::Value, "NAME", "the profile whose store is read", true }, FormatOption() },
        Folders } };
}

} // namespace tlv::admin
