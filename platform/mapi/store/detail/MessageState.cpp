// Recipient and attachment tables over an open message's state.
#include "mapi/store/detail/MessageState.h"

#include "mapi/store/detail/ObjectProps.h"
#include "mapi/store/detail/PropConvert.h"

#include <algorithm>

namespace tlv::mapi::store {

// Answers the recipient and attachment tables from an open message's in-memory state, so rows not
// yet saved show up too. GetAllKeys hands out a key for each row, and GetRowProps turns a key back
// into its row and fills one value per requested column. Both directions shift the row id or
// attachment number by one, so they have to change together.
std::int64_t AttachmentSize(const AttachState& att)
{
    // The properties count by the length of their encoded form, not by the sum of their raw
    // values. An attachment without data adds 0.
    return static_cast<std::int64_t>(EncodePropList(att.props).size()) + (att.data ? att.data->size() : 0);
}

HRESULT RecipientSource::GetAllKeys(std::vector<mapi::RowKey>& keys)
{
    keys.clear();
    for (const DbPropList& row : m_state->recipients) {
        const DbProp* id = FindProp(row, PR_ROWID);
        // Row id 0 becomes key 1 and row id 4 becomes key 5. GetRowProps adds the same one before
        // it compares.
        keys.push_back(static_cast<mapi::RowKey>(id ? id->value.i : 0) + 1);
    }
    return S_OK;
}

HRESULT RecipientSource::GetRowProps(
    mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    for (const DbPropList& row : m_state->recipients) {
        const DbProp* id = FindProp(row, PR_ROWID);
        if (!id || static_cast<mapi::RowKey>(id->value.i) + 1 != key)
            continue;
        for (ULONG i = 0; i < cols.cValues; ++i)
            FillFromStored(row, cols.aulPropTag[i], lpParent, lpProps[i]);
        return S_OK;
    }
    return MAPI_E_NOT_FOUND;
}

void RecipientSource::GetDefaultColumns(std::vector<ULONG>& tags)
{
    tags = { PR_ROWID, PR_DISPLAY_NAME, PR_RECIPIENT_TYPE, PR_ENTRYID, PR_ADDRTYPE, PR_EMAIL_ADDRESS };
}

HRESULT AttachmentSource::GetAllKeys(std::vector<mapi::RowKey>& keys)
{
    keys.clear();
    for (const auto& [num, att] : m_state->attachments)
        keys.push_back(static_cast<mapi::RowKey>(num) + 1);
    return S_OK;
}

HRESULT AttachmentSource::GetRowProps(
    mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps)
{
    // Undoes the shift of GetAllKeys: key 3 looks up attachment number 2. Key 0 would turn into
    // number -1, so it is refused by a test of its own.
    auto it = m_state->attachments.find(static_cast<std::int32_t>(key - 1));
    if (key == 0 || it == m_state->attachments.end())
        return MAPI_E_NOT_FOUND;
    const AttachState& att = *it->second;
    for (ULONG i = 0; i < cols.cValues; ++i) {
        ULONG tag = cols.aulPropTag[i];
        switch (PROP_ID(tag)) {
        case PROP_ID(PR_ATTACH_NUM):
            SetLongProp(lpProps[i], PR_ATTACH_NUM, att.num);
            break;
        case PROP_ID(PR_OBJECT_TYPE):
            SetLongProp(lpProps[i], PR_OBJECT_TYPE, MAPI_ATTACH);
            break;
        case PROP_ID(PR_ATTACH_SIZE):
            // PR_ATTACH_SIZE is 32 bits; data beyond 2 GiB reports the largest size it can hold.
            SetLongProp(lpProps[i], PR_ATTACH_SIZE,
                static_cast<LONG>(std::min<std::int64_t>(AttachmentSize(att), 0x7FFFFFFF)));
            break;
        default:
            // The remaining columns come from the properties as the attachment's last SaveChanges
            // left them, so edits still pending in an open attachment do not appear.
            FillFromStored(att.props, tag, lpParent, lpProps[i]);
            break;
        }
    }
    return S_OK;
}

void AttachmentSource::GetDefaultColumns(std::vector<ULONG>& tags)
{
    tags = { PR_ATTACH_NUM, PR_ATTACH_METHOD, PR_ATTACH_FILENAME, PR_ATTACH_LONG_FILENAME, PR_ATTACH_PATHNAME,
        PR_ATTACH_EXTENSION, PR_RENDERING_POSITION, PR_ATTACH_SIZE };
}

} // namespace tlv::mapi::store
