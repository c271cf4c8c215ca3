// The store's messages: loading, computed properties, recipients, attachments, saving in one
// transaction, read flags and submission.
#include "mapi/store/detail/MessageObject.h"

#include "mapi/store/StoreProvider.h"
#include "mapi/store/detail/AttachObject.h"
#include "mapi/store/detail/MsgStoreObject.h"
#include "mapi/store/detail/ObjectProps.h"
#include "mapi/store/detail/PropConvert.h"

#include <atomic>
#include <random>

namespace tlv::mapi::store {

namespace {

// Properties the message computes; callers cannot set them.
constexpr ULONG kComputed[]
    = { PR_ENTRYID, PR_RECORD_KEY, PR_PARENT_ENTRYID, PR_INSTANCE_KEY, PR_OBJECT_TYPE, PR_STORE_ENTRYID,
          PR_STORE_RECORD_KEY, PR_HASATTACH, PR_MESSAGE_SIZE, PR_DISPLAY_TO, PR_DISPLAY_CC, PR_DISPLAY_BCC,
          PR_CREATION_TIME, PR_LAST_MODIFICATION_TIME, PR_MESSAGE_RECIPIENTS, PR_MESSAGE_ATTACHMENTS };

// Compares property ids and ignores the type half of the tag, so a computed property is recognised
// whichever type the caller asks for, such as the PT_UNICODE form of a PT_STRING8 name.
bool IsComputedId(ULONG tag)
{
    for (ULONG t : kComputed) {
        if (PROP_ID(t) == PROP_ID(tag))
            return true;
    }
    return false;
}

// Instance numbers for messages without a stored id start at 2^40. AfterCommit takes any
// m_instance from 2^40 up as temporary and replaces it with the stored id, so both places must use
// the same limit. The counter is atomic, so concurrent creations get different numbers.
std::atomic<ObjectId> g_nextInstance { 1LL << 40 };

// Gives 16 random bytes, one draw from the random device per byte with only its low eight bits
// kept. The string may hold zero bytes, so use its size and not a terminator.
std::string RandomKey()
{
    std::random_device rd;
    std::string s(16, '\0');
    for (char& c : s)
        c = static_cast<char>(rd());
    return s;
}

// Names of the recipients of one type joined by "; ", as the display columns hold them.
std::string DisplayNames(const std::vector<DbPropList>& rows, LONG type)
{
    std::string out;
    for (const DbPropList& row : rows) {
        const DbProp* t = FindProp(row, PR_RECIPIENT_TYPE);
        const DbProp* n = FindProp(row, PR_DISPLAY_NAME);
        // A row without a recipient type or without a text display name adds nothing, not even a
        // separator. Rows named Ann, (none) and Bob of the same type give "Ann; Bob".
        if (!t || t->value.i != type || !n || n->value.kind != DbValue::Kind::Text)
            continue;
        if (!out.empty())
            out += "; ";
        out += n->value.bytes;
    }
    return out;
}

// The values of one address entry as stored: PT_ERROR and PT_NULL values (a caller's way of
// leaving a property out) are skipped; PR_ROWID is set by the message.
HRESULT RowFromEntry(const ADRENTRY& entry, DbPropList& row)
{
    row.clear();
    // A null value array is accepted only with a count of zero, which gives an empty row and S_OK.
    if (entry.cValues && !entry.rgPropVals)
        return MAPI_E_INVALID_PARAMETER;
    for (ULONG i = 0; i < entry.cValues; ++i) {
        const SPropValue& v = entry.rgPropVals[i];
        ULONG type = PROP_TYPE(v.ulPropTag);
        if (type == PT_ERROR || type == PT_NULL || PROP_ID(v.ulPropTag) == PROP_ID(PR_ROWID))
            continue;
        DbProp p;
        SCODE sc = ToStored(v, p);
        if (sc != S_OK)
            return sc;
        // Text is kept under the PT_STRING8 tag, so a property has one stored tag whether the
        // caller passed it as PT_UNICODE or PT_STRING8.
        if (PROP_TYPE(p.tag) == PT_UNICODE)
            p.tag = CHANGE_PROP_TYPE(p.tag, PT_STRING8);
        // A property given twice is kept once: the later value overwrites the earlier one in its
        // place. The comparison is by id, so a second value with another type also replaces the
        // first.
        bool replaced = false;
        for (DbProp& have : row) {
            if (PROP_ID(have.tag) == PROP_ID(p.tag)) {
                have = p;
                replaced = true;
            }
        }
        if (!replaced)
            row.push_back(std::move(p));
    }
    return S_OK;
}

// Finds the row id a caller put in an address entry. Zero is a valid row id, as numbering restarts
// there when the list is replaced, so the found argument and not the result tells whether one was
// given.
LONG RowIdOf(const ADRENTRY& entry, bool& found)
{
    found = false;
    for (ULONG i = 0; entry.rgPropVals && i < entry.cValues; ++i) {
        if (entry.rgPropVals[i].ulPropTag == PR_ROWID) {
            found = true;
            return entry.rgPropVals[i].Value.l;
        }
    }
    return 0;
}

} // namespace

// Builds the message in memory only. Its id stays 0 until the first successful save or submission,
// and the other methods test for that 0 to tell an unsaved message from a stored one.
HRESULT MessageObject::CreateNew(
    std::shared_ptr<StoreContext> ctx, ObjectId folder, MessageObject** ppMessage)
{
    auto* m = new MessageObject(std::move(ctx));
    m->m_state->folder = folder;
    m->m_flags = MSGFLAG_UNSENT | MSGFLAG_READ;
    m->m_created = m->m_modified = NowFileTime();
    m->m_instance = g_nextInstance++;
    m->SetWritable(true);
    std::string key = RandomKey();
    SPropValue sk {};
    sk.ulPropTag = PR_SEARCH_KEY;
    sk.Value.bin.cb = static_cast<ULONG>(key.size());
    sk.Value.bin.lpb = reinterpret_cast<LPBYTE>(key.data());
    m->Bag().Load(1, &sk);
    *ppMessage = m;
    return S_OK;
}

HRESULT MessageObject::Open(
    std::shared_ptr<StoreContext> ctx, ObjectId id, bool writable, MessageObject** ppMessage)
{
    auto* m = new MessageObject(std::move(ctx));
    HRESULT hr = m->Load(id);
    if (FAILED(hr)) {
        // Releasing the half-loaded object is the only cleanup needed, as the caller has not been
        // given a pointer yet.
        m->Release();
        return hr;
    }
    m->SetWritable(writable);
    *ppMessage = m;
    return S_OK;
}

// Fills the object from the database in three steps: the message row, the recipients, then the
// attachments. Any failure returns at once with the object partly filled, so the caller must drop
// it, as Open does.
HRESULT MessageObject::Load(ObjectId id)
{
    StoreDb& db = ctx().db();
    MessageRecord rec;
    DbStatus status = db.GetMessage(id, rec);
    if (!status)
        return ResultFor(status);
    m_state->id = id;
    m_state->folder = rec.folder;
    m_instance = id;
    m_flags = rec.flags;
    // The stored properties are split here. Times and size go to members, and values that are
    // computed on request or held in m_flags are dropped. The rest goes to the property bag, so no
    // computed value is held there as a second copy that could go stale.
    std::vector<DbProp> keep;
    for (const DbProp& p : rec.props) {
        switch (p.tag) {
        case PR_CREATION_TIME:
            m_created = p.value.i;
            break;
        case PR_LAST_MODIFICATION_TIME:
            m_modified = p.value.i;
            break;
        case PR_MESSAGE_SIZE:
            m_size = p.value.i;
            break;
        case PR_MESSAGE_FLAGS:
        case PR_HASATTACH:
        case PR_DISPLAY_TO:
        case PR_DISPLAY_CC:
        case PR_DISPLAY_BCC:
            break;
        default:
            keep.push_back(p);
        }
    }
    if (HRESULT hr = LoadStoredBag(Bag(), keep, false); FAILED(hr))
        return hr;

    if (!(status = db.LoadRecipients(id, m_state->recipients)))
        return ResultFor(status);
    // The next row id must lie above every stored one, or an added recipient would share an id
    // with an existing row and ModifyRecipients would find the wrong one. Stored ids 0, 1 and 4
    // give 5.
    for (const DbPropList& row : m_state->recipients) {
        const DbProp* r = FindProp(row, PR_ROWID);
        if (r && r->value.i >= m_state->nextRowId)
            m_state->nextRowId = static_cast<LONG>(r->value.i) + 1;
    }
    std::vector<AttachmentRecord> atts;
    if (!(status = db.LoadAttachments(id, atts)))
        return ResultFor(status);
    for (AttachmentRecord& a : atts) {
        auto st = std::make_shared<AttachState>();
        st->num = a.num;
        st->props = std::move(a.props);
        st->data = std::make_shared<AttachData>(ctx().dbPtr(), a.dataBlob, a.dataSize);
        st->embedded = a.embedded;
        m_state->attachments[a.num] = st;
        // Attachment numbers continue after the highest stored one: with numbers 0 and 3 loaded,
        // the next attachment gets 4.
        m_state->nextAttachNum = std::max(m_state->nextAttachNum, a.num + 1);
    }
    return S_OK;
}

// Gives the message inside an attachment. The attachment keeps one reference to the open object in
// embeddedObject and the caller gets another. A second opener that does not ask for creation
// therefore shares the same object and sees its unsaved state.
HRESULT MessageObject::OpenEmbedded(const std::shared_ptr<AttachState>& attach,
    std::shared_ptr<StoreContext> ctx, bool create, bool writable, MessageObject** ppMessage)
{
    if (attach->embeddedObject && !create) {
        attach->embeddedObject->AddRef();
        *ppMessage = static_cast<MessageObject*>(attach->embeddedObject);
        return S_OK;
    }
    MessageObject* m = nullptr;
    // An attachment whose embedded id is 0 has no stored message yet, so an empty one is made even
    // when the caller did not ask for creation.
    HRESULT hr = (create || attach->embedded == 0) ? CreateNew(ctx, 0, &m)
                                                   : Open(ctx, attach->embedded, writable, &m);
    if (FAILED(hr))
        return hr;
    // Folder 0 marks a message outside any folder: SubmitMessage refuses it and PR_PARENT_ENTRYID
    // is not found. The link back to the attachment has to be locked before use, so the inner
    // message does not keep alive the attachment that holds it.
    m->m_state->folder = 0;
    m->m_embedded = true;
    m->m_parentAttach = attach;
    m->SetWritable(writable);
    if (attach->embeddedObject)
        attach->embeddedObject->Release();
    // CreateNew or Open supplied one reference, which goes to the caller; this one belongs to the
    // attachment. Without it the attachment would be left with a dangling pointer once the caller
    // released the message.
    m->AddRef();
    attach->embeddedObject = m;
    if (create)
        attach->changed = true;
    *ppMessage = m;
    return S_OK;
}

// Answers the properties that come from the object's state instead of the bag. A request for a
// type that does not fit gets MAPI_E_NOT_FOUND, the same as an unknown property. PT_UNSPECIFIED
// accepts the property's own type, and text can be had as either string type.
HRESULT MessageObject::GetComputedProp(ULONG tag, LPVOID lpParent, LPSPropValue lpProp)
{
    const ULONG want = PROP_TYPE(tag);
    auto typeOk = [&](ULONG type) { return want == PT_UNSPECIFIED || want == type; };
    auto textOk = [&] { return want == PT_UNSPECIFIED || want == PT_STRING8 || want == PT_UNICODE; };
    auto textTag = [&](ULONG own) { return want == PT_UNSPECIFIED ? own : tag; };
    switch (PROP_ID(tag)) {
    case PROP_ID(PR_ENTRYID):
    case PROP_ID(PR_RECORD_KEY):
        // An entry id needs a stored id of the message's own in the store. Unsaved messages have
        // none, and embedded ones are reached through their attachment, so both answer not found.
        if (m_state->id == 0 || m_embedded || !typeOk(PT_BINARY))
            return MAPI_E_NOT_FOUND;
        return SetBinaryProp(*lpProp, CHANGE_PROP_TYPE(tag, PT_BINARY),
            ctx().EntryId(EntryKind::Message, m_state->id), lpParent);
    case PROP_ID(PR_PARENT_ENTRYID):
        if (m_state->folder == 0 || !typeOk(PT_BINARY))
            return MAPI_E_NOT_FOUND;
        return SetBinaryProp(
            *lpProp, PR_PARENT_ENTRYID, ctx().EntryId(EntryKind::Folder, m_state->folder), lpParent);
    case PROP_ID(PR_INSTANCE_KEY):
        return typeOk(PT_BINARY)
            ? SetBinaryProp(*lpProp, PR_INSTANCE_KEY, ObjectKeyBytes(m_instance), lpParent)
            : MAPI_E_NOT_FOUND;
    case PROP_ID(PR_OBJECT_TYPE):
        if (!typeOk(PT_LONG))
            return MAPI_E_NOT_FOUND;
        SetLongProp(*lpProp, PR_OBJECT_TYPE, MAPI_MESSAGE);
        return S_OK;
    case PROP_ID(PR_STORE_ENTRYID):
        return typeOk(PT_BINARY) ? SetBinaryProp(*lpProp, PR_STORE_ENTRYID, ctx().StoreEntryId(), lpParent)
                                 : MAPI_E_NOT_FOUND;
    case PROP_ID(PR_STORE_RECORD_KEY):
        return typeOk(PT_BINARY) ? SetBinaryProp(*lpProp, PR_STORE_RECORD_KEY,
                   std::string_view(reinterpret_cast<const char*>(ctx().uid().data()), 16), lpParent)
                                 : MAPI_E_NOT_FOUND;
    case PROP_ID(PR_MESSAGE_FLAGS): {
        if (!typeOk(PT_LONG))
            return MAPI_E_NOT_FOUND;
        // Flags set before the first save wait in the bag and take precedence over m_flags. The
        // attachment bit is worked out from the current attachment list either way, so it is right
        // even for unsaved changes.
        const SPropValue* set = Bag().Find(PR_MESSAGE_FLAGS);
        LONG flags = set ? set->Value.l : m_flags;
        if (!m_state->attachments.empty())
            flags |= MSGFLAG_HASATTACH;
        else
            flags &= ~static_cast<LONG>(MSGFLAG_HASATTACH);
        SetLongProp(*lpProp, PR_MESSAGE_FLAGS, flags);
        return S_OK;
    }
    case PROP_ID(PR_HASATTACH):
        if (!typeOk(PT_BOOLEAN))
            return MAPI_E_NOT_FOUND;
        SetBoolProp(*lpProp, PR_HASATTACH, !m_state->attachments.empty());
        return S_OK;
    case PROP_ID(PR_MESSAGE_SIZE): {
        if (!typeOk(PT_LONG))
            return MAPI_E_NOT_FOUND;
        // The stored size is used while the message is unchanged. With unsaved changes it is
        // estimated: a base of 200, then each property's stored bytes plus 8, the encoded
        // recipients and the attachments. Two properties of 16 and 5 stored bytes, with nothing
        // else, give 200 + 24 + 13 = 237.
        std::int64_t size = m_size;
        if (m_state->id == 0 || Bag().IsDirty() || m_state->recipientsChanged
            || !m_state->deletedAttachments.empty()) {
            size = 200;
            for (ULONG t : Bag().Tags()) {
                DbProp p;
                if (const SPropValue* v = Bag().Find(t); v && ToStored(*v, p) == S_OK)
                    size += static_cast<std::int64_t>(p.value.bytes.size()) + 8;
            }
            for (const DbPropList& row : m_state->recipients)
                size += static_cast<std::int64_t>(EncodePropList(row).size());
            for (const auto& [num, att] : m_state->attachments)
                size += AttachmentSize(*att);
        }
        // The property is a 32-bit signed value, so larger sizes are capped at 0x7FFFFFFF instead
        // of wrapping to a negative number.
        SetLongProp(*lpProp, PR_MESSAGE_SIZE, static_cast<LONG>(std::min<std::int64_t>(size, 0x7FFFFFFF)));
        return S_OK;
    }
    case PROP_ID(PR_DISPLAY_TO):
    case PROP_ID(PR_DISPLAY_CC):
    case PROP_ID(PR_DISPLAY_BCC): {
        if (!textOk())
            return MAPI_E_NOT_FOUND;
        LONG type = PROP_ID(tag) == PROP_ID(PR_DISPLAY_TO) ? MAPI_TO
            : PROP_ID(tag) == PROP_ID(PR_DISPLAY_CC)       ? MAPI_CC
                                                           : MAPI_BCC;
        ULONG own = type == MAPI_TO ? PR_DISPLAY_TO : type == MAPI_CC ? PR_DISPLAY_CC : PR_DISPLAY_BCC;
        // The names come from the recipient list in memory, so changes made by ModifyRecipients
        // show before the message is saved.
        return SetStringProp(*lpProp, textTag(own), DisplayNames(m_state->recipients, type), lpParent);
    }
    case PROP_ID(PR_CREATION_TIME):
        if (!typeOk(PT_SYSTIME))
            return MAPI_E_NOT_FOUND;
        SetTimeProp(*lpProp, PR_CREATION_TIME, m_created);
        return S_OK;
    case PROP_ID(PR_LAST_MODIFICATION_TIME):
        if (!typeOk(PT_SYSTIME))
            return MAPI_E_NOT_FOUND;
        SetTimeProp(*lpProp, PR_LAST_MODIFICATION_TIME, m_modified);
        return S_OK;
    case PROP_ID(PR_MESSAGE_CLASS):
        // The default class is given only while the bag holds no class of any type, so a class set
        // by the caller is not hidden by it.
        if (Bag().Find(CHANGE_PROP_TYPE(PR_MESSAGE_CLASS, PT_UNSPECIFIED)) || !textOk())
            return MAPI_E_NOT_FOUND;
        return SetStringProp(*lpProp, textTag(PR_MESSAGE_CLASS), "IPM.Note", lpParent);
    default:
        return MAPI_E_NOT_FOUND;
    }
}

// Lists the tags GetComputedProp can answer in the message's present state. The conditions for the
// entry id, the parent and the message class repeat those used there and must change together with
// them, or a listed property would turn out not to be found.
void MessageObject::GetComputedTags(std::vector<ULONG>& tags)
{
    if (m_state->id && !m_embedded) {
        tags.push_back(PR_ENTRYID);
        tags.push_back(PR_RECORD_KEY);
    }
    if (m_state->folder)
        tags.push_back(PR_PARENT_ENTRYID);
    for (ULONG t : { PR_INSTANCE_KEY, PR_OBJECT_TYPE, PR_STORE_ENTRYID, PR_STORE_RECORD_KEY, PR_MESSAGE_FLAGS,
             PR_HASATTACH, PR_MESSAGE_SIZE, PR_DISPLAY_TO, PR_DISPLAY_CC, PR_DISPLAY_BCC, PR_CREATION_TIME,
             PR_LAST_MODIFICATION_TIME })
        tags.push_back(t);
    if (!Bag().Find(CHANGE_PROP_TYPE(PR_MESSAGE_CLASS, PT_UNSPECIFIED)))
        tags.push_back(PR_MESSAGE_CLASS);
}

SCODE MessageObject::CheckSetProp(const SPropValue& value)
{
    ULONG tag = value.ulPropTag;
    if (IsComputedId(tag))
        return MAPI_E_COMPUTED;
    // The flags belong to the message's creator until the first save; after it only SetReadFlag
    // and submission change them.
    if (PROP_ID(tag) == PROP_ID(PR_MESSAGE_FLAGS) && (m_state->id != 0 || tag != PR_MESSAGE_FLAGS))
        return m_state->id != 0 ? MAPI_E_COMPUTED : MAPI_E_INVALID_TYPE;
    // Text is stored under PT_STRING8, so a PT_UNICODE tag is converted before the column check;
    // otherwise a text column set with a Unicode value would count as having the wrong type.
    ULONG asStored = PROP_TYPE(tag) == PT_UNICODE ? CHANGE_PROP_TYPE(tag, PT_STRING8) : tag;
    if (StoreDb::IsMessageColumnWithOtherType(asStored))
        return MAPI_E_INVALID_TYPE;
    // A trial conversion: the result is thrown away and only its code matters. A value the store
    // cannot hold is thus refused when it is set, not later in the middle of a save.
    DbProp p;
    return ToStored(value, p);
}

// The flags cannot be deleted even before the first save, when CheckSetProp still lets them be
// set. The message class can be, and GetComputedProp then gives its default again.
SCODE MessageObject::CheckDeleteProp(ULONG tag)
{
    if (IsComputedId(tag) || PROP_ID(tag) == PROP_ID(PR_MESSAGE_FLAGS))
        return MAPI_E_COMPUTED;
    return S_OK;
}

// Gives the property list to be written. The bag's own flags value is replaced by m_flags, so
// m_flags must be current first, which Write sees to. The attachment bit is left out because it is
// worked out again whenever the flags are read.
DbPropList MessageObject::StoredProps()
{
    DbPropList out = StoredList(Bag());
    std::erase_if(out, [](const DbProp& p) { return p.tag == PR_MESSAGE_FLAGS; });
    out.push_back({ PR_MESSAGE_FLAGS, DbValue::Integer(m_flags & ~static_cast<LONG>(MSGFLAG_HASATTACH)) });
    return out;
}

// Writes the message and what belongs to it, without starting or committing a transaction. The
// caller must hold one open, so that message, recipients, attachments and embedded messages are
// stored together. A moveTo of 0 keeps the present folder; any other value is the folder the
// message is to end up in.
DbStatus MessageObject::Write(ObjectId moveTo)
{
    StoreDb& db = ctx().db();
    if (const SPropValue* f = Bag().Find(PR_MESSAGE_FLAGS))
        m_flags = f->Value.l;
    bool created = m_state->id == 0;
    DbStatus status;
    ObjectId id = m_state->id;
    if (created && m_state->attachments.empty()) {
        // Nothing to write before the row: it is made whole, its indexes written once.
        if ((status = db.InsertWholeMessage(
                 moveTo ? moveTo : m_state->folder, StoredProps(), m_state->recipients, id)))
            m_state->id = id;
        return status;
    }
    // With attachments the row has to come first, because recipients and attachments are written
    // under the id it returns. That id stays in the local variable until SaveMessage succeeds.
    if (created) {
        if (!(status = db.InsertMessage(moveTo ? moveTo : m_state->folder, m_flags, id)))
            return status;
    } else if (moveTo && moveTo != m_state->folder) {
        if (!(status = db.MoveMessage(id, moveTo)))
            return status;
    }
    if (created || m_state->recipientsChanged) {
        if (!(status = db.ReplaceRecipients(id, m_state->recipients)))
            return status;
    }
    for (std::int32_t num : m_state->deletedAttachments) {
        if (!(status = db.DeleteAttachment(id, num)))
            return status;
    }
    for (auto& [num, att] : m_state->attachments) {
        // Attachments with nothing new are skipped. All are written for a new message, as none has
        // a row yet, and one with an open embedded message is written each time.
        if (!att->changed && !att->data->staged() && !created && !att->embeddedObject)
            continue;
        AttachmentRecord rec;
        rec.num = num;
        rec.props = att->props;
        rec.embedded = att->embedded;
        // The inner message is written first because the attachment record refers to it by id, and
        // a new one gets its id only in this call. The call recurses, so messages nested deeper
        // are handled the same way.
        if (att->embeddedObject) {
            auto* inner = static_cast<MessageObject*>(att->embeddedObject);
            if (!(status = inner->Write(0)))
                return status;
            rec.embedded = inner->m_state->id;
        }
        rec.dataSize = att->data->size();
        // Storing the data fills in rec.dataBlob, so it must come before the attachment record
        // that carries that identifier.
        if (!(status = att->data->WriteToStore(rec.dataBlob)))
            return status;
        if (!(status = db.WriteAttachment(id, rec)))
            return status;
    }
    status = db.SaveMessage(id, StoredProps(), created ? ChangeKind::Created : ChangeKind::Modified);
    // The NotFound code is kept along with the clearer text, because the callers turn that code
    // into MAPI_E_OBJECT_DELETED.
    if (status.error == DbError::NotFound)
        return { DbError::NotFound, "The message was deleted by another program." };
    if (status)
        m_state->id = id;
    return status;
}

// Brings the object in line with what was just stored, so it may run only after a successful
// commit. The flags must leave the bag here: the readers prefer a bag value over m_flags, and one
// left behind would hide later flag changes.
void MessageObject::AfterCommit()
{
    StoreDb& db = ctx().db();
    for (auto& [num, att] : m_state->attachments) {
        if (att->embeddedObject) {
            auto* inner = static_cast<MessageObject*>(att->embeddedObject);
            inner->AfterCommit();
            inner->Bag().ClearChanges();
            // The inner message may have received its id in this save. Copying it lets a later
            // load or write of the attachment refer to the stored message.
            att->embedded = inner->m_state->id;
        }
        if (att->data->staged() || att->changed) {
            std::vector<AttachmentRecord> recs;
            // The committed data's identifier, so later reads and writes start from it.
            if (db.LoadAttachments(m_state->id, recs).ok()) {
                for (const AttachmentRecord& r : recs) {
                    if (r.num == num)
                        att->data->Committed(r.dataBlob);
                }
            }
            att->changed = false;
        }
    }
    m_state->deletedAttachments.clear();
    m_state->recipientsChanged = false;
    // The flags live in m_flags from now on; only SetReadFlag and submission change them.
    if (Bag().Find(PR_MESSAGE_FLAGS))
        Bag().Delete(PR_MESSAGE_FLAGS);
    // The row is read back because the folder, size and times are taken as the store now has them,
    // and the folder may have changed through a submission.
    MessageRecord rec;
    if (db.GetMessage(m_state->id, rec).ok()) {
        m_state->folder = rec.folder;
        if (const DbProp* p = FindProp(rec.props, PR_MESSAGE_SIZE))
            m_size = p->value.i;
        if (const DbProp* p = FindProp(rec.props, PR_LAST_MODIFICATION_TIME))
            m_modified = p->value.i;
        if (const DbProp* p = FindProp(rec.props, PR_CREATION_TIME))
            m_created = p->value.i;
    }
    // A message created by this object swaps its temporary instance number for its stored id, the
    // value Load would give it. An instance of 2^40 + 3 on a message stored as 57 becomes 57.
    if (m_instance >= (1LL << 40))
        m_instance = m_state->id;
    ctx().Poll();
}

HRESULT MessageObject::OnSaveChanges(ULONG)
{
    if (!ctx().writable())
        return MAPI_E_NO_ACCESS;
    if (m_embedded) {
        // An embedded message is kept by its attachment; the outer message's save writes it.
        auto attach = m_parentAttach.lock();
        // The attachment is gone, so no outer save could ever write this message.
        if (!attach)
            return MAPI_E_OBJECT_DELETED;
        attach->changed = true;
        return S_OK;
    }
    bool created = m_state->id == 0;
    Transaction tx(ctx().db().db());
    DbStatus status = tx.Status();
    if (status)
        status = Write(0);
    if (status)
        status = tx.Commit();
    // Write may already have set the id when the commit fails. It goes back to 0 for a new
    // message, so that the next save inserts it again and does not update a row that was not kept.
    if (!status) {
        if (created)
            m_state->id = 0;
        HRESULT hr = status.error == DbError::NotFound ? MAPI_E_OBJECT_DELETED : ResultFor(status);
        SetLastError(hr,
            std::string("The message could not be saved: ") + DescribeDbError(status.error) + " ("
                + status.text + ")");
        return hr;
    }
    AfterCommit();
    return S_OK;
}

HRESULT MessageObject::OnOpenProperty(ULONG ulPropTag, LPCIID lpiid, ULONG, ULONG ulFlags, LPUNKNOWN* lppUnk)
{
    if (lpiid && IsEqualIID(*lpiid, IID_IMAPITable)) {
        LPMAPITABLE table = nullptr;
        HRESULT hr = MAPI_E_NO_SUPPORT;
        if (ulPropTag == PR_MESSAGE_RECIPIENTS)
            hr = GetRecipientTable(ulFlags, &table);
        else if (ulPropTag == PR_MESSAGE_ATTACHMENTS)
            hr = GetAttachmentTable(ulFlags, &table);
        if (SUCCEEDED(hr))
            *lppUnk = table;
        return hr;
    }
    return MAPI_E_NO_SUPPORT;
}

HRESULT MessageObject::GetRecipientTable(ULONG, LPMAPITABLE* lppTable)
{
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    // The table source is built on the message's state and registered with it, the same state on
    // which ModifyRecipients calls RecipientsChanged once it has replaced the list.
    auto source = std::make_shared<RecipientSource>(m_state);
    m_state->AddRecipientTable(source);
    return mapi::HrCreateTable(source, lppTable);
}

HRESULT MessageObject::GetAttachmentTable(ULONG, LPMAPITABLE* lppTable)
{
    if (!lppTable)
        return MAPI_E_INVALID_PARAMETER;
    auto source = std::make_shared<AttachmentSource>(m_state);
    m_state->AddAttachmentTable(source);
    return mapi::HrCreateTable(source, lppTable);
}

// Without flags the given list replaces all recipients, and a null list then empties it. Otherwise
// exactly one of add, modify or remove applies to every entry. The changes reach the store only
// when the message is saved.
HRESULT MessageObject::ModifyRecipients(ULONG ulFlags, LPADRLIST lpMods)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    if (ulFlags & ~(MODRECIP_ADD | MODRECIP_MODIFY | MODRECIP_REMOVE))
        return MAPI_E_UNKNOWN_FLAGS;
    ULONG kinds = ((ulFlags & MODRECIP_ADD) ? 1 : 0) + ((ulFlags & MODRECIP_MODIFY) ? 1 : 0)
        + ((ulFlags & MODRECIP_REMOVE) ? 1 : 0);
    if (kinds > 1)
        return MAPI_E_INVALID_PARAMETER;
    if (!lpMods && ulFlags != 0)
        return MAPI_E_INVALID_PARAMETER;
    // All work is done on copies of the list and the row counter, which are put in place after the
    // last entry. An entry that fails therefore leaves the message's recipients as they were, even
    // if earlier entries were fine.
    std::vector<DbPropList> rows = m_state->recipients;
    LONG nextRowId = m_state->nextRowId;
    auto withRowId = [](DbPropList row, LONG rowId) {
        row.insert(row.begin(), DbProp { PR_ROWID, DbValue::Integer(rowId) });
        return row;
    };
    auto findRow = [&](LONG rowId) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const DbProp* r = FindProp(rows[i], PR_ROWID);
            if (r && r->value.i == rowId)
                return static_cast<long>(i);
        }
        return -1L;
    };
    ULONG count = lpMods ? lpMods->cEntries : 0;
    if (ulFlags == 0) {
        rows.clear();
        nextRowId = 0;
    }
    for (ULONG i = 0; i < count; ++i) {
        const ADRENTRY& e = lpMods->aEntries[i];
        DbPropList row;
        if (ulFlags != MODRECIP_REMOVE) {
            HRESULT hr = RowFromEntry(e, row);
            if (FAILED(hr))
                return Fail(hr, "A recipient value has a type or size the store does not accept.");
        }
        if (ulFlags == 0 || ulFlags == MODRECIP_ADD) {
            // Each new row takes the next id, whatever PR_ROWID the caller passed. With the
            // counter at 3, two added entries become rows 3 and 4 and the counter ends at 5.
            rows.push_back(withRowId(std::move(row), nextRowId++));
            continue;
        }
        bool found = false;
        LONG rowId = RowIdOf(e, found);
        // An entry without PR_ROWID is treated like one with an unknown id: the whole call fails.
        long at = found ? findRow(rowId) : -1;
        if (at < 0)
            return Fail(
                MAPI_E_NOT_FOUND, "A recipient to change or remove is not in the message (PR_ROWID).");
        // A modified row is replaced, not merged: properties missing from the entry are lost, and
        // only the row id carries over.
        if (ulFlags == MODRECIP_MODIFY)
            rows[at] = withRowId(std::move(row), rowId);
        else
            rows.erase(rows.begin() + at);
    }
    m_state->recipients = std::move(rows);
    m_state->nextRowId = nextRowId;
    m_state->recipientsChanged = true;
    m_state->RecipientsChanged();
    return S_OK;
}

