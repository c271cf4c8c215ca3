// profiles.ini: reading it strictly, writing it atomically, and creating profiles through the
// providers' create hooks.
#include "mapi/Profiles.h"

#include "mapi/Diagnostics.h"
#include "mapi/detail/IniFile.h"
#include "mapi/detail/PrivateFiles.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlv::mapi {
namespace {

constexpr const char* kGeneralSection = "General";
// The trailing space is part of the prefix: section [Profile Work] yields the name "Work".
constexpr const char* kProfilePrefix = "Profile ";

std::mutex g_errorMutex;
std::string g_lastLogonError;

// A variable that is set but empty counts as unset, so the fallback applies.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string Home()
{
    return EnvOr("HOME", "/tmp");
}

// The name becomes part of a section header, where a "]" or a line break would end it early. "My
// Work" passes; " Work" and "Work " do not.
bool ValidName(const std::string& name)
{
    if (name.empty() || name.find_first_of("]\r\n") != std::string::npos)
        return false;
    return name.front() != ' ' && name.back() != ' ';
}

// New names also keep out every other control character; files of earlier versions still load.
bool ValidNewName(const std::string& name)
{
    // With unsigned char the bytes of UTF-8 letters, 0x80 and up, pass. As negative values of a
    // signed char they would fail the test against 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return ValidName(name);
}

// Trims blanks round each item and drops items that are empty after that: "a, ,b " gives "a" and
// "b".
std::vector<std::string> SplitList(const std::string& s)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, ',')) {
        size_t b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
        if (b != std::string::npos)
            out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}

// Readers see either the old file or the complete new one: the text goes to a temporary file,
// which then takes the place of path by rename. On failure error says why and path keeps its old
// contents.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    std::filesystem::path p(path);
    std::error_code ec;
    files::MakeDirs(p.parent_path(), ec);
    // The temporary file sits in the same directory because rename cannot cross file systems. The
    // process id keeps two processes from writing to the same one.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // Private whatever the umask, and also when a stale temporary file of another mode was reused.
    ::fchmod(fd, 0600);
    size_t done = 0;
    // write may accept only part of the text. If it takes 4096 of 5000 bytes, the next pass offers
    // the remaining 904 from offset 4096.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// Removes what the services' create hooks put in a new profile's folder unless the profile was
// recorded: a creation that fails part-way leaves nothing behind.
class CNewFilesUndo {
public:
    // Records the names already present, so it must be constructed before any create hook runs.
    // Only names absent from this list are removed later.
    explicit CNewFilesUndo(const std::string& dir)
        : m_dir(dir)
    {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(m_dir, ec))
            m_before.insert(e.path().filename().string());
    }
    ~CNewFilesUndo()
    {
        if (m_fKeep)
            return;
        std::error_code ec;
        // The paths are gathered first and removed afterwards, since deleting entries during a
        // directory walk makes the rest of the walk unreliable.
        std::vector<std::filesystem::path> made;
        for (const auto& e : std::filesystem::directory_iterator(m_dir, ec))
            if (!m_before.count(e.path().filename().string()))
                made.push_back(e.path());
        for (const auto& path : made)
            std::filesystem::remove_all(path, ec);
        std::filesystem::remove(m_dir, ec); // only when it is left empty
    }
    CNewFilesUndo(const CNewFilesUndo&) = delete;
    CNewFilesUndo& operator=(const CNewFilesUndo&) = delete;
    // To be called only once the profile is saved; every earlier return leaves the destructor to
    // clean up.
    void Keep() { m_fKeep = true; }

private:
    std::string m_dir;
    std::set<std::string> m_before;
    bool m_fKeep = false;
};

} // namespace

void SetLastLogonErrorText(std::string text)
{
    std::lock_guard lock(g_errorMutex);
    g_lastLogonError = std::move(text);
}

std::string GetLastLogonErrorText()
{
    // The text is returned by value, so the caller's copy stays valid when another thread sets a
    // new one.
    std::lock_guard lock(g_errorMutex);
    return g_lastLogonError;
}

