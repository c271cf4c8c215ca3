// Property lists of directory and personal address-book entries, and writes into the latter.
#include "mapi/abook/detail/AbProps.h"

#include "mapi/abook/detail/AddressSyntax.h"

#include <algorithm>

namespace tlv::mapi::abook {

namespace {

// Turns directory and personal address-book entries into property lists sorted by tag, and applies
// property writes and removals to a personal record. A record keeps its fixed fields in members
// and further values in props; PabEntryProps joins the two and adds the computed values, which
// WritePabProp and DeletePabProp refuse. Writes are judged one property at a time, so whether an
// address suits its type is left to PabEntryComplete, once the record is whole.
constexpr std::uint32_t kPtLong = 0x0003, kPtBoolean = 0x000B, kPtI8 = 0x0014, kPtString8 = 0x001E,
                        kPtSystime = 0x0040, kPtBinary = 0x0102;

std::uint32_t TypeOf(std::uint32_t ulPropTag)
{
    return ulPropTag & 0xFFFF;
}

// Compares the property identifier in the upper 16 bits and ignores the type, so 0x0FFF0102
// retyped as 0x0FFF001E still counts as computed.
bool IsComputed(std::uint32_t ulPropTag)
{
    switch (ulPropTag >> 16) {
    case tag::EntryId >> 16:
    case tag::ObjectType >> 16:
    case tag::RecordKey >> 16:
    case tag::InstanceKey >> 16:
    case tag::SearchKey >> 16:
    case tag::DisplayType >> 16:
    case tag::CreationTime >> 16:
    case tag::LastModificationTime >> 16:
    case tag::ContainerFlags >> 16:
    case tag::Depth >> 16:
        return true;
    default:
        return false;
    }
}

// The four numeric types share one 64-bit variant alternative. A tag of a type not listed here
// never fits, which limits what a record can store.
bool VariantFits(const SPabProp& p)
{
    switch (TypeOf(p.ulPropTag)) {
    case kPtLong:
    case kPtBoolean:
    case kPtI8:
    case kPtSystime:
        return std::holds_alternative<std::int64_t>(p.value);
    case kPtString8:
        return std::holds_alternative<std::string>(p.value);
    case kPtBinary:
        return std::holds_alternative<std::vector<std::uint8_t>>(p.value);
    default:
        return false;
    }
}

void SortByTag(std::vector<SPabProp>& v)
{
    std::sort(
        v.begin(), v.end(), [](const SPabProp& a, const SPabProp& b) { return a.ulPropTag < b.ulPropTag; });
}

} // namespace

std::vector<std::uint8_t> AddressSearchKey(const std::string& strAddrType, const std::string& strAddress)
{
    // The address goes through the same normalisation as the type, so spellings that differ only
    // in letter case give equal keys.
    std::string s = NormalizeAddrType(strAddrType) + ":" + NormalizeAddrType(strAddress);
    std::vector<std::uint8_t> out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

std::vector<SPabProp> PabEntryProps(const Uid& uid, const SPabEntry& e)
{
    const bool fList = e.kind == PabKind::DistList;
    const AbObject type = fList ? AbObject::DistList : AbObject::MailUser;
    std::vector<std::uint8_t> id = EncodePabEntryId(uid, { type, e.id });
    // The further properties come first and the rest is appended with no search for duplicates.
    // This relies on WritePabProp, which keeps fixed and computed identifiers out of props.
    std::vector<SPabProp> v = e.props;
    v.push_back({ tag::EntryId, id });
    v.push_back({ tag::RecordKey, id });
    // A list has no address: its search key is its identifier, so two lists never merge.
    v.push_back({ tag::SearchKey, fList ? id : AddressSearchKey(e.strAddrType, e.strEmailAddress) });
    v.push_back({ tag::ObjectType, std::int64_t(static_cast<std::uint32_t>(type)) });
    v.push_back({ tag::DisplayType, std::int64_t(fList ? kDtDistList : kDtMailUser) });
    v.push_back({ tag::DisplayName, e.strDisplayName });
    // For a list the two address properties are left out altogether, not shown as empty strings.
    if (!fList) {
        v.push_back({ tag::AddrType, e.strAddrType });
        v.push_back({ tag::EmailAddress, e.strEmailAddress });
    }
    v.push_back({ tag::Comment, e.strComment });
    v.push_back({ tag::CreationTime, e.ftCreated });
    v.push_back({ tag::LastModificationTime, e.ftModified });
    SortByTag(v);
    return v;
}

std::vector<SPabProp> DirEntryProps(const Uid& uid, const SDirEntry& e)
{
    // The mailbox identifies the entry, so a changed display name or address leaves its entry
    // identifier and record key as they were.
    std::vector<std::uint8_t> id = EncodeDirEntryId(uid, { AbObject::MailUser, e.strMailbox });
    std::vector<SPabProp> v = {
        { tag::EntryId, id },
        { tag::RecordKey, id },
        { tag::SearchKey, AddressSearchKey("SMTP", e.strEmailAddress) },
        { tag::ObjectType, std::int64_t(static_cast<std::uint32_t>(AbObject::MailUser)) },
        { tag::DisplayType, std::int64_t(kDtMailUser) },
        { tag::DisplayName, e.strDisplayName },
        { tag::AddrType, std::string("SMTP") },
        { tag::EmailAddress, e.strEmailAddress },
        { tag::Comment, e.strComment },
    };
    SortByTag(v);
    return v;
}

PropWrite WritePabProp(SPabEntry& e, const SPabProp& p)
{
    // Tested before the value's type, so a computed property reports Computed even when the value
    // is also of the wrong type.
    if (IsComputed(p.ulPropTag))
        return PropWrite::Computed;
    if (!VariantFits(p))
        return PropWrite::BadType;
    std::uint32_t id = p.ulPropTag >> 16;
    if (id == (tag::DisplayName >> 16) || id == (tag::AddrType >> 16) || id == (tag::EmailAddress >> 16)
        || id == (tag::Comment >> 16)) {
        // VariantFits only matched the value to the type in its own tag. 0x30010003 with an
        // integer passes there but carries the display name's identifier, and std::get below would
        // throw on it.
        if (TypeOf(p.ulPropTag) != kPtString8)
            return PropWrite::BadType;
        const std::string& s = std::get<std::string>(p.value);
        if (id == (tag::DisplayName >> 16)) {
            if (TrimBlanks(s).empty())
                return PropWrite::BadValue;
            e.strDisplayName = s;
        } else if (id == (tag::AddrType >> 16)) {
            // A distribution list has no address, so writing a type or an address to one is
            // refused whatever the value.
            if (e.kind == PabKind::DistList || !IsValidAddrType(s))
                return PropWrite::BadValue;
            e.strAddrType = NormalizeAddrType(s);
        } else if (id == (tag::EmailAddress >> 16)) {
            if (e.kind == PabKind::DistList || s.empty())
                return PropWrite::BadValue;
            e.strEmailAddress = s;
        } else {
            e.strComment = s;
        }
        return PropWrite::Ok;
    }
    // Matching by identifier alone keeps one value per property: writing 0x3A080102 replaces a
    // stored 0x3A08001E instead of adding a second entry.
    auto it = std::find_if(
        e.props.begin(), e.props.end(), [&](const SPabProp& q) { return (q.ulPropTag >> 16) == id; });
    if (it != e.props.end())
        *it = p;
    else
        e.props.push_back(p);
    // Needed after a replacement too, since the new tag may carry another type and so sort
    // differently.
    SortByTag(e.props);
    return PropWrite::Ok;
}

PropWrite DeletePabProp(SPabEntry& e, std::uint32_t ulPropTag)
{
    std::uint32_t id = ulPropTag >> 16;
    // Name, address type and address can be overwritten but not removed, and they share the
    // Computed result. The comment is the one fixed field that can be emptied.
    if (IsComputed(ulPropTag) || id == (tag::DisplayName >> 16) || id == (tag::AddrType >> 16)
        || id == (tag::EmailAddress >> 16))
        return PropWrite::Computed;
    if (id == (tag::Comment >> 16)) {
        e.strComment.clear();
        return PropWrite::Ok;
    }
    // Removing a property the record does not hold also gives Ok.
    std::erase_if(e.props, [&](const SPabProp& q) { return (q.ulPropTag >> 16) == id; });
    return PropWrite::Ok;
}

bool PabEntryComplete(const SPabEntry& e)
{
    if (TrimBlanks(e.strDisplayName).empty())
        return false;
    if (e.kind == PabKind::DistList)
        return true;
    return IsValidAddressForType(e.strAddrType, e.strEmailAddress);
}

} // namespace tlv::mapi::abook
