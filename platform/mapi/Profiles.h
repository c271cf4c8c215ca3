// Profiles: the file $XDG_CONFIG_HOME/telvane/profiles.ini (default ~/.config/telvane/), one
// section per profile with its settings and services, and the creation of new profiles through the
// providers' create hooks. A malformed file is reported with its line and never overwritten.
#pragma once

#include "mapi/Providers.h"
#include "ole/NonCopyable.h"

#include <string>
#include <vector>

namespace tlv::mapi {

// The path of profiles.ini.
std::string ProfilesFilePath();
// The folder of a profile's own files: $XDG_DATA_HOME/telvane/profiles/<name, made safe as a file
// name>/ (default ~/.local/share/...). Created when missing.
std::string ProfileDataDir(const std::string& profileName);

// An exclusive lock on profiles.ini for the life of the object, held from Load to Save by every
// change, so that two processes changing profiles at once do not lose one another's change. Not
// to be taken twice in one process. Without a lock file (a read-only folder) it locks nothing;
// the file is still written atomically.
class ProfilesFileLock : private tlv::NonCopyable {
public:
    ProfilesFileLock();
    ~ProfilesFileLock();

private:
    int m_fd = -1;
};

class ProfileFile {
public:
    // Reads path (default ProfilesFilePath()). A missing file is an empty one (S_OK, Exists() false);
    // a malformed one gives MAPI_E_CORRUPT_DATA with ErrorText() naming the line.
    HRESULT Load(const std::string& path = {});
    bool Exists() const { return m_fExists; }
    const std::string& ErrorText() const { return m_strError; }

    std::vector<std::string> ProfileNames() const;
    // The profile named as default, else the first one; empty when there is none.
    std::string DefaultProfile() const;
    const ProfileConfig* Find(const std::string& name) const;
    // MAPI_E_COLLISION when the name is taken, MAPI_E_INVALID_PARAMETER for an empty name or one
    // with a line break or ']'.
    HRESULT Add(ProfileConfig profile);
    HRESULT Remove(const std::string& name);
    HRESULT SetDefault(const std::string& name);
    // Writes the file atomically (a temporary file renamed over it). Refused with
    // MAPI_E_CORRUPT_DATA after a Load that found the file malformed.
    HRESULT Save();

private:
    std::string m_strPath;
    bool m_fExists = false;
    bool m_fMalformed = false;
    std::string m_strError;
    std::string m_strDefault;
    std::vector<ProfileConfig> m_profiles;
};

// The setting holding a profile's identity: 32 random hex digits made with the profile and never
// reused. The post office records the owner of each mailbox by it.
inline constexpr const char* kProfileIdSetting = "ProfileId";
// A setting HrCreateProfile hands to the services' create hooks but never writes to the file:
// "1" lets the new profile take over a mailbox that another profile owns.
inline constexpr const char* kTakeOverSetting = "TakeOver";
// A setting HrCreateProfile hands to the services' create hooks but never writes to the file: the
// name of the one transport provider the new profile gets in place of the default transports.
inline constexpr const char* kTransportSetting = "Transport";

// A new random profile identity.
std::string NewProfileId();
// The identity of the named profile. A profile without one (made by an earlier version) gets one,
// saved at once under a lock on the file, so processes starting together agree on it.
HRESULT HrEnsureProfileId(const std::string& name, std::string& id);

// Creates a profile with a service for every default provider (their create hooks, in registration
// order; the transport kTransportSetting names in place of the default transports), records it in
// profiles.ini and makes it the default when fMakeDefault or when it is the only one. Nothing is written when
// a hook fails or the file is malformed. The profile gets a new identity (kProfileIdSetting) unless settings
// give one.
HRESULT HrCreateProfile(
    const std::string& name, const std::map<std::string, std::string>& settings, bool fMakeDefault);

// The text of the last logon or profile failure (for the logon dialog and traces); empty after success.
std::string GetLastLogonErrorText();
void SetLastLogonErrorText(std::string text);

} // namespace tlv::mapi