// Makes the attachment in memory and uses up its number at once, so two attachments created before
// a save cannot share one. It is not added to the message's attachment list here.
HRESULT MessageObject::CreateAttach(LPCIID, ULONG, ULONG* lpulAttachmentNum, LPATTACH* lppAttach)
{
    if (!lpulAttachmentNum || !lppAttach)
        return MAPI_E_INVALID_PARAMETER;
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    auto att = std::make_shared<AttachState>();
    att->num = m_state->nextAttachNum++;
    att->data = std::make_shared<AttachData>(ctx().dbPtr(), 0, 0);
    att->changed = true;
    *lpulAttachmentNum = static_cast<ULONG>(att->num);
    *lppAttach = AttachObject::Create(this, att, true);
    return S_OK;
}

HRESULT MessageObject::OpenAttach(ULONG ulAttachmentNum, LPCIID, ULONG ulFlags, LPATTACH* lppAttach)
{
    if (!lppAttach)
        return MAPI_E_INVALID_PARAMETER;
    auto it = m_state->attachments.find(static_cast<std::int32_t>(ulAttachmentNum));
    if (it == m_state->attachments.end())
        return Fail(MAPI_E_NOT_FOUND, "The message has no attachment with that number.");
    // MAPI_BEST_ACCESS falls back to a read-only attachment when the message is not writable,
    // while an explicit MAPI_MODIFY fails in that case.
    bool write = (ulFlags & (MAPI_MODIFY | MAPI_BEST_ACCESS)) && IsWritable();
    if ((ulFlags & MAPI_MODIFY) && !IsWritable())
        return MAPI_E_NO_ACCESS;
    *lppAttach = AttachObject::Create(this, it->second, write);
    return S_OK;
}

