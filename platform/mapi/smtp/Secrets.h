// Account passwords, never written in the clear: kept by the desktop's secret service (libsecret)
// when one runs, otherwise only in this process's memory, where a logon asks for them.
#pragma once

#include "mapi/MapiTypes.h"

#include <functional>
#include <string>

namespace tlv::mapi::smtp {

enum class SecretPlace { SecretService, Memory };

// Whether a secret service can be reached now (a session bus is there and answers).
bool SecretServiceAvailable();

// Keeps the password of an account (profile name and address): in the secret service when there
// is one, and in memory for the rest of the process either way. out place: where it went.
HRESULT HrStorePassword(
    const std::string& profile, const std::string& account, const std::string& password, SecretPlace& place);
// The password: from memory, else from the secret service. MAPI_E_NOT_FOUND when neither has it.
HRESULT HrLookupPassword(const std::string& profile, const std::string& account, std::string& password);
// Forgets it everywhere.
void ForgetPassword(const std::string& profile, const std::string& account);

// The question a logon asks when no password is kept (platform/mapiui registers a dialog). out
// password; MAPI_E_USER_CANCEL when the user declines. Without a registered prompt the logon goes on
// without a password, and sending fails with a logon error until one is given.
using PasswordPromptFn
    = std::function<HRESULT(const std::string& profile, const std::string& account, std::string& password)>;
void SetPasswordPrompt(PasswordPromptFn fn);
const PasswordPromptFn& GetPasswordPrompt();

} // namespace tlv::mapi::smtp