std::string ProfilesFilePath()
{
    // With XDG_CONFIG_HOME unset and HOME at /home/u, the base directory is /home/u/.config.
    return EnvOr("XDG_CONFIG_HOME", Home() + "/.config") + "/telvane/profiles.ini";
}

// Maps a name to a folder of its own, which it also creates. Characters outside the plain set
// become % and two hex digits: "Work 1" gives "Work%201", and a slash gives "%2F", so the name
// stays a single path component. The percent sign is escaped too, which keeps different names from
// meeting in one folder.
std::string ProfileDataDir(const std::string& profileName)
{
    std::string safe;
    for (unsigned char c : profileName) {
        // A dot is kept only after the first character. The name ".." becomes "%2E.", so it cannot
        // lead to the parent folder.
        if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !safe.empty())) {
            safe += static_cast<char>(c);
        } else {
            // Holds the percent sign, two hex digits and the terminating null.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            safe += buf;
        }
    }
    std::string dir = EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/telvane/profiles/" + safe;
    std::error_code ec;
    files::MakeDirs(dir, ec);
    return dir;
}

// Serialises load, change and save across processes; Load and Save do not take the lock
// themselves. Each object opens the file anew, and flock treats such descriptors as rivals even
// within one process, so a thread that already holds one of these must not construct a second: it
// would wait for itself.
ProfilesFileLock::ProfilesFileLock()
{
    const std::string path = ProfilesFilePath();
    std::error_code ec;
    files::MakeDirs(std::filesystem::path(path).parent_path(), ec);
    // The lock is on a file of its own because Save replaces profiles.ini by rename. A lock on
    // profiles.ini would stay with the replaced file and not stop those who open the new one.
    m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    files::Tighten(path + ".lock");
    if (m_fd >= 0)
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) { }
}

// Closing the descriptor also gives up the lock.
ProfilesFileLock::~ProfilesFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Starts from a clean state, so an object can be loaded again. Any format error rejects the whole
// file and leaves no profiles, not just the faulty section.
HRESULT ProfileFile::Load(const std::string& path)
{
    m_strPath = path.empty() ? ProfilesFilePath() : path;
    m_fExists = false;
    m_fMalformed = false;
    m_strError.clear();
    m_strDefault.clear();
    m_profiles.clear();

    // A file left readable by others (an older version, a copy) is tightened before it is read.
    files::Tighten(m_strPath);
    files::Tighten(m_strPath + ".lock");
    std::ifstream in(m_strPath, std::ios::binary);
    if (!in) {
        // A missing file is the normal first start: success, with no profiles and m_fExists false.
        // A file that exists but does not open is an error.
        if (!std::filesystem::exists(m_strPath))
            return S_OK;
        m_strError = m_strPath + ": cannot be read";
        // Makes Save refuse, so profiles that could not be read are not overwritten by an empty
        // set.
        m_fMalformed = true;
        return MAPI_E_DISK_ERROR;
    }
    m_fExists = true;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();

    auto malformed = [&](const std::string& what) {
        m_fMalformed = true;
        m_profiles.clear();
        m_strError = m_strPath + ": " + what;
        return MAPI_E_CORRUPT_DATA;
    };
    detail::IniDocument doc;
    std::string error;
    if (!detail::ParseIni(text, doc, error))
        return malformed(error);
    for (const detail::IniSection& section : doc.sections) {
        if (section.name == kGeneralSection) {
            for (const auto& [k, v] : section.entries)
                if (k == "DefaultProfile")
                    m_strDefault = v;
            continue;
        }
        // rfind with position 0 looks only at the start of the name, which makes it a prefix test.
        if (section.name.rfind(kProfilePrefix, 0) != 0)
            return malformed(
                "line " + std::to_string(section.line) + ": unknown section [" + section.name + "]");
        ProfileConfig profile;
        profile.name = section.name.substr(std::strlen(kProfilePrefix));
        if (!ValidName(profile.name))
            return malformed("line " + std::to_string(section.line) + ": bad profile name");
        std::vector<std::string> ids;
        // The services are read in a pass of their own, so a line such as "MsgStore.Provider" is
        // understood even when it stands above the Services line.
        for (const auto& [k, v] : section.entries)
            if (k == "Services")
                ids = SplitList(v);
        for (const std::string& id : ids) {
            // Keys are split at their first dot, so an identifier containing one could never be
            // matched to its keys.
            if (id.find('.') != std::string::npos || profile.FindService(id))
                return malformed(
                    "line " + std::to_string(section.line) + ": bad or repeated service '" + id + "'");
            profile.services.push_back({ id, {}, {} });
        }
        for (size_t i = 0; i < section.entries.size(); ++i) {
            const auto& [k, v] = section.entries[i];
            if (k == "Services")
                continue;
            size_t dot = k.find('.');
            ServiceConfig* service = nullptr;
            if (dot != std::string::npos)
                for (ServiceConfig& s : profile.services)
                    if (s.id == k.substr(0, dot))
                        service = &s;
            // With Services=MsgStore, "MsgStore.Path" becomes the setting "Path" of that service.
            // "Ui.Font" names no listed service and remains a profile setting under its full key,
            // so Save writes it back unchanged.
            if (!service) {
                profile.settings[k] = v;
            } else if (k.substr(dot + 1) == "Provider") {
                service->provider = v;
            } else {
                service->settings[k.substr(dot + 1)] = v;
            }
        }
        // This check has to wait until all entries are read, as the Provider line may come last.
        for (const ServiceConfig& s : profile.services)
            if (s.provider.empty())
                return malformed("line " + std::to_string(section.line) + ": service '" + s.id
                    + "' of profile '" + profile.name + "' names no provider");
        m_profiles.push_back(std::move(profile));
    }
    return S_OK;
}

