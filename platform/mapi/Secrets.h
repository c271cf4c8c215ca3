// Passwords of accounts and directories, never written in the clear: kept by the desktop's secret
// service (libsecret) when one runs, and in this process's memory either way, so that a password
// given once (or asked for at logon) serves the rest of the run.
#pragma once

#include "mapi/MapiTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace tlv::mapi {

// What a password opens; each kind has its own entries in the secret service.
enum class SecretKind {
    MailAccount, // owner: the profile's name; name: the account's address
    Directory, // owner: the directory's URI; name: the bind DN
};

struct SSecretKey {
    SecretKind kind = SecretKind::MailAccount;
    std::string owner;
    std::string name;
};

// Whether a secret service can be reached now (a session bus is there and answers).
bool SecretServiceAvailable();

// Keeps the password in memory and, when one runs, in the secret service. TRUE when the secret
// service took it (it outlives the process), FALSE when only memory has it.
bool KeepSecret(const SSecretKey& key, const std::string& password);
// Keeps it in this process's memory only (a password the user typed when asked).
void KeepSecretInMemory(const SSecretKey& key, const std::string& password);
// The password: from memory, else from the secret service; nothing when neither has it.
std::optional<std::string> FindSecret(const SSecretKey& key);

enum class ForgetScope { Memory, Everywhere };
// Forgets it in memory, and with Everywhere in the secret service too.
void ForgetSecret(const SSecretKey& key, ForgetScope scope);

// The question asked when a logon (or a directory's first use) finds no password kept.
struct SPasswordQuestion {
    SSecretKey key;
    std::string target; // what it is named to the user: the address, or the directory's name
    std::string user; // the user name or bind DN the password is for
};

// Registered by platform/mapiui. out password; MAPI_E_USER_CANCEL when the user declines. What a
// caller does without an answer is its own: the SMTP logon stops on a cancel, a directory reports
// that it needs a password when used.
using PasswordPromptFn
    = std::function<HRESULT(ULONG_PTR ulUIParam, const SPasswordQuestion& question, std::string& password)>;
void SetPasswordPrompt(PasswordPromptFn fn);
const PasswordPromptFn& GetPasswordPrompt();

} // namespace tlv::mapi
