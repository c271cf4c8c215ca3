// The sync worker's writes into the cache file, through the store's own objects.
#include "mapi/imap/detail/LocalStore.h"

#include "mapi/MapiFlags.h"
#include "mapi/imap/ImapClient.h"
#include "mapi/imap/detail/ImapProps.h"
#include "mapi/postoffice/OwedReports.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/store/StoreProvider.h"
#include "ole/NonCopyable.h"

#include <initializer_list>
#include <vector>

namespace tlv::mapi::imap {

namespace {

// Reads and changes the cache file through MAPI objects, while the callers deal in row numbers. A
// row is turned into an entry id to open its object, and the entry id properties of found or new
// objects are turned back into rows. Open has to succeed before the other methods here, which all
// work on m_store. Each call opens what it needs and lets it go at its end. Changes to an open
// message last only once SaveChanges succeeds, so a return before that leaves the stored message
// as it was.
HRESULT RowOfBinary(IMsgStore* lpMDB, const SPropValue* v, ULONG tag, FolderId& row)
{
    row = 0;
    // A property that is missing can come back under the same id with type PT_ERROR, so the whole
    // tag has to match before Value.bin is read.
    if (!v || v->ulPropTag != tag)
        return MAPI_E_NOT_FOUND;
    bool folder = false;
    return store::HrEntryIdToRow(
        lpMDB, v->Value.bin.cb, reinterpret_cast<LPENTRYID>(v->Value.bin.lpb), &folder, &row);
}

// When the property cannot be read, row is left untouched, not zeroed; a caller that ignores the
// result has to zero it first, as StandardRows does.
HRESULT RowOfProp(IMsgStore* lpMDB, IMAPIProp* lpObj, ULONG tag, FolderId& row)
{
    LPSPropValue v = nullptr;
    HRESULT hr = HrGetOneProp(lpObj, tag, &v);
    if (SUCCEEDED(hr))
        hr = RowOfBinary(lpMDB, v, tag, row);
    MAPIFreeBuffer(v);
    return hr;
}

// The identifiers of messages as an entry list whose entries point into ids.
struct SEntryList {
    // Must not change once bins is filled, since each SBinary holds the address of one of these
    // buffers.
    std::vector<std::vector<BYTE>> ids;
    std::vector<SBinary> bins;
    SBinaryArray list {};
};

// All ids are made before the first address is taken, and list in turn points into out.bins. So
// out has to arrive empty, must outlive the MAPI call that uses the list, and must not be copied.
HRESULT MakeList(IMsgStore* lpMDB, const std::vector<MessageId>& messages, SEntryList& out)
{
    out.ids.resize(messages.size());
    for (size_t i = 0; i < messages.size(); ++i)
        if (HRESULT hr = store::HrRowToEntryId(lpMDB, false, messages[i], out.ids[i]); FAILED(hr))
            return hr;
    for (auto& id : out.ids)
        out.bins.push_back({ static_cast<ULONG>(id.size()), id.data() });
    out.list.cValues = static_cast<ULONG>(out.bins.size());
    out.list.lpbin = out.bins.data();
    return S_OK;
}

} // namespace

HRESULT CLocalStore::Open(const std::string& path, std::string& error)
{
    HRESULT hr = store::HrOpenWorkerStoreFile(path, m_store.put(), &error);
    if (FAILED(hr))
        return hr;
    m_db = store::StoreDatabase(m_store.get());
    // m_cache is built on the store's database, so a store that yields none ends the opening here.
    if (!m_db)
        return MAPI_E_NO_SUPPORT;
    m_cache = std::make_unique<CImapCache>(*m_db);
    return S_OK;
}

// Only the subtree and the Inbox are required. Where another lookup fails its row stays 0, which
// the caller has to read as no such folder.
HRESULT CLocalStore::StandardRows(SStandardRows& rows)
{
    rows = {};
    IMsgStore* s = m_store.get();
    HRESULT hr = RowOfProp(s, s, PR_IPM_SUBTREE_ENTRYID, rows.subtree);
    if (FAILED(hr))
        return hr;
    RowOfProp(s, s, PR_IPM_OUTBOX_ENTRYID, rows.outbox);
    RowOfProp(s, s, PR_IPM_SENTMAIL_ENTRYID, rows.sent);
    RowOfProp(s, s, PR_IPM_WASTEBASKET_ENTRYID, rows.trash);
    ULONG cb = 0;
    LPENTRYID eid = nullptr;
    LPSTR cls = nullptr;
    // The Inbox is taken to be the receive folder for class "IPM". Without an entry id inbox stays
    // 0, and the method ends with MAPI_E_NOT_FOUND although the other rows may be filled.
    if (SUCCEEDED(s->GetReceiveFolder("IPM", 0, &cb, &eid, &cls)) && eid) {
        bool folder = false;
        store::HrEntryIdToRow(s, cb, eid, &folder, &rows.inbox);
    }
    MAPIFreeBuffer(eid);
    MAPIFreeBuffer(cls);
    // Drafts is found by its name under the subtree, and created there when it does not exist yet.
    MakeFolder(rows.subtree, "Drafts", rows.drafts);
    return rows.inbox ? S_OK : MAPI_E_NOT_FOUND;
}

HRESULT CLocalStore::OpenFolder(FolderId folder, CComRef<IMAPIFolder>& out)
{
    std::vector<BYTE> eid;
    HRESULT hr = store::HrRowToEntryId(m_store.get(), true, folder, eid);
    if (FAILED(hr))
        return hr;
    ULONG type = 0;
    // A null interface id asks for the standard interface of the entry, IMAPIFolder for a folder,
    // which is what makes putUnknown's cast fit. MAPI_MODIFY is needed because callers create and
    // delete through the result.
    return m_store->OpenEntry(static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()),
        nullptr, MAPI_MODIFY, &type, out.putUnknown());
}

