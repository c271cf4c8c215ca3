// Resolution of one recipient text: typed addresses to one-offs, names to entries.
#include "mapi/abook/detail/NameResolver.h"

#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AbProps.h"
#include "mapi/abook/detail/AddressSyntax.h"

#include <algorithm>

namespace tlv::mapi::abook {

namespace {

// The values a resolved recipient takes from its entry; the rest of the entry stays behind.
bool CarriedToRecipient(std::uint32_t ulPropTag)
{
    // These seven tags are also the ones OneOffRecipientProps writes, so a recipient carries the
    // same kinds of value whether it came from an entry or from a typed address.
    switch (ulPropTag) {
    case tag::EntryId:
    case tag::DisplayName:
    case tag::AddrType:
    case tag::EmailAddress:
    case tag::SearchKey:
    case tag::ObjectType:
    case tag::DisplayType:
        return true;
    default:
        return false;
    }
}

SResolveOutcome ResolvedTo(const SResolveCandidate& c)
{
    SResolveOutcome out;
    out.status = ResolveStatus::Resolved;
    out.props = RecipientValues(c);
    return out;
}

} // namespace

std::vector<SPabProp> RecipientValues(const SResolveCandidate& c)
{
    std::vector<SPabProp> out;
    for (const SPabProp& p : c.props)
        if (CarriedToRecipient(p.ulPropTag))
            out.push_back(p);
    // Candidates may hold their properties in another order, and the result is promised sorted by
    // tag.
    std::sort(out.begin(), out.end(),
        [](const SPabProp& a, const SPabProp& b) { return a.ulPropTag < b.ulPropTag; });
    return out;
}

std::vector<SPabProp> OneOffRecipientProps(
    const std::string& strDisplayName, const std::string& strAddrType, const std::string& strAddress)
{
    std::vector<std::uint8_t> id;
    // An address that cannot be encoded gives an empty list, which ResolveText reads as NotFound.
    if (!EncodeOneOffEntryId({ strDisplayName, strAddrType, strAddress }, id))
        return {};
    // The search key is derived from type and address and not from the name, so the same address
    // under two names gives one key.
    std::vector<SPabProp> v = {
        { tag::EntryId, id },
        { tag::ObjectType, std::int64_t(static_cast<std::uint32_t>(AbObject::MailUser)) },
        { tag::DisplayName, strDisplayName },
        { tag::AddrType, strAddrType },
        { tag::EmailAddress, strAddress },
        { tag::SearchKey, AddressSearchKey(strAddrType, strAddress) },
        { tag::DisplayType, std::int64_t(kDtMailUser) },
    };
    std::sort(
        v.begin(), v.end(), [](const SPabProp& a, const SPabProp& b) { return a.ulPropTag < b.ulPropTag; });
    return v;
}

SResolveOutcome ResolveText(std::string_view strText, const std::vector<SResolveCandidate>& candidates)
{
    std::string_view text = TrimBlanks(strText);
    std::string type, address;
    // The syntax decides the path first: text that parses as an address does not reach the name
    // matching below.
    switch (ParseTypedAddress(text, type, address)) {
    case TypedAddress::Malformed:
        return {};
    case TypedAddress::OneOff: {
        // A bracketed address states its type outright and stays a one-off even when an entry has
        // that address.
        if (text.front() != '[') {
            std::vector<std::size_t> same;
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (EqualsNoCase(candidates[i].match.strEmailAddress, address))
                    same.push_back(i);
            // Just one entry may stand in for a bare address. With two or more sharing it the text
            // becomes a one-off, not Ambiguous, since the address itself is already definite.
            if (same.size() == 1)
                return ResolvedTo(candidates[same.front()]);
        }
        SResolveOutcome out;
        // The address also serves as the display name, as the typed text gives no other.
        out.props = OneOffRecipientProps(address, type, address);
        out.status = out.props.empty() ? ResolveStatus::NotFound : ResolveStatus::Resolved;
        return out;
    }
    case TypedAddress::None:
        break;
    }
    // Copied in the same order, one for one, so that the indexes MatchName returns are valid for
    // candidates as well.
    std::vector<SNameCandidate> names;
    names.reserve(candidates.size());
    for (const SResolveCandidate& c : candidates)
        names.push_back(c.match);
    SNameMatch m = MatchName(text, names);
    switch (m.kind) {
    case MatchKind::Unique:
        return ResolvedTo(candidates[m.aiMatches.front()]);
    case MatchKind::Ambiguous: {
        SResolveOutcome out;
        out.status = ResolveStatus::Ambiguous;
        // Indexes into the caller's candidates, so they hold just as long as that list is
        // unchanged.
        out.aiCandidates = std::move(m.aiMatches);
        return out;
    }
    case MatchKind::NotFound:
        break;
    }
    // A default outcome has the status NotFound and no values.
    return {};
}

} // namespace tlv::mapi::abook
