// Resolution of one recipient text over a fixed search path: the values a resolved recipient
// receives, and the status of the texts that cannot be resolved alone.
#include "mapi/abook/detail/NameResolver.h"

#include "mapi/abook/OneOff.h"
#include "mapi/abook/detail/AbProps.h"

#include <gtest/gtest.h>

namespace tlv::mapi::abook {
namespace {

// Resolves single recipient texts against a search path made of directory mailboxes followed by a
// personal distribution list. SearchPath builds the candidates with the real property functions,
// and ResolveText either copies a chosen set of properties from the match, makes a one-off
// recipient from a typed address, or reports why there is no single answer. The two Uids keep
// directory and personal identifiers apart.
const Uid kDir = { 0xD1 };
const Uid kPab = { 0xFA };

// The order matters: ann is 0, the two Bob Browns are 1 and 2, and the list is 3. Ambiguous
// results are checked against these positions.
std::vector<SResolveCandidate> SearchPath()
{
    std::vector<SResolveCandidate> out;
    auto dir = [&](const char* mailbox, const char* name) {
        // The comment goes into the candidate's properties but is missing from the expected
        // result, so copying everything from the candidate would fail the test.
        SDirEntry e { mailbox, name, std::string(mailbox) + "@po.example", "comment stays behind" };
        auto props = DirEntryProps(kDir, e);
        // This constructor reads up to the first zero byte, so the search key has to carry its
        // terminator.
        std::string key(reinterpret_cast<const char*>(AddressSearchKey("SMTP", e.strEmailAddress).data()));
        out.push_back({ { e.strDisplayName, e.strEmailAddress, key, e.strMailbox }, props });
    };
    dir("ann", "Ann Smith");
    dir("bob", "Bob Brown");
    dir("bob2", "Bob Brown");
    SPabEntry list;
    list.id = 9;
    list.kind = PabKind::DistList;
    list.strDisplayName = "Lab Team";
    // A list has no address, so it can be found only by name; its matching key just has to differ
    // from the others.
    out.push_back({ { "Lab Team", "", "list9", "" }, PabEntryProps(kPab, list) });
    return out;
}

// Builds the identifier expected for a one-off. The arguments must be encodable, since a refused
// encoding leaves the result empty.
std::vector<std::uint8_t> OneOffId(const char* name, const char* type, const char* address)
{
    std::vector<std::uint8_t> id;
    EncodeOneOffEntryId({ name, type, address }, id);
    return id;
}

TEST(NameResolver, TableOfTexts)
{
    const auto path = SearchPath();
    const auto annId = EncodeDirEntryId(kDir, { AbObject::MailUser, "ann" });
    const auto listId = EncodePabEntryId(kPab, { AbObject::DistList, 9 });
    // Properties are compared as a whole vector, so their order here is significant and an extra
    // one is an error.
    const std::vector<SPabProp> ann = {
        { tag::ObjectType, std::int64_t(6) },
        { tag::EntryId, annId },
        { tag::DisplayName, std::string("Ann Smith") },
        { tag::AddrType, std::string("SMTP") },
        { tag::EmailAddress, std::string("ann@po.example") },
        { tag::SearchKey, AddressSearchKey("SMTP", "ann@po.example") },
        { tag::DisplayType, std::int64_t(0) },
    };
    // With no name typed, the address also serves as the display name, both in the property and
    // inside the entry identifier.
    auto oneOff = [](const char* type, const char* address) {
        return std::vector<SPabProp> {
            { tag::ObjectType, std::int64_t(6) },
            { tag::EntryId, OneOffId(address, type, address) },
            { tag::DisplayName, std::string(address) },
            { tag::AddrType, std::string(type) },
            { tag::EmailAddress, std::string(address) },
            { tag::SearchKey, AddressSearchKey(type, address) },
            { tag::DisplayType, std::int64_t(0) },
        };
    };
    const struct {
        const char* name;
        const char* text;
        ResolveStatus status;
        std::vector<SPabProp> props;
        std::vector<std::size_t> candidates;
    } cases[] = {
        { "exact name", "Ann Smith", ResolveStatus::Resolved, ann, {} },
        { "unique prefix", "an", ResolveStatus::Resolved, ann, {} },
        { "blanks around", "  Ann Smith  ", ResolveStatus::Resolved, ann, {} },
        { "address of an entry", "ANN@po.example", ResolveStatus::Resolved, ann, {} },
        { "two entries", "Bob", ResolveStatus::Ambiguous, {}, { 1, 2 } },
        { "unknown", "Zed", ResolveStatus::NotFound, {}, {} },
        { "bracketed SMTP", "[SMTP:zed@else.example]", ResolveStatus::Resolved,
            oneOff("SMTP", "zed@else.example"), {} },
        { "bracketed X400", "[X400:c=GB;a= ;p=Lab;s=Smith]", ResolveStatus::Resolved,
            oneOff("X400", "c=GB;a= ;p=Lab;s=Smith"), {} },
        { "bracketed address of an entry stays a one-off", "[SMTP:ann@po.example]", ResolveStatus::Resolved,
            oneOff("SMTP", "ann@po.example"), {} },
        { "bare address", "zed@else.example", ResolveStatus::Resolved, oneOff("SMTP", "zed@else.example"),
            {} },
        { "malformed bracket", "[SMTP:zed]", ResolveStatus::NotFound, {}, {} },
        { "distribution list", "lab", ResolveStatus::Resolved,
            { { tag::ObjectType, std::int64_t(8) }, { tag::EntryId, listId },
                { tag::DisplayName, std::string("Lab Team") }, { tag::SearchKey, listId },
                { tag::DisplayType, std::int64_t(1) } },
            {} },
    };
    for (const auto& c : cases) {
        SResolveOutcome out = ResolveText(c.text, path);
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_TRUE(out.props == c.props) << c.name;
        // Candidates are filled only for an ambiguous text, as { 1, 2 } for "Bob"; a resolved or
        // unknown text must leave them empty.
        EXPECT_EQ(out.aiCandidates, c.candidates) << c.name;
    }
}

} // namespace
} // namespace tlv::mapi::abook