std::vector<std::string> ProfileFile::ProfileNames() const
{
    std::vector<std::string> names;
    for (const ProfileConfig& p : m_profiles)
        names.push_back(p.name);
    return names;
}

// The recorded default counts only while a profile of that name exists; otherwise the first in
// file order stands in, or an empty string when there are none. Remove can therefore leave
// m_strDefault alone.
std::string ProfileFile::DefaultProfile() const
{
    if (Find(m_strDefault))
        return m_strDefault;
    return m_profiles.empty() ? std::string() : m_profiles.front().name;
}

// Matches the exact name, case included. The pointer leads into m_profiles and must not be used
// after Add, Remove or Load.
const ProfileConfig* ProfileFile::Find(const std::string& name) const
{
    for (const ProfileConfig& p : m_profiles)
        if (p.name == name)
            return &p;
    return nullptr;
}

HRESULT ProfileFile::Add(ProfileConfig profile)
{
    if (!ValidName(profile.name))
        return MAPI_E_INVALID_PARAMETER;
    if (Find(profile.name))
        return MAPI_E_COLLISION;
    // These characters have a meaning in the file: the dot parts the identifier from the key, the
    // comma parts items in Services, "=" ends the key and a line break ends the entry.
    for (const ServiceConfig& s : profile.services)
        if (s.id.empty() || s.id.find_first_of(".,=\r\n") != std::string::npos || s.provider.empty())
            return MAPI_E_INVALID_PARAMETER;
    m_profiles.push_back(std::move(profile));
    return S_OK;
}

HRESULT ProfileFile::Remove(const std::string& name)
{
    for (auto it = m_profiles.begin(); it != m_profiles.end(); ++it) {
        if (it->name == name) {
            m_profiles.erase(it);
            return S_OK;
        }
    }
    return MAPI_E_NOT_FOUND;
}

HRESULT ProfileFile::SetDefault(const std::string& name)
{
    if (!Find(name))
        return MAPI_E_NOT_FOUND;
    m_strDefault = name;
    return S_OK;
}