HRESULT CLocalStore::OpenMessage(MessageId message, bool modify, CComRef<IMessage>& out)
{
    std::vector<BYTE> eid;
    HRESULT hr = store::HrRowToEntryId(m_store.get(), false, message, eid);
    if (FAILED(hr))
        return hr;
    ULONG type = 0;
    // Without MAPI_MODIFY the message is opened for reading; methods that end in SaveChanges have
    // to pass modify as true.
    return m_store->OpenEntry(static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()),
        nullptr, modify ? MAPI_MODIFY : 0, &type, out.putUnknown());
}

// Can be repeated: with OPEN_IF_EXISTS a folder of that name is opened and its row returned, where
// CreateFolder would otherwise fail with a collision.
HRESULT CLocalStore::MakeFolder(FolderId parent, const std::string& name, FolderId& folder)
{
    CComRef<IMAPIFolder> p, f;
    HRESULT hr = OpenFolder(parent, p);
    if (SUCCEEDED(hr))
        hr = p->CreateFolder(FOLDER_GENERIC, name.c_str(), nullptr, nullptr, OPEN_IF_EXISTS, f.put());
    if (SUCCEEDED(hr))
        hr = RowOfProp(m_store.get(), f.get(), PR_ENTRYID, folder);
    return hr;
}

HRESULT CLocalStore::FolderName(FolderId folder, std::string& name, FolderId& parent)
{
    CComRef<IMAPIFolder> f;
    HRESULT hr = OpenFolder(folder, f);
    if (FAILED(hr))
        return hr;
    LPSPropValue v = nullptr;
    // The text belongs to the property buffer, so it is copied into name before the buffer is
    // freed.
    if (SUCCEEDED(hr = HrGetOneProp(f.get(), PR_DISPLAY_NAME, &v)))
        name = v->Value.lpszA;
    MAPIFreeBuffer(v);
    if (FAILED(hr))
        return hr;
    return RowOfProp(m_store.get(), f.get(), PR_PARENT_ENTRYID, parent);
}