HRESULT MessageObject::DeleteAttach(ULONG ulAttachmentNum, ULONG_PTR, LPMAPIPROGRESS, ULONG)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    auto it = m_state->attachments.find(static_cast<std::int32_t>(ulAttachmentNum));
    if (it == m_state->attachments.end())
        return Fail(MAPI_E_NOT_FOUND, "The message has no attachment with that number.");
    m_state->attachments.erase(it);
    // The stored row is removed by Write at the next save, which works from this set; until then
    // the deletion exists only in memory.
    m_state->deletedAttachments.insert(static_cast<std::int32_t>(ulAttachmentNum));
    m_state->AttachmentsChanged();
    return S_OK;
}

HRESULT MessageObject::SetReadFlag(ULONG ulFlags)
{
    if (ulFlags & ~(SUPPRESS_RECEIPT | CLEAR_READ_FLAG | MAPI_DEFERRED_ERRORS | GENERATE_RECEIPT_ONLY))
        return MAPI_E_UNKNOWN_FLAGS;
    if ((ulFlags & CLEAR_READ_FLAG) && (ulFlags & (SUPPRESS_RECEIPT | GENERATE_RECEIPT_ONLY)))
        return MAPI_E_INVALID_PARAMETER;
    const SPropValue* set = Bag().Find(PR_MESSAGE_FLAGS);
    LONG flags = set ? set->Value.l : m_flags;
    bool wasRead = (flags & MSGFLAG_READ) != 0;
    // GENERATE_RECEIPT_ONLY leaves the read bit as it is. Otherwise the bit is cleared or set, and
    // wasRead above keeps the earlier state for the receipt decision further down.
    if (!(ulFlags & GENERATE_RECEIPT_ONLY))
        flags = (ulFlags & CLEAR_READ_FLAG) ? (flags & ~static_cast<LONG>(MSGFLAG_READ))
                                            : (flags | MSGFLAG_READ);
    // For the post office transport: a message once read owes no non-receipt any more.
    if (!(ulFlags & (GENERATE_RECEIPT_ONLY | CLEAR_READ_FLAG)))
        flags &= ~static_cast<LONG>(MSGFLAG_NRN_PENDING);
    if (m_state->id == 0) {
        // Unsaved: the flag becomes part of the message's first save.
        SPropValue v {};
        v.ulPropTag = PR_MESSAGE_FLAGS;
        v.Value.l = flags;
        return Bag().Set(v);
    }
    // The read state of a stored message changes at once, on its own (no SaveChanges needed), as
    // a reader of a message opened read-only must be able to mark it.
    if (flags != m_flags) {
        if (HRESULT hr = WriteFlags(flags, "The read state could not be saved: "); FAILED(hr))
            return hr;
    }
    bool receipt = false;
    if (const SPropValue* r = Bag().Find(PR_READ_RECEIPT_REQUESTED))
        receipt = r->Value.b != 0;
    // The receipt hook runs when the message goes from unread to read, or when only a receipt is
    // asked for. Marking an already read message again does not count. Unsaved messages have
    // returned before this point.
    bool firstRead = (!wasRead && (flags & MSGFLAG_READ)) || (ulFlags & GENERATE_RECEIPT_ONLY);
    if (receipt && firstRead && !(ulFlags & SUPPRESS_RECEIPT) && GetStoreHooks().firstRead) {
        MsgStoreObject* store = MsgStoreObject::Create(m_state->ctx);
        GetStoreHooks().firstRead(store, this);
        store->Release();
    }
    return S_OK;
}

