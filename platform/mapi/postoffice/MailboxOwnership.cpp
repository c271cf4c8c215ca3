// Claiming, checking and describing the owners of post office mailboxes.
#include "mapi/postoffice/MailboxOwnership.h"

#include "mapi/Profiles.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tlv::mapi::postoffice {
namespace {

std::string LoginName()
{
    if (const char* u = std::getenv("USER"); u && *u)
        return u;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return pw->pw_name;
    return "uid" + std::to_string(::getuid());
}

std::string HostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0])
        return "localhost";
    return buf;
}

} // namespace

SMailboxOwner MailboxOwnerFor(const std::string& profileName, const std::string& profileId)
{
    SMailboxOwner o;
    o.ownerId = profileId;
    o.profileName = profileName;
    o.userName = LoginName();
    o.host = HostName();
    o.profilesFile = tlv::mapi::ProfilesFilePath();
    return o;
}

bool IsStaleMailboxOwner(const SMailboxOwner& owner)
{
    const SMailboxOwner self = MailboxOwnerFor({}, {});
    if (owner.userName != self.userName || owner.host != self.host || owner.profilesFile != self.profilesFile)
        return false;
    tlv::mapi::ProfileFile file;
    // A file that cannot be read proves nothing.
    if (FAILED(file.Load()))
        return false;
    for (const std::string& name : file.ProfileNames())
        if (file.Find(name)->Get(tlv::mapi::kProfileIdSetting) == owner.ownerId)
            return false;
    return true;
}

PoStatus ClaimMailboxFor(CPostOffice& po, const std::string& mailbox, const std::string& profileName,
    const std::string& profileId, bool fTakeOver, SMailboxOwner* previous)
{
    SMailboxOwner other;
    const SMailboxOwner self = MailboxOwnerFor(profileName, profileId);
    PoStatus st = po.ClaimMailbox(mailbox, self, fTakeOver, &other);
    if (st.error == PoError::Owned && IsStaleMailboxOwner(other))
        st = po.ClaimMailbox(mailbox, self, true, &other);
    if (previous)
        *previous = other;
    return st;
}

std::string DescribeMailboxOwner(const SMailboxOwner& owner)
{
    return "profile \"" + owner.profileName + "\" of " + owner.userName + "@" + owner.host;
}

} // namespace tlv::mapi::postoffice
