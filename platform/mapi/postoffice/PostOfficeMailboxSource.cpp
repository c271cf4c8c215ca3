// The directory's reading of the post office's mailboxes.
#include "mapi/postoffice/PostOfficeMailboxSource.h"

namespace tlv::mapi::postoffice {

bool CPostOfficeMailboxSource::listMailboxes(std::vector<abook::SMailbox>& out) const
{
    out.clear();
    std::lock_guard lock(m_mutex);
    std::vector<SMailboxInfo> list;
    if (!m_po->ListMailboxes(list))
        return false;
    for (const SMailboxInfo& m : list)
        out.push_back({ m.name, m.displayName, {}, m.enabled });
    return true;
}

} // namespace tlv::mapi::postoffice
