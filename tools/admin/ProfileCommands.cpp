// telvane-admin profile: lists, creates, deletes, shows and changes the messaging profiles of
// profiles.ini, creating each profile's services through the providers' own hooks.
#include "AccountOptions.h"
#include "AdminSession.h"
#include "Commands.h"
#include "Json.h"
#include "LdapOptions.h"
#include "Names.h"
#include "Report.h"

#include "mapi/imap/ImapStore.h"
#include "mapi/postoffice/MailboxOwnership.h"
#include "mapi/postoffice/PostOffice.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/Transport.h"
#include "mapi/smtp/SmtpAccount.h"
#include "mapi/smtp/SmtpTransport.h"

#include <filesystem>
#include <system_error>

namespace tlv::admin {
namespace {

namespace fs = std::filesystem;
namespace po = tlv::mapi::postoffice;

// Settings of a service that name one of the profile's own files.
const char* const kFileSettings[] = { "Path", "File" };

// Reads and edits the profiles file, along with the data files and post office that a profile's
// services point to. Each handler loads its own mapi::ProfileFile through LoadProfiles and stops
// with an error code when a required step fails. Remove, Add and SetDefault are followed by Save,
// which writes the changes out, in delete and set; create leaves the writing to
// mapi::HrCreateProfile and then loads the file again to report the result. kFileSettings decides
// which service settings count as files for both show and delete, so the two agree on what belongs
// to a profile.
int LoadProfiles(mapi::ProfileFile& file)
{
    if (FAILED(file.Load()))
        return Fail("the profiles file cannot be read: " + file.ErrorText());
    return kExitOk;
}

// Returns the first service whose provider is the post office's, or null when the profile has
// none, so callers must test the result. The pointer refers to an element of p.services and is
// valid only while p lives and that list is unchanged.
const mapi::ServiceConfig* TransportService(const mapi::ProfileConfig& p)
{
    for (const mapi::ServiceConfig& s : p.services)
        if (s.provider == po::kPostOfficeProviderName)
            return &s;
    return nullptr;
}

int ProfileList(const ParsedArgs& args)
{
    mapi::ProfileFile file;
    if (int rc = LoadProfiles(file))
        return rc;
    std::string out;
    // Both forms mark the default by comparing each name with this one, so a value that matches no
    // profile marks none.
    const std::string def = file.DefaultProfile();
    if (WantsJson(args)) {
        JsonWriter w(out);
        w.BeginArray();
        for (const std::string& name : file.ProfileNames()) {
            w.BeginObject();
            w.Field("name", name);
            w.Field("default", name == def);
            w.EndObject();
        }
        w.EndArray();
    } else {
        for (const std::string& name : file.ProfileNames())
            out += name + (name == def ? " (default)" : "") + "\n";
    }
    Print(out);
    return kExitOk;
}

// The post office folder a new profile joins: --post-office, else the user's own.
std::string PostOfficeFolderOf(const std::map<std::string, std::string>& settings)
{
    auto it = settings.find("PostOffice");
    return it != settings.end() ? it->second : po::CPostOffice::DefaultFolder();
}

// Refuses a new profile on a mailbox another profile owns (unless --take-over), before anything
// is written; the claim the post office service makes is what settles two creates at once.
int CheckMailboxFree(
    const std::string& folder, const std::string& mailbox, bool fTakeOver, po::SMailboxOwner& owner)
{
    owner = {};
    std::unique_ptr<po::CPostOffice> office;
    if (!po::CPostOffice::Open(folder, office))
        return kExitOk; // a post office to be made, or one the service will report on
    po::SMailboxOwner found;
    if (!office->FindMailboxOwner(mailbox, found) || po::IsStaleMailboxOwner(found))
        return kExitOk;
    owner = found;
    if (fTakeOver)
        return kExitOk;
    po::SMailboxInfo box;
    office->FindMailbox(mailbox, box);
    return Fail("the mailbox " + (box.address.empty() ? Quoted(mailbox) : box.address) + " belongs to "
        + po::DescribeMailboxOwner(found)
        + "; give --take-over to move it to the new profile (the other profile then can no longer "
          "collect or send its mail)");
}

namespace {

// Writes the profiles file with p changed; the file keeps its order: every profile is put back in
// place. def: the default profile afterwards.
int SaveInPlace(mapi::ProfileFile& file, const mapi::ProfileConfig& p, const std::string& def)
{
    std::vector<mapi::ProfileConfig> all;
    for (const std::string& n : file.ProfileNames())
        all.push_back(n == p.name ? p : *file.Find(n));
    for (const mapi::ProfileConfig& c : all)
        file.Remove(c.name);
    for (mapi::ProfileConfig& c : all)
        if (HRESULT hr = file.Add(std::move(c)); FAILED(hr))
            return FailHr("the profile " + Quoted(p.name) + " cannot be updated", hr);
    file.SetDefault(def);
    if (HRESULT hr = file.Save(); FAILED(hr))
        return FailHr("the profiles file cannot be written: " + file.ErrorText(), hr);
    return kExitOk;
}

// Gives the saved profile the IMAP store in place of its local store service.
int UseImapStore(const std::string& name)
{
    mapi::ProfilesFileLock lock;
    mapi::ProfileFile file;
    if (HRESULT hr = file.Load(); FAILED(hr))
        return FailHr("the profiles file cannot be read: " + file.ErrorText(), hr);
    const mapi::ProfileConfig* found = file.Find(name);
    if (!found)
        return Fail("the profile " + Quoted(name) + " is gone");
    mapi::ProfileConfig p = *found;
    if (HRESULT hr = tlv::mapi::imap::HrUseImapStore(p); FAILED(hr))
        return FailHr(
            "the IMAP store cannot be set up for " + Quoted(name) + ": " + mapi::GetLastLogonErrorText(), hr);
    return SaveInPlace(file, p, file.DefaultProfile());
}

} // namespace

int ProfileCreate(const ParsedArgs& args)
{
    const std::string name = args.Positional(0);
    if (int rc = RefuseControlChars("profile name", name))
        return rc;
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    mapi::ProfileFile file;
    if (int rc = LoadProfiles(file))
        return rc;
    if (file.Find(name))
        return Fail("a profile named " + Quoted(name) + " exists already");
    if (name.empty() || name.find_first_of("[]\r\n") != std::string::npos)
        return Fail(Quoted(name) + " cannot name a profile (no brackets or line breaks, not empty)");

    std::map<std::string, std::string> settings;
    if (args.Has("display-name")) {
        if (!po::IsValidDisplayName(args.Get("display-name")))
            return Fail("the display name " + Quoted(args.Get("display-name"))
                + " is not allowed (1 to 256 bytes, no control characters)");
        settings["DisplayName"] = args.Get("display-name");
    }
    if (args.Has("mailbox")) {
        if (!po::IsValidMailboxName(args.Get("mailbox")))
            return Fail("the mailbox name " + Quoted(args.Get("mailbox"))
                + " is not allowed (letters, digits, '.', '-' and '_', starting with a letter or digit)");
        settings["Mailbox"] = args.Get("mailbox");
    } else {
        // Named explicitly, so that every service (the directory's identity among them) knows it.
        settings["Mailbox"] = po::MailboxNameFor(name);
    }
    if (args.Has("post-office")) {
        std::error_code ec;
        fs::path dir = fs::absolute(args.Get("post-office"), ec);
        std::unique_ptr<po::CPostOffice> office;
        po::PoStatus st = po::CPostOffice::Open(dir.string(), office);
        if (!st)
            return Fail("the post office in " + Quoted(args.Get("post-office"))
                + " cannot be used: " + st.text
                + (st.error == po::PoError::Missing ? " (make one with 'telvane-admin postoffice create')"
                                                    : ""));
        settings["PostOffice"] = dir.lexically_normal().string();
    }
    const bool takeOver = args.Has("take-over");
    po::SMailboxOwner previous;
    // An Internet mail profile sends through its account in place of a post office mailbox.
    const bool internet = HasAccountOptions(args);
    std::string password;
    bool fPassword = false;
    if (internet) {
        if (args.Has("post-office") || args.Has("mailbox") || takeOver)
            return UsageError("profile create", "an Internet mail profile has no post office mailbox");
        if (int rc = ApplyAccountOptions(args, true, settings, password, fPassword))
            return rc;
        settings[mapi::kTransportSetting] = tlv::mapi::smtp::kSmtpProviderName;
    } else if (int rc = CheckMailboxFree(PostOfficeFolderOf(settings),
                   po::MailboxNameFor(settings["Mailbox"]), takeOver, previous)) {
        return rc;
    }
    if (takeOver)
        settings[mapi::kTakeOverSetting] = "1";
    HRESULT hr = mapi::HrCreateProfile(name, settings, args.Has("default"));
    if (FAILED(hr)) {
        std::string why = mapi::GetLastLogonErrorText();
        return FailHr(
            "the profile " + Quoted(name) + " cannot be created" + (why.empty() ? "" : ": " + why), hr);
    }
    // A profile that names an IMAP server keeps its mail there: the IMAP store in place of the local one.
    if (internet && settings.count(tlv::mapi::smtp::kImapHostSetting))
        if (int rc = UseImapStore(name))
            return rc;
    std::string out = "Created profile " + Quoted(name);
    mapi::ProfileFile again;
    if (SUCCEEDED(again.Load()))
        if (const mapi::ProfileConfig* p = again.Find(name))
            if (const mapi::ServiceConfig* t = TransportService(*p)) {
                std::unique_ptr<po::CPostOffice> office;
                po::SMailboxInfo box;
                if (po::CPostOffice::Open(t->Get(po::kFolderSetting), office)
                    && office->FindMailbox(t->Get(po::kMailboxSetting), box))
                    out += " with mailbox " + box.address + " (" + box.displayName + ") in "
                        + t->Get(po::kFolderSetting);
            }
    if (internet)
        out += " sending as " + settings[tlv::mapi::smtp::kAddressSetting] + " through "
            + settings[tlv::mapi::smtp::kSmtpHostSetting];
    out += "\n";
    if (fPassword)
        out += KeepPassword(name, settings[tlv::mapi::smtp::kAddressSetting], password);
    if (!previous.ownerId.empty())
        out += "Took the mailbox over from " + po::DescribeMailboxOwner(previous) + "\n";
    Print(out);
    return kExitOk;
}

// Gives up the mailbox the profile owns, so another profile can be made on it.
void ReleaseMailbox(const mapi::ProfileConfig& p)
{
    const mapi::ServiceConfig* t = TransportService(p);
    const std::string id = p.Get(mapi::kProfileIdSetting);
    std::unique_ptr<po::CPostOffice> office;
    if (t && !id.empty() && po::CPostOffice::Open(t->Get(po::kFolderSetting), office))
        office->ReleaseMailbox(t->Get(po::kMailboxSetting), id);
}

int ProfileDelete(const ParsedArgs& args)
{
    const std::string name = args.Positional(0);
    mapi::ProfilesFileLock lock;
    mapi::ProfileFile file;
    if (int rc = LoadProfiles(file))
        return rc;
    const mapi::ProfileConfig* p = file.Find(name);
    if (!p)
        return Fail("no profile named " + Quoted(name));
    std::vector<fs::path> files;
    for (const mapi::ServiceConfig& s : p->services)
        for (const char* key : kFileSettings)
            if (!s.Get(key).empty())
                files.emplace_back(s.Get(key));
    const mapi::ProfileConfig removed = *p;
    if (HRESULT hr = file.Remove(name); FAILED(hr))
        return FailHr("the profile " + Quoted(name) + " cannot be removed", hr);
    if (HRESULT hr = file.Save(); FAILED(hr))
        return FailHr("the profiles file cannot be written: " + file.ErrorText(), hr);
    ReleaseMailbox(removed);
    std::string out = "Deleted profile " + Quoted(name) + "\n";
    if (!args.Has("keep-files")) {
        for (const fs::path& f : files) {
            std::error_code ec;
            bool removed = fs::remove(f, ec);
            // SQLite's companions of the file go with it.
            for (const char* suffix : { "-wal", "-shm", "-journal" })
                fs::remove(f.string() + suffix, ec);
            if (removed)
                out += "  removed " + f.string() + "\n";
        }
        std::error_code ec;
        fs::remove(mapi::ProfileDataDir(name), ec); // only when it is left empty
    }
    Print(out);
    return kExitOk;
}

int ProfileShow(const ParsedArgs& args)
{
    const std::string name = args.Positional(0);
    mapi::ProfilesFileLock lock;
    mapi::ProfileFile file;
    if (int rc = LoadProfiles(file))
        return rc;
    const mapi::ProfileConfig* p = file.Find(name);
    if (!p)
        return Fail("no profile named " + Quoted(name));
    struct SFile {
        std::string service, path;
        bool exists = false;
        std::uintmax_t size = 0;
    };
    std::vector<SFile> files;
    for (const mapi::ServiceConfig& s : p->services)
        for (const char* key : kFileSettings)
            if (!s.Get(key).empty()) {
                SFile f { s.id, s.Get(key) };
                std::error_code ec;
                f.exists = fs::is_regular_file(f.path, ec);
                f.size = f.exists ? fs::file_size(f.path, ec) : 0;
                files.push_back(f);
            }
    const bool isDefault = file.DefaultProfile() == name;
    std::string out;
    if (WantsJson(args)) {
        JsonWriter w(out);
        w.BeginObject();
        w.Field("name", name);
        w.Field("default", isDefault);
        w.Key("settings");
        w.BeginObject();
        for (const auto& [k, v] : p->settings)
            w.Field(k, v);
        w.EndObject();
        w.Key("services");
        w.BeginArray();
        for (const mapi::ServiceConfig& s : p->services) {
            w.BeginObject();
            w.Field("id", s.id);
            w.Field("provider", s.provider);
            w.Key("settings");
            w.BeginObject();
            for (const auto& [k, v] : s.settings)
                w.Field(k, v);
            w.EndObject();
            w.EndObject();
        }
        w.EndArray();
        w.Key("files");
        w.BeginArray();
        for (const SFile& f : files) {
            w.BeginObject();
            w.Field("service", f.service);
            w.Field("path", f.path);
            w.Field("exists", f.exists);
            w.Field("size", static_cast<std::int64_t>(f.size));
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    } else {
        out += "Profile: " + name + (isDefault ? " (default)" : "") + "\nSettings:\n";
        for (const auto& [k, v] : p->settings)
            out += "  " + k + " = " + v + "\n";
        out += "Services:\n";
        for (const mapi::ServiceConfig& s : p->services) {
            out += "  " + s.id + " (" + s.provider + ")\n";
            for (const auto& [k, v] : s.settings)
                out += "    " + k + " = " + v + "\n";
        }
        out += "Files:\n";
        for (const SFile& f : files)
            out += "  " + f.path + (f.exists ? " (" + std::to_string(f.size) + " bytes)" : " (missing)")
                + "\n";
    }
    Print(out);
    return kExitOk;
}

int ProfileSet(const ParsedArgs& args)
{
    const std::string name = args.Positional(0);
    if (!args.Has("receipts") && !args.Has("display-name") && !args.Has("default") && !args.Has("take-over")
        && !HasLdapOptions(args) && !HasAccountOptions(args))
        return UsageError("profile set",
            "nothing to set (give --receipts, --display-name, --default, --take-over, --ldap or an account "
            "option)");
    // --password-file and --password-stdin give the directory's bind password when directory options
    // are given, and the mail account's otherwise; one command sets one of the two.
    const bool fLdap
        = args.Has("ldap") || args.Has("ldap-base") || args.Has("ldap-bind") || args.Has("ldap-ca");
    bool fAccount = !fLdap && (args.Has("password-file") || args.Has("password-stdin"));
    for (const OptionInfo& o : AccountOptions())
        if (std::string(o.name) != "password-file" && std::string(o.name) != "password-stdin"
            && args.Has(o.name))
            fAccount = true;
    if (fLdap && fAccount)
        return UsageError(
            "profile set", "set the directory (--ldap ...) and the mail account in two commands");
    mapi::ProfilesFileLock lock;
    mapi::ProfileFile file;
    if (int rc = LoadProfiles(file))
        return rc;
    const mapi::ProfileConfig* found = file.Find(name);
    if (!found)
        return Fail("no profile named " + Quoted(name));
    mapi::ProfileConfig p = *found;
    if (args.Has("receipts"))
        p.settings[po::kReceiptsSetting] = args.Get("receipts");
    if (args.Has("display-name")) {
        const std::string display = args.Get("display-name");
        if (!po::IsValidDisplayName(display))
            return Fail("the display name " + Quoted(display)
                + " is not allowed (1 to 256 bytes, no control characters)");
        p.settings["DisplayName"] = display;
        // Others see the name the post office keeps for the mailbox.
        if (const mapi::ServiceConfig* t = TransportService(p)) {
            std::unique_ptr<po::CPostOffice> office;
            po::PoStatus st = po::CPostOffice::Open(t->Get(po::kFolderSetting), office);
            if (st)
                st = office->SetMailboxDisplayName(t->Get(po::kMailboxSetting), display);
            if (!st)
                return Fail("the mailbox's display name cannot be changed: " + st.text);
        }
    }
    std::string ldapNote;
    if (fLdap)
        if (int rc = ApplyLdapOptions(args, p, ldapNote))
            return rc;
    std::string password;
    bool fPassword = false;
    if (fAccount) {
        bool hasAccount = false;
        for (const mapi::ServiceConfig& s : p.services)
            hasAccount = hasAccount || s.provider == tlv::mapi::smtp::kSmtpProviderName;
        if (!hasAccount)
            return Fail("the profile " + Quoted(name)
                + " has no Internet mail account (its mail goes through a post office)");
        if (int rc = ApplyAccountOptions(args, false, p.settings, password, fPassword))
            return rc;
        if (args.Has("imap") && !p.Get(tlv::mapi::smtp::kImapHostSetting).empty())
            if (HRESULT hr = tlv::mapi::imap::HrUseImapStore(p); FAILED(hr))
                return FailHr("the IMAP store cannot be set up for " + Quoted(name) + ": "
                        + mapi::GetLastLogonErrorText(),
                    hr);
    }
    std::string tookOver;
    if (args.Has("take-over")) {
        const mapi::ServiceConfig* t = TransportService(p);
        if (!t)
            return Fail("the profile " + Quoted(name) + " has no post office mailbox to take over");
        // A profile of an earlier version gets its identity here, saved with the change below.
        std::string id = p.Get(mapi::kProfileIdSetting);
        if (id.empty())
            p.settings[mapi::kProfileIdSetting] = id = mapi::NewProfileId();
        std::unique_ptr<po::CPostOffice> office;
        po::SMailboxOwner previous;
        po::PoStatus st = po::CPostOffice::Open(t->Get(po::kFolderSetting), office);
        if (st)
            st = po::ClaimMailboxFor(*office, t->Get(po::kMailboxSetting), name, id, true, &previous);
        if (!st)
            return Fail("the mailbox cannot be taken over: " + st.text);
        if (!previous.ownerId.empty() && previous.ownerId != id)
            tookOver = "Took the mailbox over from " + po::DescribeMailboxOwner(previous) + "\n";
    }
    if (int rc = SaveInPlace(file, p, args.Has("default") ? name : file.DefaultProfile()))
        return rc;
    Print("Updated profile " + Quoted(name) + "\n" + tookOver + ldapNote
        + (fPassword ? KeepPassword(name, p.Get(tlv::mapi::smtp::kAddressSetting), password)
                     : std::string()));
    return kExitOk;
}

std::vector<OptionInfo> ProfileSetOptions()
{
    std::vector<OptionInfo> options = {
        { "receipts", OptKind::Value, "POLICY", "whether read receipts are sent: ask, always or never", false,
            { "ask", "always", "never" } },
        { "display-name", OptKind::Value, "TEXT",
            "the user's name, in the profile and in the post office's directory" },
        { "default", OptKind::Flag, "", "make it the default profile" },
        { "take-over", OptKind::Flag, "", "make the profile's mailbox its own again" },
    };
    for (OptionInfo& o : LdapOptions())
        options.push_back(std::move(o));
    return options;
}

} // namespace

std::vector<CommandInfo> ProfileCommands()
{
    std::vector<CommandInfo> commands {
        { "profile list", "List the messaging profiles; the default one is marked.", {}, { FormatOption() },
            ProfileList },
        { "profile create",
            "Create a profile with a message store, an address book and a post office mailbox.", { "NAME" },
            {
                { "display-name", OptKind::Value, "TEXT", "the user's name as others see it" },
                { "mailbox", OptKind::Value, "NAME", "the mailbox in the post office (default: from NAME)" },
                { "post-office", OptKind::Value, "DIR",
                    "an existing post office to join (default: the user's own, made when missing)" },
                { "default", OptKind::Flag, "", "make it the default profile" },
                { "take-over", OptKind::Flag, "", "take the mailbox over when another profile owns it" },
            },
            ProfileCreate,
            "A mailbox belongs to one profile at a time: a mailbox another profile owns is refused "
            "unless --take-over is given, which moves it to the new profile. With --address and --smtp the "
            "profile is an Internet mail profile instead: its mail goes through the SMTP server, and the "
            "password (--password-file or --password-stdin) goes to the desktop's secret service." },
        { "profile delete", "Delete a profile and its store and address book files.", { "NAME" },
            { { "keep-files", OptKind::Flag, "", "leave the store and address book files on disk" } },
            ProfileDelete,
            "The profile's mailbox stays in the post office, free for another profile; the profile's "
            "own files are removed unless --keep-files is given." },
        { "profile show", "Show a profile's settings, services and files.", { "NAME" }, { FormatOption() },
            ProfileShow },
        { "profile set", "Change a profile's settings.", { "NAME" }, ProfileSetOptions(), ProfileSet,
            "--ldap adds a directory on an LDAP server to the address book, or changes the one the "
            "profile has at that address. Its bind password is never written to a file: it is kept in "
            "the desktop's secret service when one runs, and Telvane asks for it otherwise." },
    };
    // An Internet mail profile is made and changed with the account options.
    for (CommandInfo& c : commands)
        if (std::string(c.name) == "profile create" || std::string(c.name) == "profile set")
            for (const OptionInfo& o : AccountOptions()) {
                bool fHave = false;
                for (const OptionInfo& have : c.options)
                    fHave = fHave || std::string(have.name) == o.name;
                if (!fHave)
                    c.options.push_back(o);
            }
    return commands;
}

} // namespace tlv::admin