HRESULT ProfileFile::Save()
{
    // After a failed Load the profiles in memory are not those on disk, and writing them would
    // destroy the user's file.
    if (m_fMalformed)
        return MAPI_E_CORRUPT_DATA;
    if (m_strPath.empty())
        m_strPath = ProfilesFilePath();
    detail::IniDocument doc;
    detail::IniSection general;
    general.name = kGeneralSection;
    // Writes the default in effect, so a recorded name whose profile was removed is replaced by
    // the first profile's name.
    if (!DefaultProfile().empty())
        general.entries.emplace_back("DefaultProfile", DefaultProfile());
    doc.sections.push_back(std::move(general));
    // A line break inside a value would start a new entry when read back. Each one becomes a
    // space, so "a\r\nb" is stored with two spaces between the letters.
    auto clean = [](const std::string& v) {
        std::string out;
        for (char c : v)
            out += (c == '\n' || c == '\r') ? ' ' : c;
        return out;
    };
    for (const ProfileConfig& p : m_profiles) {
        detail::IniSection s;
        s.name = kProfilePrefix + p.name;
        for (const auto& [k, v] : p.settings)
            s.entries.emplace_back(k, clean(v));
        std::string ids;
        for (const ServiceConfig& svc : p.services)
            ids += (ids.empty() ? "" : ",") + svc.id;
        s.entries.emplace_back("Services", ids);
        for (const ServiceConfig& svc : p.services) {
            s.entries.emplace_back(svc.id + ".Provider", clean(svc.provider));
            for (const auto& [k, v] : svc.settings)
                s.entries.emplace_back(svc.id + "." + k, clean(v));
        }
        doc.sections.push_back(std::move(s));
    }
    std::string error;
    if (!WriteFileAtomically(m_strPath, detail::WriteIni(doc, "Telvane messaging profiles"), error)) {
        m_strError = error;
        return MAPI_E_DISK_ERROR;
    }
    m_fExists = true;
    return S_OK;
}

// Sixteen random bytes at two digits each make 32 hex characters. The zero padding keeps that
// length: a byte of 7 is written "07".
std::string NewProfileId()
{
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 16; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(rd() & 0xFF));
        id += buf;
    }
    return id;
}

// Returns the profile's identity, creating and saving one if it has none. id is filled with a new
// identity only after Save succeeds, so it never names one that is not on disk.
HRESULT HrEnsureProfileId(const std::string& name, std::string& id)
{
    id.clear();
    ProfileFile file;
    // Taken before Load, so that two callers cannot both find the identity missing and each store
    // a different one.
    ProfilesFileLock lock;
    HRESULT hr = file.Load();
    if (FAILED(hr))
        return hr;
    const ProfileConfig* found = file.Find(name);
    if (!found)
        return MAPI_E_NOT_FOUND;
    id = found->Get(kProfileIdSetting);
    if (!id.empty())
        return S_OK;
    // Every profile is put back in its place, this one with its new identity.
    ProfileConfig changed = *found;
    changed.settings[kProfileIdSetting] = NewProfileId();
    const std::string def = file.DefaultProfile();
    // Find gives read-only access and Add appends, so replacing only B in A, B, C would give A, C,
    // B. Rebuilding the whole list keeps the order, which matters because the first profile can
    // serve as the default.
    std::vector<ProfileConfig> all;
    for (const std::string& n : file.ProfileNames())
        all.push_back(n == name ? changed : *file.Find(n));
    for (const ProfileConfig& p : all)
        file.Remove(p.name);
    for (ProfileConfig& p : all)
        if (FAILED(hr = file.Add(std::move(p))))
            return hr;
    if (!def.empty())
        file.SetDefault(def);
    if (FAILED(hr = file.Save())) {
        Diagnostic(file.ErrorText());
        return hr;
    }
    // Read from changed because the copies in all have been moved from.
    id = changed.settings[kProfileIdSetting];
    return S_OK;
}

