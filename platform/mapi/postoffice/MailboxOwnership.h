// Which profile a post office mailbox belongs to: a profile claims its mailbox when it is made and
// at each logon, only the owner collects and sends for it, another profile gets it only by taking
// it over, and a profile gives it up when it is deleted.
#pragma once

#include "mapi/Providers.h"
#include "mapi/postoffice/PostOffice.h"

#include <string>

namespace tlv::mapi::postoffice {

// The owner record of a profile of this user on this machine.
SMailboxOwner MailboxOwnerFor(const std::string& profileName, const std::string& profileId);

// Whether owner's claim is void: a profile of this user, this machine and this profiles.ini that
// the file no longer holds (it was removed, or the file was replaced).
bool IsStaleMailboxOwner(const SMailboxOwner& owner);

// Claims mailbox for the profile: free, already its own or held by a stale owner, it becomes the
// profile's; held by another profile, Owned (with *previous), unless fTakeOver. out *previous:
// the other owner the claim found, when there was one (profileName empty otherwise).
PoStatus ClaimMailboxFor(CPostOffice& po, const std::string& mailbox, const std::string& profileName,
    const std::string& profileId, bool fTakeOver, SMailboxOwner* previous = nullptr);

// "profile "bob" of ann@host": the owner as a message names it.
std::string DescribeMailboxOwner(const SMailboxOwner& owner);

} // namespace tlv::mapi::postoffice