HRESULT MessageObject::SubmitMessage(ULONG)
{
    if (!IsWritable())
        return MAPI_E_NO_ACCESS;
    if (m_state->folder == 0)
        return Fail(MAPI_E_NO_SUPPORT, "An embedded message cannot be submitted.");
    if (m_state->recipients.empty())
        return Fail(MAPI_E_NO_RECIPIENTS, "The message has no recipients.");
    if (const SPropValue* f = Bag().Find(PR_MESSAGE_FLAGS))
        m_flags = f->Value.l;
    if (m_flags & MSGFLAG_SUBMIT)
        return Fail(MAPI_E_SUBMITTED, "The message was already submitted.");
    // The outbox named by the store, if any and still there.
    ObjectId outbox = 0;
    // If any step of this lookup fails, outbox stays 0 and Write leaves the message in its present
    // folder. The entry id must parse for this store, name a folder, and that folder must still
    // exist.
    DbPropList storeProps;
    if (ctx().db().LoadStoreProps(storeProps).ok()) {
        if (const DbProp* p = FindProp(storeProps, PR_IPM_OUTBOX_ENTRYID)) {
            EntryKind kind {};
            ObjectId id = 0;
            FolderRecord rec;
            if (ParseEntryId(static_cast<ULONG>(p->value.bytes.size()),
                    reinterpret_cast<const ENTRYID*>(p->value.bytes.data()), ctx().uid(), kind, id)
                    == S_OK
                && kind == EntryKind::Folder && ctx().db().GetFolder(id, rec).ok())
                outbox = id;
        }
    }
    // The transport stamps the submission (its id, the submitter) in the same transaction.
    if (GetStoreHooks().submitting) {
        // The hook fills a separate bag, whose values are then set on the message one by one so
        // that Write stores them with everything else. A hook that fails ends the submission
        // before the submit flag is set.
        tlv::mapi::PropBag stamp;
        MsgStoreObject* store = MsgStoreObject::Create(m_state->ctx);
        HRESULT hr = GetStoreHooks().submitting(store, this, stamp);
        store->Release();
        if (FAILED(hr))
            return Fail(hr, "The transport cannot take the message.");
        for (ULONG tag : stamp.Tags())
            if (FAILED(hr = Bag().Set(*stamp.Find(tag))))
                return Fail(hr, "The message cannot be stamped for submission.");
    }
    LONG before = m_flags;
    m_flags |= MSGFLAG_SUBMIT;
    SPropValue f {};
    f.ulPropTag = PR_MESSAGE_FLAGS;
    f.Value.l = m_flags;
    // On an unsaved message Write copies the bag's flags over m_flags, so the submit bit has to be
    // in the bag as well or it would be lost.
    if (m_state->id == 0)
        Bag().Set(f);
    bool created = m_state->id == 0;
    Transaction tx(ctx().db().db());
    DbStatus status = tx.Status();
    if (status)
        status = Write(outbox);
    if (status)
        status = tx.Commit();
    if (!status) {
        m_flags = before;
        if (created)
            m_state->id = 0;
        HRESULT hr = status.error == DbError::NotFound ? MAPI_E_OBJECT_DELETED : ResultFor(status);
        return Fail(hr, std::string("The message could not be submitted: ") + DescribeDbError(status.error));
    }
    // This path does not go through OnSaveChanges, so the bag's change marks are cleared here
    // after the commit.
    Bag().ClearChanges();
    AfterCommit();
    if (GetStoreHooks().submitted) {
        MsgStoreObject* store = MsgStoreObject::Create(m_state->ctx);
        // The entry id is made after the commit because a new message has no id before it. The
        // string must live until the hook returns, as the hook gets a pointer into it.
        std::string eid = ctx().EntryId(EntryKind::Message, m_state->id);
        GetStoreHooks().submitted(
            store, static_cast<ULONG>(eid.size()), reinterpret_cast<LPENTRYID>(eid.data()));
        store->Release();
    }
    return S_OK;
}

