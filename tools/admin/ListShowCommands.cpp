// telvane-admin list and show: the messages of a folder, newest first, and one message whole,
// read through the folder's contents table and the message's own interfaces.
#include "AdminSession.h"
#include "Commands.h"
#include "FolderPath.h"
#include "MessageView.h"
#include "Names.h"
#include "Progress.h"
#include "Report.h"

#include "mapi/SearchProps.h"
#include "mapi/store/StoreSearch.h"

#include <thread>

namespace tlv::admin {
namespace {

// The folder's contents table (null folder: the store's every folder, from store) sorted as
// listings show it.
HRESULT OpenListing(IMAPIFolder* folder, ComPtr<IMAPITable>& table, ULONG& count, IMsgStore* store = nullptr)
{
    HRESULT hr = folder ? folder->GetContentsTable(0, table.put())
                        : tlv::mapi::store::HrOpenStoreMessagesTable(store, table.put());
    if (SUCCEEDED(hr))
        hr = table->SetColumns(const_cast<LPSPropTagArray>(ListColumns()), 0);
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { kListSortTag, TABLE_SORT_DESCEND } } };
    if (SUCCEEDED(hr))
        hr = table->SortTable(LPSSORTORDERSET_OF(sort), 0);
    if (SUCCEEDED(hr))
        hr = table->GetRowCount(0, &count);
    return hr;
}

// The store's search index build, in percent (-1: the store cannot search).
LONG SearchProgress(IMsgStore* store)
{
    SizedSPropTagArray(1, tags) = { 1, { PR_TLV_SEARCH_PROGRESS } };
    ULONG n = 0;
    LPSPropValue v = nullptr;
    LONG percent = -1;
    if (SUCCEEDED(store->GetProps(LPSPROPTAGARRAY_OF(tags), 0, &n, &v)) && n == 1
        && v[0].ulPropTag == PR_TLV_SEARCH_PROGRESS)
        percent = v[0].Value.l;
    MAPIFreeBuffer(v);
    return percent;
}

// Restricts the listing to a search. A store still building its index is waited for, with the
// build's progress on standard error.
HRESULT RestrictToSearch(IMsgStore* store, IMAPITable* table, const std::string& query, ULONG& count)
{
    SPropValue value {};
    value.ulPropTag = PR_TLV_SEARCH;
    value.Value.lpszA = const_cast<char*>(query.c_str());
    SRestriction res {};
    res.rt = RES_CONTENT;
    res.res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_TLV_SEARCH, &value };
    HRESULT hr = table->Restrict(&res, 0);
    if (hr == MAPI_E_BUSY) {
        Progress progress("percent of the search index", 100);
        LONG percent = 0;
        while ((percent = SearchProgress(store)) >= 0 && percent < 100) {
            progress.Update(static_cast<std::uint64_t>(percent));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        progress.Finish(static_cast<std::uint64_t>(std::max<LONG>(percent, 0)));
        hr = table->Restrict(&res, 0);
    }
    if (SUCCEEDED(hr))
        hr = table->GetRowCount(0, &count);
    return hr;
}

int OpenFolderArg(AdminSession& session, const ParsedArgs& args, ComPtr<IMAPIFolder>& folder)
{
    return OpenFolderOrFail(session, args.Get("folder", "Inbox"), FolderOpen::Existing, folder);
}

int List(const ParsedArgs& args)
{
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    const bool allFolders = args.Has("all-folders");
    if (allFolders && args.Has("folder"))
        return UsageError("list", "--all-folders lists every folder: leave out --folder");
    ComPtr<IMAPIFolder> folder;
    if (int rc = allFolders ? 0 : OpenFolderArg(session, args, folder))
        return rc;
    ComPtr<IMAPITable> table;
    ULONG count = 0;
    if (HRESULT hr = OpenListing(folder.get(), table, count, session.Store()); FAILED(hr))
        return FailHr("the folder's messages cannot be listed", hr);
    const std::string where = allFolders ? std::string("All folders") : args.Get("folder", "Inbox");
    if (args.Has("search")) {
        HRESULT hr = RestrictToSearch(session.Store(), table.get(), args.Get("search"), count);
        if (hr == MAPI_E_NO_SUPPORT)
            return Fail("this store cannot search: the SQLite library has no full-text search (FTS5)");
        if (FAILED(hr))
            return FailHr("the folder cannot be searched", hr);
    }
    const unsigned long long limit = args.GetCount("limit", count);
    const bool json = WantsJson(args);
    std::string out;
    JsonWriter w(out);
    if (json) {
        w.BeginObject();
        w.Field("folder", where);
        w.Field("count", static_cast<std::int64_t>(count));
        w.Key("messages");
        w.BeginArray();
    } else {
        out += where + ": " + std::to_string(count) + " message" + (count == 1 ? "" : "s") + "\n";
        if (count && limit)
            out += RowTextHeader();
    }
    std::int64_t index = 0;
    while (static_cast<unsigned long long>(index) < limit) {
        RowSet rows;
        LONG want = static_cast<LONG>(std::min<unsigned long long>(500, limit - index));
        if (HRESULT hr = table->QueryRows(want, 0, rows.put()); FAILED(hr))
            return FailHr("the folder's messages cannot be read", hr);
        if (rows.size() == 0)
            break;
        for (ULONG i = 0; i < rows.size(); ++i) {
            SMessageRow row = RowFromProps(rows[i].lpProps, rows[i].cValues, ++index);
            if (json) {
                w.BeginObject();
                WriteRowJson(w, row);
                w.EndObject();
            } else {
                out += RowText(row);
            }
        }
        Print(out);
        out.clear();
    }
    if (json) {
        w.EndArray();
        w.EndObject();
    }
    Print(out);
    return kExitOk;
}

