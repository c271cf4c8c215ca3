// telvane-admin check: the full integrity check of every file of a profile (message store, personal
// address book, post office), read-only, with what was found in each file.
#include "Commands.h"
#include "Json.h"
#include "Names.h"
#include "Report.h"

#include "mapi/Integrity.h"

#include <algorithm>

namespace tlv::admin {
namespace {

constexpr size_t kShownProblems = 10;

int Check(const ParsedArgs& args)
{
    const std::string name = args.Get("profile");
    if (int rc = RefuseControlChars("profile name", name))
        return rc;
    std::vector<mapi::SFileCheck> checks;
    std::string error;
    HRESULT hr = mapi::HrCheckProfileFiles(name, checks, error);
    if (hr == MAPI_E_NOT_FOUND)
        return Fail("no profile named " + Quoted(name) + " (see 'telvane-admin profile list')");
    if (FAILED(hr))
        return FailHr("the profiles file cannot be read: " + error, hr);
    bool sound = true;
    for (const mapi::SFileCheck& c : checks)
        sound = sound && c.health == mapi::FileHealth::Sound;

    std::string out;
    if (WantsJson(args)) {
        JsonWriter w(out);
        w.BeginObject();
        w.Field("profile", name);
        w.Field("sound", sound);
        w.Key("files");
        w.BeginArray();
        for (const mapi::SFileCheck& c : checks) {
            w.BeginObject();
            w.Field("service", c.service);
            w.Field("kind", c.kind);
            w.Field("path", c.path);
            w.Field("health", mapi::FileHealthName(c.health));
            w.Field("version", c.version);
            w.Field("newestVersion", c.newestVersion);
            w.Key("problems");
            w.BeginArray();
            for (const std::string& p : c.problems)
                w.String(p);
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    } else {
        out += "Profile " + Quoted(name) + ": " + (sound ? "all files are sound" : "problems found") + "\n";
        for (const mapi::SFileCheck& c : checks) {
            out += "  " + c.kind + " " + Printable(c.path) + ": " + mapi::FileHealthName(c.health);
            if (c.version > 0)
                out += " (schema " + std::to_string(c.version) + ")";
            out += "\n";
            // A badly damaged file has many findings; the first ones say enough here.
            const size_t shown = std::min<size_t>(c.problems.size(), kShownProblems);
            for (size_t i = 0; i < shown; ++i)
                out += "    " + Printable(c.problems[i]) + "\n";
            if (c.problems.size() > shown)
                out += "    (" + std::to_string(c.problems.size() - shown)
                    + " more; --format json lists them all)\n";
        }
    }
    Print(out);
    return sound ? kExitOk : kExitError;
}

} // namespace

std::vector<CommandInfo> CheckCommands()
{
    return { { "check", "Check every file of a profile for damage, read-only.", {},
        { { "profile", OptKind::Value, "NAME", "the profile whose files are checked", true },
            FormatOption() },
        Check,
        "Runs the full integrity check of the profile's message store, personal address book and post "
        "office, and checks that each is the kind of file it should be and of a version this Telvane "
        "reads. Nothing is changed. Exits with 0 when every file is sound, 1 otherwise." } };
}

} // namespace tlv::admin