// For the post office transport.
HRESULT MessageObject::SetTransportFlags(LONG lSet, LONG lClear)
{
    if (m_state->id == 0)
        return MAPI_E_INVALID_PARAMETER;
    // Bits are set first and cleared second, so a bit in both masks ends up cleared: flags 0x1
    // with set 0x4 and clear 0x1 give 0x4. Nothing is written if the result equals what this
    // object already holds.
    LONG flags = (m_flags | lSet) & ~lClear;
    return flags == m_flags ? S_OK : WriteFlags(flags, "The message flags could not be saved: ");
}

// The flags as stored now (another process may have changed them since this object read them):
// the bits lClear cleared only when a bit of lRequired is still set, in the same transaction.
HRESULT MessageObject::ClaimFlags(LONG lRequired, LONG lClear)
{
    if (m_state->id == 0 || lRequired == 0)
        return MAPI_E_INVALID_PARAMETER;
    StoreDb& db = ctx().db();
    Transaction tx(db.db());
    DbStatus status = tx.Status();
    DbPropList props;
    if (status)
        status = db.ReadMessageProps(m_state->id, { PR_MESSAGE_FLAGS }, props);
    const DbProp* f = status ? FindProp(props, PR_MESSAGE_FLAGS) : nullptr;
    LONG stored = f ? static_cast<LONG>(f->value.i) : 0;
    // With 0x5 stored and 0x4 as both required and cleared bit, the first claim stores 0x1. A
    // later claim finds the bit gone and gets MAPI_E_OBJECT_CHANGED, so it knows that another
    // caller was first.
    if (status && !(stored & lRequired))
        return MAPI_E_OBJECT_CHANGED;
    if (status)
        status = db.SetMessageFlags(m_state->id, stored & ~lClear);
    if (status)
        status = tx.Commit();
    if (!status) {
        HRESULT hr = status.error == DbError::NotFound ? MAPI_E_OBJECT_DELETED : ResultFor(status);
        return Fail(
            hr, std::string("The message flags could not be saved: ") + DescribeDbError(status.error));
    }
    m_flags = stored & ~lClear;
    ctx().Poll();
    return S_OK;
}