int Show(const ParsedArgs& args)
{
    const unsigned long long index = args.GetCount("index", 0);
    if (index == 0)
        return UsageError("show", "--index counts from 1, as list numbers the messages");
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    ComPtr<IMAPIFolder> folder;
    if (int rc = OpenFolderArg(session, args, folder))
        return rc;
    ComPtr<IMAPITable> table;
    ULONG count = 0;
    if (HRESULT hr = OpenListing(folder.get(), table, count); FAILED(hr))
        return FailHr("the folder's messages cannot be listed", hr);
    if (index > count)
        return Fail("no message " + std::to_string(index) + " in " + Quoted(args.Get("folder"))
            + ": it holds " + std::to_string(count) + " message" + (count == 1 ? "" : "s"));
    RowSet rows;
    LONG sought = 0;
    HRESULT hr = table->SeekRow(BOOKMARK_BEGINNING, static_cast<LONG>(index - 1), &sought);
    if (SUCCEEDED(hr))
        hr = table->QueryRows(1, 0, rows.put());
    if (FAILED(hr) || rows.size() != 1 || rows[0].lpProps[0].ulPropTag != PR_ENTRYID)
        return FailHr(
            "message " + std::to_string(index) + " cannot be found", FAILED(hr) ? hr : MAPI_E_NOT_FOUND);
    const SBinary& bin = rows[0].lpProps[0].Value.bin;
    std::vector<BYTE> eid(bin.lpb, bin.lpb + bin.cb);
    ULONG type = 0;
    ComPtr<IMessage> message;
    if (FAILED(hr = session.OpenEntry(eid, MAPI_MODIFY, type, message.putUnknown())))
        return FailHr("message " + std::to_string(index) + " cannot be opened", hr);
    if (args.Has("mark-read")) {
        if (FAILED(hr = message->SetReadFlag(0)))
            return FailHr("message " + std::to_string(index) + " cannot be marked read", hr);
        // A receipt the sender asked for leaves through the spooler.
        session.PumpUntil([] { return !SpoolerBusy(); }, std::chrono::milliseconds(0));
    }
    SMessageView view;
    std::string error;
    if (FAILED(hr = HrReadMessageView(message.get(), static_cast<std::int64_t>(index), view, error)))
        return FailHr(error, hr);
    std::string out;
    if (WantsJson(args)) {
        JsonWriter w(out);
        WriteMessageJson(w, view);
    } else {
        out = MessageText(view);
    }
    Print(out);
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> ListShowCommands()
{
    return {
        { "list", "List the messages of a folder, newest first.", {},
            {
                { "profile", OptKind::Value, "NAME", "the profile whose store is read", true },
                { "folder", OptKind::Value, "PATH",
                    "the folder, e.g. \"Sent Mail\" or Projects/2026 (default Inbox)" },
                { "limit", OptKind::Value, "N", "list at most N messages", false, {}, ValueType::Count },
                { "all-folders", OptKind::Flag, "", "list the messages of every folder (not with --folder)" },
                { "search", OptKind::Value, "TEXT",
                    "only the messages matching TEXT: words (each a prefix), \"quoted phrases\", "
                    "from:, to:, subject:" },
                FormatOption(),
            },
            List,
            "Each row gives the message's number (for show --index), class, flags, sender, subject, "
            "delivery time and size. Flags in text: U unread, A attachments, R report." },
        { "show", "Show one message with its properties, recipients and attachments.", {},
            {
                { "profile", OptKind::Value, "NAME", "the profile whose store is read", true },
                { "folder", OptKind::Value, "PATH", "the folder holding the message", true },
                { "index", OptKind::Value, "N", "the message's number as list gives it (from 1)", true, {},
                    ValueType::Count },
                FormatOption(),
                { "mark-read", OptKind::Flag, "",
                    "mark the message read (sending a receipt if one was asked for)" },
            },
            Show },
    };
}

} // namespace tlv::admin
