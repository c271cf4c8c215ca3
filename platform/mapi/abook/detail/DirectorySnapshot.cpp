// Loading the post office's mailboxes as directory entries, and comparing two loads.
#include "mapi/abook/detail/DirectorySnapshot.h"

#include "mapi/abook/detail/AddressSyntax.h"

namespace tlv::mapi::abook {

bool CDirectorySnapshot::load(const IMailboxSource& source)
{
    m_entries.clear();
    std::vector<SMailbox> mailboxes;
    if (!source.listMailboxes(mailboxes))
        return false;
    const std::string domain = source.mailDomain();
    for (const SMailbox& m : mailboxes) {
        if (!m.fEnabled || m.strName.size() > 64)
            continue;
        SDirEntry e;
        e.strMailbox = m.strName;
        e.strEmailAddress = m.strName + "@" + domain;
        if (!IsValidSmtpAddress(e.strEmailAddress))
            continue;
        e.strDisplayName = m.strDisplayName.empty() ? m.strName : m.strDisplayName;
        e.strComment = m.strComment;
        m_entries.emplace(e.strMailbox, std::move(e));
    }
    return true;
}

const SDirEntry* CDirectorySnapshot::find(const std::string& strMailbox) const
{
    auto it = m_entries.find(strMailbox);
    return it == m_entries.end() ? nullptr : &it->second;
}

SDirChanges CDirectorySnapshot::changesSince(const CDirectorySnapshot& before) const
{
    SDirChanges c;
    for (const auto& [name, e] : m_entries) {
        const SDirEntry* old = before.find(name);
        if (!old)
            c.added.push_back(name);
        else if (!(*old == e))
            c.modified.push_back(name);
    }
    for (const auto& [name, e] : before.m_entries)
        if (!find(name))
            c.removed.push_back(name);
    return c;
}

} // namespace tlv::mapi::abook
