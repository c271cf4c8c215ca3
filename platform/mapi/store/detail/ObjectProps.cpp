// Computed properties of folders and stored messages.
#include "mapi/store/detail/ObjectProps.h"

#include "mapi/detail/ValueCopy.h"
#include "mapi/store/detail/PropConvert.h"

#include <cstring>

namespace tlv::mapi::store {

namespace {

// Builds the property values that folders and messages derive from their ids, their records and
// the store, and offers small setters that each fill one SPropValue. Binary values are copied into
// memory chained to the caller's parent block and live as long as it does. Folders work from one
// list of tags, which both the test for computed properties and the lookup walk through; messages
// use a switch on the property id. MAPI_E_NOT_FOUND from a lookup means that no value is computed
// for that tag.
bool SameId(ULONG a, ULONG b)
{
    return PROP_ID(a) == PROP_ID(b);
}

// The type asked for, unless it is PT_UNSPECIFIED: then the property's own.
ULONG TagFor(ULONG asked, ULONG own)
{
    return PROP_TYPE(asked) == PT_UNSPECIFIED ? own : asked;
}

} // namespace

SCODE SetBinaryProp(SPropValue& v, ULONG tag, std::string_view bytes, void* parent)
{
    v = {};
    v.ulPropTag = tag;
    void* p = nullptr;
    // An empty value still gets one byte, so lpb points to real memory while cb is 0.
    if (MAPIAllocateMore(static_cast<ULONG>(bytes.empty() ? 1 : bytes.size()), parent, &p) != S_OK)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    std::memcpy(p, bytes.data(), bytes.size());
    v.Value.bin.cb = static_cast<ULONG>(bytes.size());
    v.Value.bin.lpb = static_cast<LPBYTE>(p);
    return S_OK;
}

SCODE SetStringProp(SPropValue& v, ULONG tag, std::string_view text, void* parent)
{
    // Only PT_UNICODE keeps its type. Other types, PT_UNSPECIFIED among them, become PT_STRING8.
    // The text then takes the same conversion as a stored string.
    DbProp stored { PROP_TYPE(tag) == PT_UNICODE ? tag : CHANGE_PROP_TYPE(tag, PT_STRING8),
        DbValue::String(std::string(text)) };
    return FromStored(stored, v, parent);
}

void SetLongProp(SPropValue& v, ULONG tag, LONG value)
{
    v = {};
    v.ulPropTag = tag;
    v.Value.l = value;
}

void SetBoolProp(SPropValue& v, ULONG tag, bool value)
{
    v = {};
    v.ulPropTag = tag;
    // Value.b is wider than a bool, so the value is written as exactly 1 or 0.
    v.Value.b = value ? 1 : 0;
}

void SetTimeProp(SPropValue& v, ULONG tag, std::int64_t ticks)
{
    v = {};
    v.ulPropTag = tag;
    v.Value.ft = mapi::detail::TicksToFileTime(ticks);
}

// Writes the id as 8 bytes, lowest first, whatever the byte order of the machine: id 258 (0x0102)
// gives 02 01 followed by six zero bytes.
std::string ObjectKeyBytes(ObjectId id)
{
    std::string s(8, '\0');
    for (int k = 0; k < 8; ++k)
        s[k] = static_cast<char>((static_cast<std::uint64_t>(id) >> (8 * k)) & 0xFF);
    return s;
}

// A tag added here at once counts as computed in IsFolderComputed. It also needs a case in the
// switch of FolderComputedProp, or its lookup ends in MAPI_E_NOT_FOUND.
std::vector<ULONG> FolderComputedTags()
{
    return { PR_ENTRYID, PR_PARENT_ENTRYID, PR_RECORD_KEY, PR_INSTANCE_KEY, PR_OBJECT_TYPE, PR_DISPLAY_NAME,
        PR_FOLDER_TYPE, PR_CONTENT_COUNT, PR_CONTENT_UNREAD, PR_SUBFOLDERS, PR_DEPTH, PR_CREATION_TIME,
        PR_LAST_MODIFICATION_TIME, PR_STORE_ENTRYID, PR_STORE_RECORD_KEY, PR_ACCESS };
}

bool IsFolderComputed(ULONG tag)
{
    for (ULONG t : FolderComputedTags()) {
        // The display name is left out although FolderComputedProp serves it: it comes from the
        // folder's own name and is not derived.
        if (SameId(t, tag) && t != PR_DISPLAY_NAME)
            return true;
    }
    return false;
}

HRESULT FolderComputedProp(
    StoreContext& ctx, const FolderRecord& f, int depth, ULONG tag, void* parent, SPropValue& out)
{
    for (ULONG own : FolderComputedTags()) {
        if (!SameId(own, tag))
            continue;
        ULONG want = TagFor(tag, own);
        // The name is the one property offered in two types, 8-bit and Unicode. The others must be
        // asked for in their own type or as PT_UNSPECIFIED.
        bool text
            = own == PR_DISPLAY_NAME && (PROP_TYPE(want) == PT_STRING8 || PROP_TYPE(want) == PT_UNICODE);
        // A wrong type is reported inside the value and the call still succeeds. PR_CONTENT_COUNT
        // asked for as PT_UNICODE comes back with type PT_ERROR and MAPI_E_INVALID_TYPE.
        if (PROP_TYPE(want) != PROP_TYPE(own) && !text) {
            out = {};
            out.ulPropTag = CHANGE_PROP_TYPE(tag, PT_ERROR);
            out.Value.err = MAPI_E_INVALID_TYPE;
            return S_OK;
        }
        switch (own) {
        case PR_ENTRYID:
        case PR_RECORD_KEY:
            return SetBinaryProp(out, own, ctx.EntryId(EntryKind::Folder, f.id), parent);
        case PR_PARENT_ENTRYID:
            // The root has parent 0 and names itself as its parent, so the property is present on
            // every folder.
            return SetBinaryProp(
                out, own, ctx.EntryId(EntryKind::Folder, f.parent ? f.parent : f.id), parent);
        case PR_INSTANCE_KEY:
            return SetBinaryProp(out, own, ObjectKeyBytes(f.id), parent);
        case PR_OBJECT_TYPE:
            SetLongProp(out, own, MAPI_FOLDER);
            return S_OK;
        case PR_DISPLAY_NAME:
            // A folder without a parent is the root, which shows this fixed name whatever its
            // record holds.
            return SetStringProp(out, want, f.parent ? f.name : std::string("Root Container"), parent);
        case PR_FOLDER_TYPE:
            SetLongProp(out, own, f.folderType);
            return S_OK;
        case PR_CONTENT_COUNT:
            SetLongProp(out, own, static_cast<LONG>(f.contentCount));
            return S_OK;
        case PR_CONTENT_UNREAD:
            SetLongProp(out, own, static_cast<LONG>(f.contentUnread));
            return S_OK;
        case PR_SUBFOLDERS:
            SetBoolProp(out, own, f.subfolderCount > 0);
            return S_OK;
        case PR_DEPTH:
            SetLongProp(out, own, depth);
            return S_OK;
        case PR_CREATION_TIME:
            SetTimeProp(out, own, f.created);
            return S_OK;
        case PR_LAST_MODIFICATION_TIME:
            SetTimeProp(out, own, f.modified);
            return S_OK;
        case PR_STORE_ENTRYID:
            return SetBinaryProp(out, own, ctx.StoreEntryId(), parent);
        case PR_STORE_RECORD_KEY:
            return SetBinaryProp(out, own,
                std::string_view(reinterpret_cast<const char*>(ctx.uid().data()), ctx.uid().size()), parent);
        case PR_ACCESS:
            // Depends on the store's file being writable, not on how the folder at hand was
            // opened.
            SetLongProp(out, own,
                ctx.writable() ? (MAPI_ACCESS_MODIFY | MAPI_ACCESS_READ | MAPI_ACCESS_DELETE
                    | MAPI_ACCESS_CREATE_HIERARCHY | MAPI_ACCESS_CREATE_CONTENTS)
                               : MAPI_ACCESS_READ);
            return S_OK;
        default:
            break;
        }
    }
    return MAPI_E_NOT_FOUND;
}

// These follow from the ids and the store alone. The flags and the class are absent because
// MessageComputedProp needs the stored row for them.
bool IsMessageIdentityTag(ULONG tag)
{
    switch (PROP_ID(tag)) {
    case PROP_ID(PR_ENTRYID):
    case PROP_ID(PR_PARENT_ENTRYID):
    case PROP_ID(PR_RECORD_KEY):
    case PROP_ID(PR_INSTANCE_KEY):
    case PROP_ID(PR_OBJECT_TYPE):
    case PROP_ID(PR_STORE_ENTRYID):
    case PROP_ID(PR_STORE_RECORD_KEY):
        return true;
    default:
        return false;
    }
}

HRESULT MessageComputedProp(StoreContext& ctx, ObjectId id, ObjectId folder, const DbPropList& row, ULONG tag,
    void* parent, SPropValue& out)
{
    switch (PROP_ID(tag)) {
    case PROP_ID(PR_ENTRYID):
    case PROP_ID(PR_RECORD_KEY):
        if (PROP_TYPE(tag) != PT_BINARY && PROP_TYPE(tag) != PT_UNSPECIFIED)
            return MAPI_E_NOT_FOUND;
        // Changing only the type keeps the id that was asked for, so one call serves both
        // properties with the same bytes.
        return SetBinaryProp(
            out, CHANGE_PROP_TYPE(tag, PT_BINARY), ctx.EntryId(EntryKind::Message, id), parent);
    case PROP_ID(PR_PARENT_ENTRYID):
        // An embedded message has folder 0 and therefore no parent identifier.
        if (folder == 0 || (PROP_TYPE(tag) != PT_BINARY && PROP_TYPE(tag) != PT_UNSPECIFIED))
            return MAPI_E_NOT_FOUND;
        return SetBinaryProp(out, PR_PARENT_ENTRYID, ctx.EntryId(EntryKind::Folder, folder), parent);
    case PROP_ID(PR_OBJECT_TYPE):
        SetLongProp(out, PR_OBJECT_TYPE, MAPI_MESSAGE);
        return S_OK;
    case PROP_ID(PR_STORE_ENTRYID):
        return SetBinaryProp(out, PR_STORE_ENTRYID, ctx.StoreEntryId(), parent);
    case PROP_ID(PR_STORE_RECORD_KEY):
        return SetBinaryProp(out, PR_STORE_RECORD_KEY,
            std::string_view(reinterpret_cast<const char*>(ctx.uid().data()), ctx.uid().size()), parent);
    case PROP_ID(PR_MESSAGE_FLAGS): {
        // The attachment bit is added from PR_HASATTACH on reading. Stored flags of MSGFLAG_READ
        // with PR_HASATTACH 1 give MSGFLAG_READ and MSGFLAG_HASATTACH; a row without flags starts
        // from 0.
        const DbProp* flags = FindProp(row, PR_MESSAGE_FLAGS);
        const DbProp* has = FindProp(row, PR_HASATTACH);
        LONG value = flags ? static_cast<LONG>(flags->value.i) : 0;
        if (has && has->value.i)
            value |= MSGFLAG_HASATTACH;
        SetLongProp(out, PR_MESSAGE_FLAGS, value);
        return S_OK;
    }
    case PROP_ID(PR_MESSAGE_CLASS):
        // A stored class takes precedence: not found here leaves the answer to the row. Only a
        // message without one is given IPM.Note.
        if (FindProp(row, PR_MESSAGE_CLASS))
            return MAPI_E_NOT_FOUND;
        if (PROP_TYPE(tag) != PT_STRING8 && PROP_TYPE(tag) != PT_UNICODE && PROP_TYPE(tag) != PT_UNSPECIFIED)
            return MAPI_E_NOT_FOUND;
        return SetStringProp(
            out, PROP_TYPE(tag) == PT_UNSPECIFIED ? PR_MESSAGE_CLASS : tag, "IPM.Note", parent);
    default:
        return MAPI_E_NOT_FOUND;
    }
}

} // namespace tlv::mapi::store
