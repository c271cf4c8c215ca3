// Tests of profiles.ini: the strict INI reader on malformed input, the profile structure read
// from it, saving and reading back, and creating profiles through the providers' hooks.
#include "MapiTestSupport.h"

#include "mapi/detail/IniFile.h"

#include <fstream>
#include <random>
#include <sstream>

using namespace mapitest;

namespace {

// The checks climb from text to whole profiles: ParseIni and WriteIni work on strings, ProfileFile
// loads and saves the file on disk, and HrCreateProfile calls the registered providers'
// createService hooks and records what they set. ReadFile and WriteFile go around ProfileFile, so
// a test can plant malformed text and compare the file byte for byte afterwards. A ScratchConfig
// has to exist before a path is asked for, because it sets the environment variables that place
// the files in a folder of the test's own.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // An ofstream does not create missing folders, and a fresh scratch folder may not have this
    // one yet. The temporary stream below closes at the end of its statement, so the text is on
    // disk before a Load follows.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(IniFileTest, MalformedTextIsReportedWithItsLine)
{
    struct Case {
        const char* name;
        // A std::string rather than a char pointer, so that the NUL case can carry bytes beyond
        // the zero by giving its length.
        std::string text;
        const char* error;
    } cases[] = {
        { "unclosed section", "; c\n[General\n", "line 2: section header without closing ']'" },
        { "key before any section", "k=v\n", "line 1: key outside any section" },
        { "line without '='", "[a]\njusttext\n", "line 2: expected key=value, [section] or a comment" },
        { "repeated section", "[a]\n\n[a]\n", "line 3: section [a] appears twice" },
        { "repeated key", "[a]\nk=1\nk=2\n", "line 3: key 'k' appears twice in [a]" },
        { "empty key", "[a]\n = v\n", "line 2: empty key" },
        { "empty section name", "[ ]\n", "line 1: empty section name" },
        { "NUL byte", std::string("[a]\nk=v\0w\n", 11), "line 2: contains a NUL byte" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlv::mapi::detail::IniDocument doc;
        std::string error;
        EXPECT_FALSE(tlv::mapi::detail::ParseIni(c.text, doc, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(IniFileTest, ReadsSectionsCommentsAndRawValues)
{
    tlv::mapi::detail::IniDocument doc;
    std::string error;
    // Mixes CRLF and LF endings and both comment signs. The entry splits at its first '=' and
    // loses the outer blanks, so "a = x=y, z " becomes key "a" with value "x=y, z"; "b=" is an
    // entry with an empty value, not an error.
    ASSERT_TRUE(
        tlv::mapi::detail::ParseIni("# top\r\n[One]\r\na = x=y, z \r\n; note\n[Two]\nb=\n", doc, error))
        << error;
    ASSERT_EQ(doc.sections.size(), 2u);
    EXPECT_EQ(doc.sections[0].name, "One");
    ASSERT_EQ(doc.sections[0].entries.size(), 1u);
    EXPECT_EQ(doc.sections[0].entries[0].first, "a");
    EXPECT_EQ(doc.sections[0].entries[0].second, "x=y, z");
    EXPECT_EQ(doc.sections[1].entries[0].second, "");
}

TEST(IniFileTest, RandomTextNeverBreaksTheReaderAndWhatItReadsWritesBack)
{
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 rng(7);
    const char alphabet[] = "[]=;#\n\r \tabcAB.,\0";
    int parsed = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string text(rng() % 60, ' ');
        // Subtracting 1 drops the literal's own terminator but keeps the explicit \0 before it, so
        // NUL bytes are among the characters drawn.
        for (char& c : text)
            c = alphabet[rng() % (sizeof alphabet - 1)];
        tlv::mapi::detail::IniDocument doc;
        std::string error;
        if (!tlv::mapi::detail::ParseIni(text, doc, error)) {
            // rfind with position 0 is a prefix test: whatever the text, a refusal must name a
            // line.
            ASSERT_EQ(error.rfind("line ", 0), 0u) << error;
            continue;
        }
        ++parsed;
        tlv::mapi::detail::IniDocument again;
        // The two parsed documents are compared, not the texts, since comments and blanks around
        // values do not survive parsing.
        ASSERT_TRUE(tlv::mapi::detail::ParseIni(tlv::mapi::detail::WriteIni(doc, "x"), again, error))
            << error;
        ASSERT_EQ(again.sections.size(), doc.sections.size());
        for (size_t k = 0; k < doc.sections.size(); ++k) {
            EXPECT_EQ(again.sections[k].name, doc.sections[k].name);
            EXPECT_EQ(again.sections[k].entries, doc.sections[k].entries);
        }
    }
    // Without this the loop could pass by rejecting every text and never reaching the write-back
    // checks.
    EXPECT_GT(parsed, 100) << "the generator should also make valid texts";
}

TEST(ProfileFileTest, StructureErrorsAreMalformedAndTheFileIsNeverRewritten)
{
    struct Case {
        const char* name;
        const char* text;
        const char* fragment;
    } cases[] = {
        { "unknown section", "[General]\n[Stuff]\n", "line 2: unknown section [Stuff]" },
        { "service without provider", "[Profile a]\nServices=Store\nStore.Path=x\n", "names no provider" },
        { "repeated service", "[Profile a]\nServices=S,S\nS.Provider=p\n", "bad or repeated service 'S'" },
        { "syntax", "[Profile a\n", "line 1:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchConfig scratch;
        WriteFile(tlv::mapi::ProfilesFilePath(), c.text);
        tlv::mapi::ProfileFile file;
        EXPECT_EQ(file.Load(), MAPI_E_CORRUPT_DATA);
        EXPECT_NE(file.ErrorText().find(c.fragment), std::string::npos) << file.ErrorText();
        EXPECT_NE(file.ErrorText().find("profiles.ini"), std::string::npos) << "the message names the file";
        // After a failed Load, Save must give the same error and leave the file alone; writing
        // would replace the user's text with whatever the object holds.
        EXPECT_EQ(file.Save(), MAPI_E_CORRUPT_DATA);
        EXPECT_EQ(ReadFile(tlv::mapi::ProfilesFilePath()), c.text);
    }
}

TEST(ProfileFileTest, SavedProfilesReadBackAsTheyWere)
{
    ScratchConfig scratch;
    tlv::mapi::ProfileFile file;
    // A missing file is not an error: Load succeeds, and Exists tells this case from a file that
    // was read.
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_FALSE(file.Exists());
    // The name has a space and the values hold '=', commas and spaces, characters that a careless
    // writer or reader would split or trim.
    tlv::mapi::ProfileConfig alice { "Alice Smith",
        { { "DisplayName", "Alice = A, Smith" }, { "Mailbox", "alice" } },
        { { "Store", "telvane.store", { { "Path", "/data/a b.store" } } }, { "Book", "telvane.pab", {} } } };
    ASSERT_EQ(file.Add(alice), S_OK);
    ASSERT_EQ(file.Add({ "bob", {}, {} }), S_OK);
    EXPECT_EQ(file.Add({ "bob", {}, {} }), MAPI_E_COLLISION);
    // A ']' in the name would end the "[Profile ...]" header early, so Add refuses it before it
    // can reach the file.
    EXPECT_EQ(file.Add({ "bad]name", {}, {} }), MAPI_E_INVALID_PARAMETER);
    EXPECT_EQ(file.Add({ "", {}, {} }), MAPI_E_INVALID_PARAMETER);
    ASSERT_EQ(file.SetDefault("bob"), S_OK);
    ASSERT_EQ(file.Save(), S_OK);

    // A second object, so that the answers come from the saved file and not from memory.
    tlv::mapi::ProfileFile again;
    ASSERT_EQ(again.Load(), S_OK);
    EXPECT_TRUE(again.Exists());
    EXPECT_EQ(again.ProfileNames(), (std::vector<std::string> { "Alice Smith", "bob" }));
    EXPECT_EQ(again.DefaultProfile(), "bob");
    const tlv::mapi::ProfileConfig* p = again.Find("Alice Smith");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Get("DisplayName"), "Alice = A, Smith");
    ASSERT_EQ(p->services.size(), 2u);
    EXPECT_EQ(p->services[0].id, "Store");
    EXPECT_EQ(p->services[0].provider, "telvane.store");
    EXPECT_EQ(p->services[0].Get("Path"), "/data/a b.store");
    EXPECT_EQ(p->services[1].provider, "telvane.pab");
}

TEST(ProfileFileTest, ProfileDataFoldersAreDistinctAndSafe)
{
    ScratchConfig scratch;
    // Replacing the space with '_' alone would give "a b" and "a_b" the same folder, and two
    // profiles would share their data. "../x" would climb out of the data folder if used as it
    // stands.
    std::string a = tlv::mapi::ProfileDataDir("a b");
    std::string b = tlv::mapi::ProfileDataDir("a_b");
    std::string c = tlv::mapi::ProfileDataDir("../x");
    EXPECT_NE(a, b);
    EXPECT_TRUE(std::filesystem::is_directory(a));
    EXPECT_EQ(c.find("/../"), std::string::npos) << c;
    EXPECT_EQ(c.rfind(scratch.Dir(), 0), 0u) << "stays under the data folder";
}

TEST(ProfileCreateTest, DefaultServicesAreCreatedInOrderAndRecorded)
{
    ScratchConfig scratch;
    // Providers are registered for the whole process, so ones left by another test would add their
    // own services to the profile.
    tlv::mapi::UnregisterAllServiceProviders();
    std::vector<std::string> calls;
    auto provider = [&](const char* name, tlv::mapi::ServiceKind kind, bool fDefault, HRESULT result) {
        tlv::mapi::ServiceProvider p;
        p.name = name;
        p.kind = kind;
        p.fDefaultService = fDefault;
        // Holds calls by reference but copies name and result, because the parameters of the outer
        // lambda are gone by the time the hook runs.
        p.createService = [&calls, name, result](
                              const tlv::mapi::ProfileConfig& profile, tlv::mapi::ServiceConfig& service) {
            calls.push_back(std::string(name) + "@" + profile.name);
            // The setting is made even when the hook is to fail, so the failing case below also
            // shows that nothing of it reaches the file.
            service.settings["File"] = tlv::mapi::ProfileDataDir(profile.name) + "/" + name;
            return result;
        };
        p.logon = [](const tlv::mapi::LogonContext&, std::shared_ptr<tlv::mapi::ProviderSession>&) {
            return MAPI_E_NO_SUPPORT;
        };
        return p;
    };
    ASSERT_EQ(tlv::mapi::RegisterServiceProvider(
                  provider("t.store", tlv::mapi::ServiceKind::MessageStore, true, S_OK)),
        S_OK);
    ASSERT_EQ(tlv::mapi::RegisterServiceProvider(
                  provider("t.dir", tlv::mapi::ServiceKind::AddressBook, true, S_OK)),
        S_OK);
    ASSERT_EQ(tlv::mapi::RegisterServiceProvider(
                  provider("t.pab", tlv::mapi::ServiceKind::AddressBook, true, S_OK)),
        S_OK);
    ASSERT_EQ(tlv::mapi::RegisterServiceProvider(
                  provider("t.extra", tlv::mapi::ServiceKind::Transport, false, S_OK)),
        S_OK);
    EXPECT_EQ(tlv::mapi::RegisterServiceProvider(
                  provider("t.store", tlv::mapi::ServiceKind::MessageStore, true, S_OK)),
        MAPI_E_COLLISION);

    ASSERT_EQ(tlv::mapi::HrCreateProfile("p1", { { "Mailbox", "p1" } }, false), S_OK);
    // Hooks run in registration order, and t.extra is left out because it is not a default
    // service.
    EXPECT_EQ(calls, (std::vector<std::string> { "t.store@p1", "t.dir@p1", "t.pab@p1" }));
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    const tlv::mapi::ProfileConfig* p = file.Find("p1");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(file.DefaultProfile(), "p1") << "the only profile is the default";
    ASSERT_EQ(p->services.size(), 3u);
    // Ids come from the kind of service, not the provider's name; the second address book gets a 2
    // so that ids stay unique within the profile.
    EXPECT_EQ(p->services[1].id, "AddressBook");
    EXPECT_EQ(p->services[2].id, "AddressBook2");
    EXPECT_NE(p->services[0].Get("File").find("t.store"), std::string::npos);
    EXPECT_EQ(tlv::mapi::HrCreateProfile("p1", {}, false), MAPI_E_COLLISION);

    // A failing hook leaves the file as it was.
    std::string before = ReadFile(tlv::mapi::ProfilesFilePath());
    // The name must be freed first, since registering it twice gives MAPI_E_COLLISION as above.
    tlv::mapi::UnregisterServiceProvider("t.pab");
    ASSERT_EQ(tlv::mapi::RegisterServiceProvider(
                  provider("t.pab", tlv::mapi::ServiceKind::AddressBook, true, MAPI_E_DISK_ERROR)),
        S_OK);
    // Asks for p2 to become the default as well, so comparing the whole text shows that neither
    // the profile nor a changed default was written.
    EXPECT_EQ(tlv::mapi::HrCreateProfile("p2", {}, true), MAPI_E_DISK_ERROR);
    EXPECT_EQ(ReadFile(tlv::mapi::ProfilesFilePath()), before);
    // The hooks refer to the local calls, so they must not stay registered after the test returns.
    tlv::mapi::UnregisterAllServiceProviders();
}

} // namespace
