// The directory's view of a post office at one moment: the enabled mailboxes as address-book
// entries, and what changed between two such views (for the contents tables' notifications).
#pragma once

#include "mapi/abook/MailboxSource.h"

#include <map>
#include <string>
#include <vector>

namespace tlv::mapi::abook {

struct SDirEntry {
    std::string strMailbox;
    std::string strDisplayName; // the mailbox name when the post office gives none
    std::string strEmailAddress; // mailbox@domain
    std::string strComment;
    bool operator==(const SDirEntry&) const = default;
};

struct SDirChanges {
    std::vector<std::string> added, removed, modified; // mailbox names, each sorted
    bool empty() const { return added.empty() && removed.empty() && modified.empty(); }
};

class CDirectorySnapshot {
public:
    // Reads the source; disabled mailboxes and names that are not valid local parts are left
    // out. False when the source cannot be read (the snapshot is then empty).
    bool load(const IMailboxSource& source);

    const std::map<std::string, SDirEntry>& entries() const { return m_entries; }
    const SDirEntry* find(const std::string& strMailbox) const;

    // What turns `before` into this snapshot.
    SDirChanges changesSince(const CDirectorySnapshot& before) const;

private:
    std::map<std::string, SDirEntry> m_entries; // by mailbox name
};

} // namespace tlv::mapi::abook
