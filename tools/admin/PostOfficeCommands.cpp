// telvane-admin postoffice: makes a post office in a folder, adds mailboxes to it and lists them,
// through the post office's own functions.
#include "Commands.h"
#include "Json.h"
#include "Names.h"
#include "Report.h"

#include "mapi/postoffice/PostOffice.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace tlv::admin {
namespace {

namespace po = tlv::mapi::postoffice;

// Checks a command's arguments, creates or opens the post office in the given folder, and prints
// the outcome. A handler returns early with the code from Fail, otherwise it prints and returns
// kExitOk. Folder arguments pass through Absolute before they reach the post office, while error
// messages quote them as typed. Each handler holds its office in a local unique_ptr, so none stays
// open after the command. PostOfficeCommands ties the handlers to their names and options.
std::string Absolute(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir, ec);
    // With /srv as the working directory, "data/../office" becomes "/srv/office". The cleanup
    // works on the text alone and does not resolve symbolic links; if no absolute path can be
    // formed, dir goes on unchanged.
    return ec ? dir : p.lexically_normal().string();
}

int OpenOffice(const std::string& dir, std::unique_ptr<po::CPostOffice>& office)
{
    po::PoStatus st = po::CPostOffice::Open(Absolute(dir), office);
    if (!st)
        return Fail("the post office in " + Quoted(dir) + " cannot be opened: " + st.text);
    return kExitOk;
}

// Formats seconds since the Unix epoch in UTC, whatever the local time zone: 0 gives
// "1970-01-01T00:00:00Z".
std::string Utc(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    gmtime_r(&t, &tm);
    // A four-digit year makes 20 characters plus the terminator, so 32 bytes leave room.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

int PostOfficeCreate(const ParsedArgs& args)
{
    const std::string dir = args.Positional(0);
    const std::string domain = args.Get("domain", "localhost");
    const std::string name = args.Get("name", "Post Office");
    if (!po::IsValidDomain(domain))
        return Fail("the domain " + Quoted(domain)
            + " is not allowed (dot-separated labels of letters, digits and inner hyphens)");
    if (!po::IsValidDisplayName(name))
        return Fail("the post office name " + Quoted(name)
            + " is not allowed (1 to 256 bytes, no control characters)");
    std::unique_ptr<po::CPostOffice> office;
    po::PoStatus st = po::CPostOffice::Create(Absolute(dir), name, domain, office);
    if (!st)
        return Fail("the post office in " + Quoted(dir) + " cannot be created: " + st.text);
    Print("Created post office " + Quoted(office->Name()) + " for domain " + office->Domain() + " in "
        + office->Folder() + "\n");
    return kExitOk;
}

int PostOfficeAddMailbox(const ParsedArgs& args)
{
    const std::string name = args.Positional(1);
    const std::string display = args.Get("display-name");
    if (!po::IsValidMailboxName(name))
        return Fail("the mailbox name " + Quoted(name)
            + " is not allowed (letters, digits, '.', '-' and '_', starting with a letter or digit)");
    if (!po::IsValidDisplayName(display))
        return Fail("the display name " + Quoted(display)
            + " is not allowed (1 to 256 bytes, no control characters)");
    std::unique_ptr<po::CPostOffice> office;
    if (int rc = OpenOffice(args.Positional(0), office))
        return rc;
    po::SMailboxInfo box;
    po::PoStatus st = office->AddMailbox(name, display, &box);
    if (!st)
        return Fail("the mailbox " + Quoted(name) + " cannot be added: " + st.text);
    Print("Added mailbox " + box.address + " (" + box.displayName + ")\n");
    return kExitOk;
}

int PostOfficeList(const ParsedArgs& args)
{
    std::unique_ptr<po::CPostOffice> office;
    if (int rc = OpenOffice(args.Positional(0), office))
        return rc;
    std::vector<po::SMailboxInfo> boxes;
    if (po::PoStatus st = office->ListMailboxes(boxes); !st)
        return Fail("the mailboxes cannot be listed: " + st.text);
    // Both forms are built up in out and printed once at the end; a failure above therefore leaves
    // standard output empty.
    std::string out;
    if (WantsJson(args)) {
        JsonWriter w(out);
        w.BeginObject();
        w.Field("name", office->Name());
        w.Field("domain", office->Domain());
        w.Field("folder", office->Folder());
        w.Key("mailboxes");
        w.BeginArray();
        for (const po::SMailboxInfo& b : boxes) {
            std::int64_t queued = 0;
            office->QueueLength(b.id, queued);
            w.BeginObject();
            w.Field("name", b.name);
            w.Field("displayName", b.displayName);
            w.Field("address", b.address);
            w.Field("enabled", b.enabled);
            w.Field("created", Utc(b.created));
            w.Field("queued", queued);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    } else {
        out += office->Name() + " (" + office->Domain() + "), " + std::to_string(boxes.size()) + " mailbox"
            + (boxes.size() == 1 ? "" : "es") + "\n";
        for (const po::SMailboxInfo& b : boxes) {
            // A count of zero adds nothing to the text line, whereas the JSON form writes the
            // number for each mailbox.
            std::int64_t queued = 0;
            office->QueueLength(b.id, queued);
            out += "  " + b.address + "  " + b.displayName + (b.enabled ? "" : "  (disabled)")
                + (queued ? "  " + std::to_string(queued) + " queued" : "") + "\n";
        }
    }
    Print(out);
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> PostOfficeCommands()
{
    // The order of the positional names must match the indexes the handlers read: for add-mailbox,
    // DIR is Positional(0) and NAME is Positional(1).
    return {
        { "postoffice create", "Create a post office in a folder (made when missing).", { "DIR" },
            {
                { "domain", OptKind::Value, "DOMAIN",
                    "the mail domain of its addresses (default localhost)" },
                { "name", OptKind::Value, "TEXT", "the post office's name (default \"Post Office\")" },
            },
            PostOfficeCreate },
        { "postoffice add-mailbox", "Add a mailbox to a post office.", { "DIR", "NAME" },
            { { "display-name", OptKind::Value, "TEXT", "the mailbox owner's name", true } },
            PostOfficeAddMailbox },
        { "postoffice list", "List the mailboxes of a post office.", { "DIR" }, { FormatOption() },
            PostOfficeList },
    };
}

} // namespace tlv::admin
