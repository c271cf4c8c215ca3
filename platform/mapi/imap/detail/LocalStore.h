// The sync worker's side of the cache file: its own opening of the store (never polled by the
// session pump), folders and messages addressed by their row numbers, and the writes that bring
// the server's state in, each through the store's own objects so that the store's counts, indexes
// and change log stay right.
#pragma once

#include "mapi/Provider.h"
#include "mapi/imap/ImapCache.h"
#include "mapi/imap/detail/ComRef.h"
#include "mapi/postoffice/MessageImage.h"

#include <string>
#include <vector>

namespace tlv::mapi::imap {

// The standard folders the server's special-use folders map to.
struct SStandardRows {
    FolderId subtree = 0, inbox = 0, outbox = 0, sent = 0, trash = 0, drafts = 0;
};

class CLocalStore {
public:
    // Opens the cache file as the worker's own. out error on failure.
    HRESULT Open(const std::string& path, std::string& error);
    Database& db() { return *m_db; }
    CImapCache& cache() { return *m_cache; }
    IMsgStore* store() const { return m_store.get(); }

    HRESULT StandardRows(SStandardRows& rows);
    HRESULT OpenFolder(FolderId folder, CComRef<IMAPIFolder>& out);
    HRESULT OpenMessage(MessageId message, bool modify, CComRef<IMessage>& out);
    // A subfolder by name, made when missing. out folder.
    HRESULT MakeFolder(FolderId parent, const std::string& name, FolderId& folder);
    // The folder's name and parent row.
    HRESULT FolderName(FolderId folder, std::string& name, FolderId& parent);
    HRESULT DeleteFolder(FolderId folder);

    // A new message in folder from image, read or unread. out message.
    HRESULT AddMessage(
        FolderId folder, const postoffice::SMessageImage& image, bool read, MessageId& message);
    // A header-only message gets its whole content (recipients replaced, attachments added), and
    // loses its header-only mark.
    HRESULT CompleteMessage(MessageId message, const postoffice::SMessageImage& image);
    HRESULT SetRead(FolderId folder, const std::vector<MessageId>& messages, bool read);
    HRESULT DeleteMessages(FolderId folder, const std::vector<MessageId>& messages);
    // Read state and Message-ID of a stored message.
    HRESULT MessageState(MessageId message, bool& read, std::string& internetId);
    // Where the message (or the message it was copied from) was on the server ("" when it never
    // was), and whether only its header is here.
    HRESULT MessageOrigin(MessageId message, std::string& origin, bool& headerOnly);
    HRESULT SetOrigin(MessageId message, const std::string& origin);
    // The message's state as IMAP flags: \Seen when read, \Answered after a reply (to the sender
    // or to all), \Flagged while flagged for follow-up.
    HRESULT MessageMarks(MessageId message, std::uint32_t& imapFlags);
    // Brings the server's \Answered and \Flagged into the message's last verb and follow-up flag.
    HRESULT ApplyMarks(MessageId message, std::uint32_t imapFlags);

private:
    CComRef<IMsgStore> m_store;
    Database* m_db = nullptr;
    std::unique_ptr<CImapCache> m_cache;
};

} // namespace tlv::mapi::imap
