// Passwords in libsecret's store or in memory.
#include "mapi/Secrets.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace tlv::mapi {

namespace {

// Each kind keeps the schema and attribute names its entries were first stored under.
struct SSchemaOf {
    SecretSchema schema;
    const char* ownerAttribute;
    const char* nameAttribute;
    const char* labelPrefix;
};

SSchemaOf MakeSchema(
    const char* name, const char* ownerAttribute, const char* nameAttribute, const char* label)
{
    // The attribute list ends at the entry whose name is null, and the 0 and nulls after it fill
    // libsecret's reserved members. With SECRET_SCHEMA_NONE the schema name takes part in
    // matching, so changing a name or attribute here would leave passwords already stored out of
    // reach.
    SSchemaOf s { { name, SECRET_SCHEMA_NONE,
                      { { ownerAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
                          { nameAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING },
                          { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr },
        ownerAttribute, nameAttribute, label };
    return s;
}

// The two schemas are built on first use and live until the process ends, so the reference and the
// strings it points to stay valid for any caller.
const SSchemaOf& SchemaOf(SecretKind kind)
{
    static const SSchemaOf s_account = MakeSchema("org.telvane.Account", "profile", "account", "Telvane: ");
    static const SSchemaOf s_directory
        = MakeSchema("org.telvane.Directory", "uri", "binddn", "Telvane directory ");
    return kind == SecretKind::Directory ? s_directory : s_account;
}

// The label is what a keyring viewer displays; lookups go by the schema and its two attributes, so
// changing the wording does not lose entries.
std::string LabelOf(const SSecretKey& key)
{
    // "Telvane: address (profile)", "Telvane directory uri (bind DN)"
    const std::string& first = key.kind == SecretKind::Directory ? key.owner : key.name;
    const std::string& second = key.kind == SecretKind::Directory ? key.name : key.owner;
    std::string label = SchemaOf(key.kind).labelPrefix;
    label += first;
    label += " (";
    label += second;
    label += ")";
    return label;
}

using MemoryKey = std::tuple<SecretKind, std::string, std::string>;

// The mutex is held around each access to passwords and is released before libsecret is called,
// since those calls block until the service answers.
struct SMemory {
    std::mutex mutex;
    std::map<MemoryKey, std::string> passwords;
    PasswordPromptFn prompt;
};

SMemory& Memory()
{
    static SMemory s_memory;
    return s_memory;
}

// The kind is part of the key, so an account and a directory with equal owner and name keep
// separate passwords.
MemoryKey KeyOf(const SSecretKey& key)
{
    return { key.kind, key.owner, key.name };
}

// The callers judge success by the call's result and need the error freed; g_error_free must not
// be given null.
void DropError(GError* error)
{
    if (error)
        g_error_free(error);
}

} // namespace

bool SecretServiceAvailable()
{
    // Without a session bus libsecret would try to start one; there is no desktop then.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    DropError(error);
    if (!service)
        return false;
    // secret_service_get_sync hands over a reference. The answer is not remembered, so a service
    // that starts later is found by the next call.
    g_object_unref(service);
    return true;
}

void KeepSecretInMemory(const SSecretKey& key, const std::string& password)
{
    std::lock_guard hold(Memory().mutex);
    Memory().passwords[KeyOf(key)] = password;
}

bool KeepSecret(const SSecretKey& key, const std::string& password)
{
    // Memory comes first, so the password serves this run even when the service is absent or
    // refuses it.
    KeepSecretInMemory(key, password);
    if (!SecretServiceAvailable())
        return false;
    const SSchemaOf& s = SchemaOf(key.kind);
    GError* error = nullptr;
    // The attributes are name and value pairs closed by a null. An entry with the same attributes
    // is replaced, so a changed password does not leave a second one.
    gboolean ok = secret_password_store_sync(&s.schema, SECRET_COLLECTION_DEFAULT, LabelOf(key).c_str(),
        password.c_str(), nullptr, &error, s.ownerAttribute, key.owner.c_str(), s.nameAttribute,
        key.name.c_str(), nullptr);
    DropError(error);
    return ok;
}

std::optional<std::string> FindSecret(const SSecretKey& key)
{
    {
        std::lock_guard hold(Memory().mutex);
        auto it = Memory().passwords.find(KeyOf(key));
        if (it != Memory().passwords.end())
            return it->second;
    }
    // A password from the service is not put into memory here, so the next lookup asks the service
    // again.
    if (!SecretServiceAvailable())
        return std::nullopt;
    const SSchemaOf& s = SchemaOf(key.kind);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(&s.schema, nullptr, &error, s.ownerAttribute,
        key.owner.c_str(), s.nameAttribute, key.name.c_str(), nullptr);
    DropError(error);
    if (!found)
        return std::nullopt;
    std::string out = found;
    // The result is libsecret's own allocation, so it is copied first and then given back through
    // the matching free function.
    secret_password_free(found);
    return out;
}

void ForgetSecret(const SSecretKey& key, ForgetScope scope)
{
    {
        std::lock_guard hold(Memory().mutex);
        Memory().passwords.erase(KeyOf(key));
    }
    // With ForgetScope::Memory an entry in the service stays, and the next FindSecret returns it
    // again.
    if (scope == ForgetScope::Memory || !SecretServiceAvailable())
        return;
    const SSchemaOf& s = SchemaOf(key.kind);
    GError* error = nullptr;
    secret_password_clear_sync(&s.schema, nullptr, &error, s.ownerAttribute, key.owner.c_str(),
        s.nameAttribute, key.name.c_str(), nullptr);
    DropError(error);
}

void SetPasswordPrompt(PasswordPromptFn fn)
{
    Memory().prompt = std::move(fn);
}

const PasswordPromptFn& GetPasswordPrompt()
{
    // The function is empty until SetPasswordPrompt has run, so a caller must test it before
    // calling.
    return Memory().prompt;
}

} // namespace tlv::mapi