// Only the bits that differ from what this object read are changed, on the flags as stored now:
// another process's change to the other bits since (a receipt's pending flag cleared) stays.
HRESULT MessageObject::WriteFlags(LONG flags, const char* pszFailure)
{
    // If this object read 0x1 and wants 0x3, the set mask is 0x2 and the clear mask 0. Should the
    // store hold 0x9 by now, 0xB is written and the foreign bit 0x8 survives.
    const LONG set = flags & ~m_flags, clear = m_flags & ~flags;
    StoreDb& db = ctx().db();
    Transaction tx(db.db());
    DbStatus status = tx.Status();
    DbPropList props;
    if (status)
        status = db.ReadMessageProps(m_state->id, { PR_MESSAGE_FLAGS }, props);
    const DbProp* f = status ? FindProp(props, PR_MESSAGE_FLAGS) : nullptr;
    if (f)
        flags = (static_cast<LONG>(f->value.i) | set) & ~clear;
    if (status)
        status = db.SetMessageFlags(m_state->id, flags);
    if (status)
        status = tx.Commit();
    if (!status) {
        HRESULT hr = status.error == DbError::NotFound ? MAPI_E_OBJECT_DELETED : ResultFor(status);
        return Fail(hr, std::string(pszFailure) + DescribeDbError(status.error));
    }
    m_flags = flags;
    ctx().Poll();
    return S_OK;
}

