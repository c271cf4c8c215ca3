// What the directory provider reads of a post office: its name, its mail domain and its list of
// mailboxes, read-only. The post office transport implements it over its own database;
// CMemoryMailboxSource holds a plain list (tests, and a post office not yet on disk).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tlv::mapi::abook {

struct SMailbox {
    std::string strName; // the local part of the address, unique within the post office
    std::string strDisplayName;
    std::string strComment;
    bool fEnabled = true; // disabled mailboxes are not listed in the directory
    bool operator==(const SMailbox&) const = default;
};

class IMailboxSource {
public:
    virtual ~IMailboxSource() = default;
    // Identifies this post office; directory entry identifiers carry it.
    virtual std::array<std::uint8_t, 16> uid() const = 0;
    // The name of the post office, shown as the directory's container.
    virtual std::string postOfficeName() const = 0;
    // The mail domain: a mailbox "ann" has the address "ann@" + domain.
    virtual std::string mailDomain() const = 0;
    // Every mailbox, enabled or not, in any order; false when the post office cannot be read
    // (out is then left empty).
    virtual bool listMailboxes(std::vector<SMailbox>& out) const = 0;
};

// A post office held in memory; setMailboxes and addMailbox model changes the transport makes.
class CMemoryMailboxSource : public IMailboxSource {
public:
    CMemoryMailboxSource(std::array<std::uint8_t, 16> uid, std::string strName, std::string strDomain)
        : m_uid(uid)
        , m_strName(std::move(strName))
        , m_strDomain(std::move(strDomain))
    {
    }

    std::array<std::uint8_t, 16> uid() const override { return m_uid; }
    std::string postOfficeName() const override { return m_strName; }
    std::string mailDomain() const override { return m_strDomain; }
    bool listMailboxes(std::vector<SMailbox>& out) const override;

    void setMailboxes(std::vector<SMailbox> a) { m_aMailboxes = std::move(a); }
    void addMailbox(SMailbox m) { m_aMailboxes.push_back(std::move(m)); }
    // While set, listMailboxes fails, as an unreadable post office does.
    void setUnreadable(bool f) { m_fUnreadable = f; }

private:
    std::array<std::uint8_t, 16> m_uid;
    std::string m_strName;
    std::string m_strDomain;
    std::vector<SMailbox> m_aMailboxes;
    bool m_fUnreadable = false;
};

} // namespace tlv::mapi::abook
