// Bind passwords in the secret service (libsecret) or in memory.
#include "mapi/abook/LdapSecrets.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace tlv::mapi::abook {

namespace {

const SecretSchema* Schema()
{
    // The attribute list ends at the entry with the null name. Storing and looking up must both
    // name exactly these attributes, "uri" and "binddn", or a stored password is not found again.
    static const SecretSchema s_schema = { "org.telvane.Directory", SECRET_SCHEMA_NONE,
        { { "uri", SECRET_SCHEMA_ATTRIBUTE_STRING }, { "binddn", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    return &s_schema;
}

struct SMemory {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> passwords;
};

SMemory& Memory()
{
    static SMemory s_memory;
    return s_memory;
}

} // namespace

bool SecretServiceAvailable()
{
    // Without a session bus there is no secret service, and asking would try to start a bus.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    // The reason is dropped here; the null service alone decides the answer.
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

bool KeepLdapPassword(const std::string& uri, const std::string& bindDn, const std::string& password)
{
    {
        // The lock ends with this block, so no other thread waits on it while the secret service
        // is asked, which can block.
        std::lock_guard lock(Memory().mutex);
        Memory().passwords[{ uri, bindDn }] = password;
    }
    if (!SecretServiceAvailable())
        return false;
    GError* error = nullptr;
    std::string label = "Telvane directory " + uri + " (" + bindDn + ")";
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        password.c_str(), nullptr, &error, "uri", uri.c_str(), "binddn", bindDn.c_str(), nullptr);
    if (error)
        g_error_free(error);
    // When storing fails the password is still in memory, and FindLdapPassword gives it for the
    // rest of this run.
    return ok;
}

std::optional<std::string> FindLdapPassword(const std::string& uri, const std::string& bindDn)
{
    {
        std::lock_guard lock(Memory().mutex);
        auto it = Memory().passwords.find({ uri, bindDn });
        if (it != Memory().passwords.end())
            return it->second;
    }
    if (!SecretServiceAvailable())
        return std::nullopt;
    GError* error = nullptr;
    gchar* pw = secret_password_lookup_sync(
        Schema(), nullptr, &error, "uri", uri.c_str(), "binddn", bindDn.c_str(), nullptr);
    if (error)
        g_error_free(error);
    if (!pw)
        return std::nullopt;
    // Copied first, because the buffer belongs to libsecret's allocator and goes back through
    // secret_password_free.
    std::string out = pw;
    secret_password_free(pw);
    return out;
}

void ForgetLdapPassword(const std::string& uri, const std::string& bindDn)
{
    // A later FindLdapPassword goes on to the secret service and may still find a password there.
    std::lock_guard lock(Memory().mutex);
    Memory().passwords.erase({ uri, bindDn });
}

} // namespace tlv::mapi::abook