// Takes a submitted message for one worker by compare and replace: the claim is written only if
// the property still holds the expected bytes. The property must be binary and not one of the
// message's own columns.
HRESULT MessageObject::ClaimSubmission(ULONG ulPropTag, const SBinary& expected, const SBinary& claim)
{
    if (m_state->id == 0 || PROP_TYPE(ulPropTag) != PT_BINARY || StoreDb::IsMessageColumn(ulPropTag))
        return MAPI_E_INVALID_PARAMETER;
    StoreDb& db = ctx().db();
    Transaction tx(db.db());
    DbStatus status = tx.Status();
    DbPropList props;
    if (status)
        status = db.ReadMessageProps(m_state->id, { PR_MESSAGE_FLAGS, ulPropTag }, props);
    if (!status) {
        HRESULT hr = status.error == DbError::NotFound ? MAPI_E_OBJECT_DELETED : ResultFor(status);
        return Fail(hr, std::string("The submission cannot be claimed: ") + DescribeDbError(status.error));
    }
    const DbProp* f = FindProp(props, PR_MESSAGE_FLAGS);
    if (!f || !(f->value.i & MSGFLAG_SUBMIT))
        return MAPI_E_NOT_IN_QUEUE;
    const DbProp* cur = FindProp(props, ulPropTag);
    // A missing property compares as empty, so passing an expected value of zero length claims a
    // message that carries no claim yet.
    std::string have = cur ? cur->value.bytes : std::string();
    if (have != std::string(reinterpret_cast<const char*>(expected.lpb), expected.cb))
        return MAPI_E_OBJECT_CHANGED;
    DbProp p { ulPropTag, DbValue::Bytes(std::string(reinterpret_cast<const char*>(claim.lpb), claim.cb)) };
    status = db.WriteMessageProp(m_state->id, p);
    if (status)
        status = tx.Commit();
    if (!status)
        return Fail(ResultFor(status),
            std::string("The submission cannot be claimed: ") + DescribeDbError(status.error));
    SPropValue v {};
    v.ulPropTag = ulPropTag;
    v.Value.bin = claim;
    // The bag gets the same value as the store, so that this object does not go on showing, or
    // later save, the claim as it was before.
    Bag().Set(v);
    ctx().Poll();
    return S_OK;
}

