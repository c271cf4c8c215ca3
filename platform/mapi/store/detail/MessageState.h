// The parts of an open message that live beside its property bag until the message is saved: the
// recipient rows, the attachments with their data, and the tables open over them. Shared by the
// message, its attachments and its recipient and attachment tables, so each may outlive the others.
#pragma once

#include "mapi/store/detail/AttachData.h"
#include "mapi/store/detail/StoreContext.h"
#include "ole/NonCopyable.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tlv::mapi::store {

struct AttachState : private tlv::NonCopyable {
    AttachState() = default;
    ~AttachState()
    {
        if (embeddedObject)
            embeddedObject->Release();
    }

    std::int32_t num = 0;
    DbPropList props; // as the attachment's last SaveChanges left them (no PR_ATTACH_DATA_BIN)
    std::shared_ptr<AttachData> data;
    ObjectId embedded = 0; // the stored embedded message (PR_ATTACH_DATA_OBJ), 0 for none
    // The open embedded message (one reference), written with the outer message's save.
    IMessage* embeddedObject = nullptr;
    bool changed = false; // to be written at the message's save
};

class MessageState {
public:
    explicit MessageState(std::shared_ptr<StoreContext> context)
        : ctx(std::move(context))
    {
    }

    std::shared_ptr<StoreContext> ctx;
    ObjectId id = 0; // 0 until the first save
    ObjectId folder = 0; // 0 for an embedded message
    std::vector<DbPropList> recipients; // each row holds its PR_ROWID
    LONG nextRowId = 0;
    bool recipientsChanged = false;
    std::map<std::int32_t, std::shared_ptr<AttachState>> attachments;
    std::set<std::int32_t> deletedAttachments;
    std::int32_t nextAttachNum = 0;

    void AddRecipientTable(std::weak_ptr<mapi::RowSource> source)
    {
        m_recipientTables.push_back(std::move(source));
    }
    void AddAttachmentTable(std::weak_ptr<mapi::RowSource> source)
    {
        m_attachmentTables.push_back(std::move(source));
    }
    void RecipientsChanged() { Reload(m_recipientTables); }
    void AttachmentsChanged() { Reload(m_attachmentTables); }

private:
    static void Reload(std::vector<std::weak_ptr<mapi::RowSource>>& tables)
    {
        for (auto it = tables.begin(); it != tables.end();) {
            if (auto t = it->lock()) {
                t->NotifyReload();
                ++it;
            } else {
                it = tables.erase(it);
            }
        }
    }
    std::vector<std::weak_ptr<mapi::RowSource>> m_recipientTables;
    std::vector<std::weak_ptr<mapi::RowSource>> m_attachmentTables;
};

// The recipient and attachment tables of one message, over its in-memory state.
class MessagePartSource : public mapi::RowSource {
public:
    explicit MessagePartSource(std::shared_ptr<MessageState> state)
        : m_state(std::move(state))
    {
    }

protected:
    std::shared_ptr<MessageState> m_state;
};

class RecipientSource final : public MessagePartSource {
public:
    using MessagePartSource::MessagePartSource;
    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override;
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override;
    void GetDefaultColumns(std::vector<ULONG>& tags) override;
};

class AttachmentSource final : public MessagePartSource {
public:
    using MessagePartSource::MessagePartSource;
    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override;
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override;
    void GetDefaultColumns(std::vector<ULONG>& tags) override;
};

// An attachment's size: its data and its properties.
std::int64_t AttachmentSize(const AttachState& att);

} // namespace tlv::mapi::store