HRESULT CLocalStore::DeleteFolder(FolderId folder)
{
    std::string name;
    FolderId parent = 0;
    // MAPI deletes a folder through its parent, so the parent's row is needed first; the name is
    // not used.
    HRESULT hr = FolderName(folder, name, parent);
    if (FAILED(hr))
        return hr;
    CComRef<IMAPIFolder> p;
    if (FAILED(hr = OpenFolder(parent, p)))
        return hr;
    std::vector<BYTE> eid;
    store::HrRowToEntryId(m_store.get(), true, folder, eid);
    // Without the two flags a folder that still holds subfolders or messages would be refused.
    return p->DeleteFolder(static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()), 0,
        nullptr, DEL_FOLDERS | DEL_MESSAGES);
}

HRESULT CLocalStore::AddMessage(
    FolderId folder, const postoffice::SMessageImage& image, bool read, MessageId& message)
{
    CComRef<IMAPIFolder> f;
    CComRef<IMessage> m;
    HRESULT hr = OpenFolder(folder, f);
    if (SUCCEEDED(hr))
        hr = f->CreateMessage(nullptr, 0, m.put());
    if (SUCCEEDED(hr))
        hr = postoffice::HrWriteMessageImage(m.get(), image);
    if (FAILED(hr))
        return hr;
    SPropValue flags {};
    flags.ulPropTag = PR_MESSAGE_FLAGS;
    // A message new to this store owes the receipts it asks for; one read elsewhere already does not.
    flags.Value.l = read ? MSGFLAG_READ : static_cast<LONG>(postoffice::PendingReportFlags(image.props));
    // MAPI lets a client set PR_MESSAGE_FLAGS only before the first save of a message; later
    // changes of the read state go through SetReadFlags, as in SetRead. Coming after the image,
    // this value also stands over flags the image may carry.
    if (FAILED(hr = HrSetOneProp(m.get(), &flags)))
        return hr;
    // The message stays open for reading, because its entry id is read right after, when the save
    // has settled it.
    if (FAILED(hr = m->SaveChanges(KEEP_OPEN_READONLY)))
        return hr;
    return RowOfProp(m_store.get(), m.get(), PR_ENTRYID, message);
}

// Fills in a header-only message under the same row. The new contents and the removal of the
// header-only mark go into one save, so after a failure the message still counts as header-only
// and can be fetched again.
HRESULT CLocalStore::CompleteMessage(MessageId message, const postoffice::SMessageImage& image)
{
    CComRef<IMessage> m;
    HRESULT hr = OpenMessage(message, true, m);
    if (SUCCEEDED(hr))
        hr = postoffice::HrWriteMessageImage(m.get(), image);
    if (SUCCEEDED(hr)) {
        SizedSPropTagArray(1, partial) = { 1, { PR_TLV_IMAP_HEADER_ONLY } };
        hr = m->DeleteProps(reinterpret_cast<LPSPropTagArray>(&partial), nullptr);
    }
    if (SUCCEEDED(hr))
        hr = m->SaveChanges(0);
    return hr;
}