// Checks everything about the name before touching the disk, then runs the create hooks, then
// records the profile. The lock is held throughout, so a create hook must not call
// HrEnsureProfileId or HrCreateProfile, which would wait for it for ever.
HRESULT HrCreateProfile(
    const std::string& name, const std::map<std::string, std::string>& settings, bool fMakeDefault)
{
    // Two profiles made at once must not lose one another's entry.
    ProfilesFileLock lock;
    ProfileFile file;
    HRESULT hr = file.Load();
    if (FAILED(hr)) {
        SetLastLogonErrorText(file.ErrorText());
        Diagnostic(file.ErrorText());
        return hr;
    }
    if (!ValidNewName(name))
        return MAPI_E_INVALID_PARAMETER;
    // Has to precede the undo object: for a name in use, the folder belongs to the existing
    // profile.
    if (file.Find(name))
        return MAPI_E_COLLISION;
    ProfileConfig profile;
    profile.name = name;
    profile.settings = settings;
    // An identity passed in by the caller is kept; only a missing one is generated.
    if (profile.Get(kProfileIdSetting).empty())
        profile.settings[kProfileIdSetting] = NewProfileId();
    // ProfileDataDir creates the folder before its contents are listed. Being declared after lock,
    // undo is destroyed first, so the cleanup still happens under the lock.
    CNewFilesUndo undo(ProfileDataDir(name));
    const std::string transport = profile.Get(kTransportSetting);
    if (!transport.empty()) {
        const ServiceProvider* named = FindServiceProvider(transport);
        if (!named || named->kind != ServiceKind::Transport)
            return MAPI_E_INVALID_PARAMETER;
    }
    for (const std::string& providerName : ServiceProviderNames()) {
        const ServiceProvider* provider = FindServiceProvider(providerName);
        if (!provider)
            continue;
        bool wanted = provider->fDefaultService;
        // Naming a transport overrides the default flag for that kind: the named one is used even
        // if it is no default, and all others are left out. Stores and address books still follow
        // their flag.
        if (!transport.empty() && provider->kind == ServiceKind::Transport)
            wanted = provider->name == transport;
        if (!wanted)
            continue;
        const char* base = provider->kind == ServiceKind::MessageStore ? "MsgStore"
            : provider->kind == ServiceKind::AddressBook               ? "AddressBook"
                                                                       : "Transport";
        std::string id = base;
        // The first store gets "MsgStore", the next "MsgStore2", then "MsgStore3".
        for (int n = 2; profile.FindService(id); ++n)
            id = base + std::to_string(n);
        ServiceConfig service { id, provider->name, {} };
        if (provider->createService) {
            // At this point profile holds the services set up before this one, but not this one
            // itself. A failure returns through undo, which also removes what earlier hooks
            // created.
            hr = provider->createService(profile, service);
            if (FAILED(hr)) {
                SetLastLogonErrorText(
                    "the service " + provider->name + " could not be set up for profile '" + name + "'");
                Diagnostic(GetLastLogonErrorText());
                return hr;
            }
        }
        profile.services.push_back(std::move(service));
    }
    // These two settings steer the creation only. They are erased after the loop so that the hooks
    // can still read them, and are not stored.
    profile.settings.erase(kTakeOverSetting);
    profile.settings.erase(kTransportSetting);
    // The first profile becomes the default even when not asked for. This is decided before Add,
    // after which the list is no longer empty.
    bool makeDefault = fMakeDefault || file.ProfileNames().empty();
    if ((hr = file.Add(std::move(profile))) != S_OK)
        return hr;
    if (makeDefault)
        file.SetDefault(name);
    if ((hr = file.Save()) != S_OK) {
        SetLastLogonErrorText(file.ErrorText());
        Diagnostic(file.ErrorText());
        return hr;
    }
    // The file now names the profile, so its folder has to stay.
    undo.Keep();
    return hr;
}

} // namespace tlv::mapi