// Ends a submission in one transaction: the given flags are cleared, then the message is deleted
// or moved. Deletion takes precedence over moveTo, and with neither the message stays where it is.
HRESULT MessageObject::FinishSubmission(LONG lClear, ObjectId moveTo, bool fDelete)
{
    if (m_state->id == 0)
        return MAPI_E_INVALID_PARAMETER;
    StoreDb& db = ctx().db();
    Transaction tx(db.db());
    DbStatus status = tx.Status();
    DbPropList props;
    if (status)
        status = db.ReadMessageProps(m_state->id, { PR_MESSAGE_FLAGS }, props);
    // A message that no longer exists is reported as not in the queue, like one whose submit flag
    // is gone; for the caller both mean that there is nothing left to finish.
    if (status.error == DbError::NotFound)
        return MAPI_E_NOT_IN_QUEUE;
    const DbProp* f = status ? FindProp(props, PR_MESSAGE_FLAGS) : nullptr;
    LONG flags = f ? static_cast<LONG>(f->value.i) : 0;
    if (status && !(flags & MSGFLAG_SUBMIT))
        return MAPI_E_NOT_IN_QUEUE; // finished or withdrawn by another
    if (status)
        status = db.SetMessageFlags(m_state->id, flags & ~lClear);
    if (status && fDelete)
        status = db.DeleteMessage(m_state->id);
    else if (status && moveTo)
        status = db.MoveMessage(m_state->id, moveTo);
    if (status)
        status = tx.Commit();
    if (!status)
        return Fail(ResultFor(status),
            std::string("The sent message cannot be put away: ") + DescribeDbError(status.error));
    // The members change only after the commit, so a failed call leaves the object's flags and
    // folder as they were.
    m_flags = flags & ~lClear;
    if (!fDelete && moveTo)
        m_state->folder = moveTo;
    ctx().Poll();
    return S_OK;
}

} // namespace tlv::mapi::store