HRESULT CLocalStore::SetRead(FolderId folder, const std::vector<MessageId>& messages, bool read)
{
    if (messages.empty())
        return S_OK;
    CComRef<IMAPIFolder> f;
    SEntryList list;
    HRESULT hr = OpenFolder(folder, f);
    if (SUCCEEDED(hr))
        hr = MakeList(m_store.get(), messages, list);
    // SUPPRESS_RECEIPT marks the messages read without sending the read report a sender may have
    // asked for; CLEAR_READ_FLAG makes them unread.
    if (SUCCEEDED(hr))
        hr = f->SetReadFlags(&list.list, 0, nullptr, read ? SUPPRESS_RECEIPT : CLEAR_READ_FLAG);
    // A warning such as MAPI_W_PARTIAL_COMPLETION is turned into S_OK, so success does not prove
    // that each message was changed.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CLocalStore::DeleteMessages(FolderId folder, const std::vector<MessageId>& messages)
{
    if (messages.empty())
        return S_OK;
    CComRef<IMAPIFolder> f;
    SEntryList list;
    HRESULT hr = OpenFolder(folder, f);
    if (SUCCEEDED(hr))
        hr = MakeList(m_store.get(), messages, list);
    if (SUCCEEDED(hr))
        hr = f->DeleteMessages(&list.list, 0, nullptr, 0);
    // As in SetRead, a partial completion is reported as S_OK.
    return FAILED(hr) ? hr : S_OK;
}

namespace {

// Values read from a message, one per tag asked for (PT_ERROR where it has none), freed with it.
class CReadProps : private NonCopyable {
public:
    ~CReadProps() { MAPIFreeBuffer(m_v); }
    // Valid only after ReadProps succeeded, with i below the number of tags asked for. Strings in
    // the value live as long as this object, so copy what is to be kept.
    const SPropValue& operator[](size_t i) const { return m_v[i]; }
    LPSPropValue* put() { return &m_v; }

private:
    LPSPropValue m_v = nullptr;
};

HRESULT ReadProps(IMessage* m, std::initializer_list<ULONG> tags, CReadProps& out)
{
    // An SPropTagArray is a count followed by the tags, all ULONG, so a flat vector serves: two
    // tags give { 2, tag, tag }.
    std::vector<ULONG> array { static_cast<ULONG>(tags.size()) };
    array.insert(array.end(), tags);
    ULONG c = 0;
    HRESULT hr = m->GetProps(reinterpret_cast<LPSPropTagArray>(array.data()), 0, &c, out.put());
    // GetProps answers in the order of the tags, so v[0] belongs to the first. A missing property
    // gives only a warning, turned into S_OK here, so callers must check ulPropTag before they use
    // a value.
    return FAILED(hr) ? hr : S_OK;
}

// Another last verb, such as a forward, does not count as answered.
bool IsReplyVerb(const SPropValue& v)
{
    return v.ulPropTag == PR_LAST_VERB_EXECUTED
        && (v.Value.l == EXCHIVERB_REPLYTOSENDER || v.Value.l == EXCHIVERB_REPLYTOALL);
}

bool IsFollowUpFlag(const SPropValue& v)
{
    return v.ulPropTag == PR_FLAG_STATUS && v.Value.l == followupFlagged;
}

} // namespace

HRESULT CLocalStore::MessageState(MessageId message, bool& read, std::string& internetId)
{
    CComRef<IMessage> m;
    HRESULT hr = OpenMessage(message, false, m);
    if (FAILED(hr))
        return hr;
    CReadProps v;
    if (FAILED(hr = ReadProps(m.get(), { PR_MESSAGE_FLAGS, PR_INTERNET_MESSAGE_ID }, v)))
        return hr;
    // A message whose flags cannot be read counts as unread.
    read = v[0].ulPropTag == PR_MESSAGE_FLAGS && (v[0].Value.l & MSGFLAG_READ);
    internetId = v[1].ulPropTag == PR_INTERNET_MESSAGE_ID ? v[1].Value.lpszA : "";
    return S_OK;
}

// A message without the property gives S_OK and an empty origin, so the caller has to check the
// text as well as the result.
HRESULT CLocalStore::MessageOrigin(MessageId message, std::string& origin, bool& headerOnly)
{
    origin.clear();
    headerOnly = false;
    CComRef<IMessage> m;
    HRESULT hr = OpenMessage(message, false, m);
    if (FAILED(hr))
        return hr;
    CReadProps v;
    if (FAILED(hr = ReadProps(m.get(), { PR_TLV_IMAP_ORIGIN, PR_TLV_IMAP_HEADER_ONLY }, v)))
        return hr;
    if (v[0].ulPropTag == PR_TLV_IMAP_ORIGIN)
        origin = v[0].Value.lpszA;
    headerOnly = v[1].ulPropTag == PR_TLV_IMAP_HEADER_ONLY && v[1].Value.b;
    return S_OK;
}

HRESULT CLocalStore::SetOrigin(MessageId message, const std::string& origin)
{
    CComRef<IMessage> m;
    HRESULT hr = OpenMessage(message, true, m);
    if (FAILED(hr))
        return hr;
    SPropValue v {};
    v.ulPropTag = PR_TLV_IMAP_ORIGIN;
    // SPropValue has no const string, hence the cast; origin outlives the call that reads it.
    v.Value.lpszA = const_cast<LPSTR>(origin.c_str());
    if (FAILED(hr = HrSetOneProp(m.get(), &v)))
        return hr;
    return m->SaveChanges(0);
}

// Translates the store's properties into IMAP flag bits: a read message that was replied to and
// carries no follow-up flag gives kImapSeen | kImapAnswered.
HRESULT CLocalStore::MessageMarks(MessageId message, std::uint32_t& imapFlags)
{
    imapFlags = 0;
    CComRef<IMessage> m;
    HRESULT hr = OpenMessage(message, false, m);
    if (FAILED(hr))
        return hr;
    CReadProps v;
    if (FAILED(hr = ReadProps(m.get(), { PR_MESSAGE_FLAGS, PR_LAST_VERB_EXECUTED, PR_FLAG_STATUS }, v)))
        return hr;
    if (v[0].ulPropTag == PR_MESSAGE_FLAGS && (v[0].Value.l & MSGFLAG_READ))
        imapFlags |= kImapSeen;
    if (IsReplyVerb(v[1]))
        imapFlags |= kImapAnswered;
    if (IsFollowUpFlag(v[2]))
        imapFlags |= kImapFlagged;
    return S_OK;
}

// Brings the answered and follow-up marks in line with imapFlags, writing only what differs.
// kImapSeen is not looked at here; the read state is changed through SetRead.
HRESULT CLocalStore::ApplyMarks(MessageId message, std::uint32_t imapFlags)
{
    CComRef<IMessage> m;
    HRESULT hr = OpenMessage(message, true, m);
    if (FAILED(hr))
        return hr;
    bool answered = false, flagged = false;
    {
        CReadProps v;
        if (FAILED(hr = ReadProps(m.get(), { PR_LAST_VERB_EXECUTED, PR_FLAG_STATUS }, v)))
            return hr;
        answered = IsReplyVerb(v[0]);
        flagged = IsFollowUpFlag(v[1]);
    }
    std::vector<SPropValue> set;
    // Starts with a count of 0 and room for two tags, one for each mark that may have to go.
    SizedSPropTagArray(2, gone) = { 0, {} };
    if ((imapFlags & kImapAnswered) && !answered) {
        // Answered elsewhere: a reply, as far as this store can tell.
        SPropValue p {};
        p.ulPropTag = PR_LAST_VERB_EXECUTED;
        p.Value.l = EXCHIVERB_REPLYTOSENDER;
        set.push_back(p);
    } else if (!(imapFlags & kImapAnswered) && answered) {
        // Reached only when the last verb is a reply, so a recorded forward is not wiped by a
        // missing answered flag.
        gone.aulPropTag[gone.cValues++] = PR_LAST_VERB_EXECUTED;
    }
    if ((imapFlags & kImapFlagged) && !flagged) {
        SPropValue p {};
        p.ulPropTag = PR_FLAG_STATUS;
        p.Value.l = followupFlagged;
        set.push_back(p);
    } else if (!(imapFlags & kImapFlagged) && flagged) {
        gone.aulPropTag[gone.cValues++] = PR_FLAG_STATUS;
    }
    // A message that already agrees is not saved, so applying the same flags twice writes nothing
    // the second time.
    if (set.empty() && !gone.cValues)
        return S_OK;
    if (!set.empty()) {
        LPSPropProblemArray problems = nullptr;
        hr = m->SetProps(static_cast<ULONG>(set.size()), set.data(), &problems);
        // SetProps can succeed as a whole and still refuse single properties, listed in problems;
        // the first of them becomes the result, and nothing is saved.
        if (SUCCEEDED(hr) && problems && problems->cProblem)
            hr = problems->aProblem[0].scode;
        MAPIFreeBuffer(problems);
        if (FAILED(hr))
            return hr;
    }
    if (gone.cValues && FAILED(hr = m->DeleteProps(reinterpret_cast<LPSPropTagArray>(&gone), nullptr)))
        return hr;
    // Marks set and marks removed become lasting together in this one save.
    return m->SaveChanges(0);
}

} // namespace tlv::mapi::imap
