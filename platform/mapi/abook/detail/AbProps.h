// The properties of address-book entries as plain values: what a directory or personal
// address-book entry shows (fixed fields, computed values, further details), and how property
// writes land in a personal address-book record. The MAPI objects convert these to SPropValue.
#pragma once

#include "mapi/abook/AbEntryIds.h"
#include "mapi/abook/PabDatabase.h"
#include "mapi/abook/detail/DirectorySnapshot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tlv::mapi::abook {

// Property tags used here; they must match the MAPI tags of the same names.
namespace tag {
inline constexpr std::uint32_t EntryId = 0x0FFF0102; // PR_ENTRYID
inline constexpr std::uint32_t ObjectType = 0x0FFE0003; // PR_OBJECT_TYPE
inline constexpr std::uint32_t RecordKey = 0x0FF90102; // PR_RECORD_KEY
inline constexpr std::uint32_t InstanceKey = 0x0FF60102; // PR_INSTANCE_KEY
inline constexpr std::uint32_t DisplayName = 0x3001001E; // PR_DISPLAY_NAME
inline constexpr std::uint32_t AddrType = 0x3002001E; // PR_ADDRTYPE
inline constexpr std::uint32_t EmailAddress = 0x3003001E; // PR_EMAIL_ADDRESS
inline constexpr std::uint32_t Comment = 0x3004001E; // PR_COMMENT
inline constexpr std::uint32_t Depth = 0x30050003; // PR_DEPTH
inline constexpr std::uint32_t CreationTime = 0x30070040; // PR_CREATION_TIME
inline constexpr std::uint32_t LastModificationTime = 0x30080040; // PR_LAST_MODIFICATION_TIME
inline constexpr std::uint32_t SearchKey = 0x300B0102; // PR_SEARCH_KEY
inline constexpr std::uint32_t ContainerFlags = 0x36000003; // PR_CONTAINER_FLAGS
inline constexpr std::uint32_t DisplayType = 0x39000003; // PR_DISPLAY_TYPE
inline constexpr std::uint32_t RecipientType = 0x0C150003; // PR_RECIPIENT_TYPE
inline constexpr std::uint32_t GivenName = 0x3A06001E; // PR_GIVEN_NAME
inline constexpr std::uint32_t Surname = 0x3A11001E; // PR_SURNAME
inline constexpr std::uint32_t CompanyName = 0x3A16001E; // PR_COMPANY_NAME
inline constexpr std::uint32_t Title = 0x3A17001E; // PR_TITLE
inline constexpr std::uint32_t OfficeTelephone = 0x3A08001E; // PR_OFFICE_TELEPHONE_NUMBER
inline constexpr std::uint32_t HomeTelephone = 0x3A09001E; // PR_HOME_TELEPHONE_NUMBER
inline constexpr std::uint32_t CellularTelephone = 0x3A1C001E; // PR_CELLULAR_TELEPHONE_NUMBER
} // namespace tag

// Container flags and display types, as MAPI numbers them.
inline constexpr std::uint32_t kAbRecipients = 0x1; // AB_RECIPIENTS
inline constexpr std::uint32_t kAbSubcontainers = 0x2; // AB_SUBCONTAINERS
inline constexpr std::uint32_t kAbModifiable = 0x4; // AB_MODIFIABLE
inline constexpr std::uint32_t kDtMailUser = 0; // DT_MAILUSER
inline constexpr std::uint32_t kDtDistList = 1; // DT_DISTLIST
inline constexpr std::uint32_t kDtGlobal = 0x00020000; // DT_GLOBAL: a directory container
inline constexpr std::uint32_t kDtNotSpecific = 0x00050000; // DT_NOT_SPECIFIC: other containers

// The search key of an address: "TYPE:ADDRESS" upper-cased, with a terminating NUL, as MAPI
// forms it; entries with equal search keys are the same recipient.
std::vector<std::uint8_t> AddressSearchKey(const std::string& strAddrType, const std::string& strAddress);

// Everything a personal address-book entry shows, sorted by tag.
std::vector<SPabProp> PabEntryProps(const Uid& uid, const SPabEntry& e);
// Everything a directory mail user shows, sorted by tag.
std::vector<SPabProp> DirEntryProps(const Uid& uid, const SDirEntry& e);

// Outcome of writing one property into a personal address-book record.
enum class PropWrite {
    Ok,
    Computed, // the book computes it (identifiers, keys, object type, times)
    BadType, // a fixed field written with a value of another type
    BadValue, // an empty display name or type, an address the type refuses
};

// Writes one value into the record (fixed field or further property); a value whose variant
// does not fit its tag's type is BadType.
PropWrite WritePabProp(SPabEntry& e, const SPabProp& p);
// Removes a further property; fixed fields and computed values cannot be removed.
PropWrite DeletePabProp(SPabEntry& e, std::uint32_t ulPropTag);
// The checks SaveChanges makes on a whole record: a display name, and for a mail user a valid
// address type with an address it accepts.
bool PabEntryComplete(const SPabEntry& e);

} // namespace tlv::mapi::abook
