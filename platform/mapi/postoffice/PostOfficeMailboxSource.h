// The post office as the address book's directory sees it: its identity, name, mail domain and
// mailbox list, read from the post office database on each call.
#pragma once

#include "mapi/abook/MailboxSource.h"
#include "mapi/postoffice/PostOffice.h"

#include <memory>
#include <mutex>

namespace tlv::mapi::postoffice {

class CPostOfficeMailboxSource : public abook::IMailboxSource {
public:
    explicit CPostOfficeMailboxSource(std::unique_ptr<CPostOffice> po)
        : m_po(std::move(po))
    {
    }

    std::array<std::uint8_t, 16> uid() const override { return m_po->Uid(); }
    std::string postOfficeName() const override { return m_po->Name(); }
    std::string mailDomain() const override { return m_po->Domain(); }
    bool listMailboxes(std::vector<abook::SMailbox>& out) const override;

private:
    std::unique_ptr<CPostOffice> m_po;
    mutable std::mutex m_mutex;
};

} // namespace tlv::mapi::postoffice
