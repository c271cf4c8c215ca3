// The in-memory post office mailbox list.
#include "mapi/abook/MailboxSource.h"

namespace tlv::mapi::abook {

bool CMemoryMailboxSource::listMailboxes(std::vector<SMailbox>& out) const
{
    out.clear();
    if (m_fUnreadable)
        return false;
    out = m_aMailboxes;
    return true;
}

} // namespace tlv::mapi::abook
