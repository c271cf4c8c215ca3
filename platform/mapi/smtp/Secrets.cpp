// Passwords in libsecret's store or in memory.
#include "mapi/smtp/Secrets.h"

#include "mapi/MapiCodes.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace tlv::mapi::smtp {

namespace {

// Keeps account passwords under the pair of profile and account, in a process-wide map and, when
// reachable, in the secret service. Storing writes the map first and then tries the service;
// looking up goes in the same order and stops at the first hit. The map is guarded by one mutex,
// which is released before any call to the service, because those calls block. The registered
// prompt is held here too, but the lookup does not call it: asking the user is left to the caller.
const SecretSchema* Schema()
{
    // Static because libsecret gets a pointer to it. The attribute names must match those passed
    // to the store, lookup and clear calls, and the null name ends the list.
    static const SecretSchema schema = { "org.telvane.Account", SECRET_SCHEMA_NONE,
        {
            { "profile", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &schema;
}

std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

std::map<std::pair<std::string, std::string>, std::string>& Memory()
{
    static std::map<std::pair<std::string, std::string>, std::string> m;
    return m;
}

PasswordPromptFn& Prompt()
{
    static PasswordPromptFn fn;
    return fn;
}

} // namespace

bool SecretServiceAvailable()
{
    // Without a session bus libsecret would try to start one; there is no desktop then.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty variable counts as no bus.
    if (!bus || !*bus)
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

HRESULT HrStorePassword(
    const std::string& profile, const std::string& account, const std::string& password, SecretPlace& place)
{
    {
        std::lock_guard<std::mutex> hold(Lock());
        Memory()[{ profile, account }] = password;
    }
    // Starts as Memory and changes only after the service confirms the store. A failure there
    // still returns S_OK, so place is the caller's only sign of it.
    place = SecretPlace::Memory;
    if (!SecretServiceAvailable())
        return S_OK;
    GError* error = nullptr;
    std::string label = "Telvane: " + account + " (" + profile + ")";
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        password.c_str(), nullptr, &error, "profile", profile.c_str(), "account", account.c_str(), nullptr);
    if (error)
        g_error_free(error);
    if (ok)
        place = SecretPlace::SecretService;
    return S_OK;
}

HRESULT HrLookupPassword(const std::string& profile, const std::string& account, std::string& password)
{
    {
        std::lock_guard<std::mutex> hold(Lock());
        auto it = Memory().find({ profile, account });
        // The map wins, so a password changed in the service by another program goes unnoticed
        // while an entry is held here.
        if (it != Memory().end()) {
            password = it->second;
            return S_OK;
        }
    }
    if (!SecretServiceAvailable())
        return MAPI_E_NOT_FOUND;
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(
        Schema(), nullptr, &error, "profile", profile.c_str(), "account", account.c_str(), nullptr);
    if (error)
        g_error_free(error);
    if (!found)
        return MAPI_E_NOT_FOUND;
    // Copied before libsecret's own block is released with its matching free function. The map is
    // not filled, so the next lookup asks the service again.
    password = found;
    secret_password_free(found);
    return S_OK;
}

// Both places have to be cleared, because a lookup that misses the map goes on to the service.
void ForgetPassword(const std::string& profile, const std::string& account)
{
    {
        std::lock_guard<std::mutex> hold(Lock());
        Memory().erase({ profile, account });
    }
    if (!SecretServiceAvailable())
        return;
    GError* error = nullptr;
    secret_password_clear_sync(
        Schema(), nullptr, &error, "profile", profile.c_str(), "account", account.c_str(), nullptr);
    if (error)
        g_error_free(error);
}

void SetPasswordPrompt(PasswordPromptFn fn)
{
    Prompt() = std::move(fn);
}

// The function may be empty when none was registered; test it before the call, since calling an
// empty std::function throws.
const PasswordPromptFn& GetPasswordPrompt()
{
    return Prompt();
}

} // namespace tlv::mapi::smtp
