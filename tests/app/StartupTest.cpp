// The application object's start: the command line's options, the logon that the user cancels, and
// the message that reports a MAPI failure with the status name.
#include "app/STARTUP.h"
#include "HeronFixture.h"
#include "app/MDITEMPL.h"
#include "mapi/Provider.h"
#include "mapisupport/OBJMGR.h"

#include <cstring>

namespace {

// Takes the application's start at three depths: the parsing of argument lists and command-line
// text, TelvaneMain with an argv built by hand, and InitInstance and ExitInstance on the global
// theApp. The outcome is read from the return value, from theApp's members, and from what the
// fixture gathered: the boxes shown, the dialogs cancelled and the trace lines. Because theApp is
// a single object shared by the tests, a test that starts it twice has to drop the main window and
// call ExitInstance in between.
class StartupTest : public HeronTest { };

TEST_F(StartupTest, CommandLineOptions)
{
    struct Case {
        const char* name;
        std::vector<const char*> args; // after the program name
        SStartOptions::Action action;
        bool fDebug;
        // Empty for the help and version cases too: those options are taken out of the list like
        // --debug, while -n is left in for the application.
        std::vector<std::string> rest; // what the application gets after the program name
    };
    const Case cases[] = {
        { "nothing", {}, SStartOptions::Action::Run, false, {} },
        { "profile of two words", { "Jane", "Doe" }, SStartOptions::Action::Run, false, { "Jane", "Doe" } },
        { "new session flag stays", { "-n" }, SStartOptions::Action::Run, false, { "-n" } },
        { "debug taken out anywhere", { "Jane", "--debug", "-n" }, SStartOptions::Action::Run, true,
            { "Jane", "-n" } },
        { "help", { "--help" }, SStartOptions::Action::Help, false, {} },
        { "version", { "--version" }, SStartOptions::Action::Version, false, {} },
        { "help wins over version", { "--version", "--help" }, SStartOptions::Action::Help, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parser wants writable char pointers, so the literals are cast; nothing may write
        // through them. No null is appended here, so the parser has to go by the count and add the
        // ending null itself.
        std::vector<char*> argv { const_cast<char*>("telvane") };
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        SStartOptions options = ParseStartOptions(int(argv.size()), argv.data());
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.fDebug, c.fDebug);
        // "Jane --debug -n" leaves telvane, Jane, -n and the null: 2 + 2 = 4. This is an ASSERT
        // because the loop below indexes by the expected size and would run past a shorter list.
        ASSERT_EQ(options.argv.size(), c.rest.size() + 2); // the program name and the ending null
        EXPECT_STREQ(options.argv.front(), "telvane");
        EXPECT_EQ(options.argv.back(), nullptr);
        // The expected side is a std::string, so the text is compared and not the pointers.
        for (size_t i = 0; i < c.rest.size(); ++i)
            EXPECT_EQ(options.argv[i + 1], c.rest[i]);
    }
}

TEST_F(StartupTest, HelpAndVersionText)
{
    EXPECT_EQ(VersionText(), "Telvane Version " + StringOf(IDS_VERSION) + "\n");
    EXPECT_NE(UsageText().find("--version"), std::string::npos);
    char arg0[] = "telvane";
    char arg1[] = "--version";
    char* argv[] = { arg0, arg1, nullptr };
    // Capturing has to begin before the call. The comparison is exact, so any further output on
    // stdout would fail the test as well.
    testing::internal::CaptureStdout();
    EXPECT_EQ(TelvaneMain(2, argv), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), VersionText());
}

TEST_F(StartupTest, CancellingTheLogonEndsSilentlyWithMinusOne)
{
    char arg0[] = "telvane";
    char arg1[] = "No";
    char arg2[] = "Such";
    char arg3[] = "Profile";
    char* argv[] = { arg0, arg1, arg2, arg3, nullptr };
    // The count leaves out the ending null. The value is the same -1 that a failed logon returns;
    // only the absence of a message box tells the two apart.
    EXPECT_EQ(TelvaneMain(4, argv), -1);
    EXPECT_EQ(m_cDialogsCancelled, 1); // the logon dialog, asked for the unknown profile
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(theApp.m_pSession, nullptr);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(theApp.m_fMAPIInitialized);
    EXPECT_TRUE(TraceLines().empty());
}

TEST_F(StartupTest, AFailedLogonShowsTheSessionMessageWithTheStatus)
{
    // A profiles file that cannot be read makes the logon fail without asking the user.
    std::filesystem::create_directories(m_strBase + "/config/telvane");
    // Opening for writing creates the file but not its directories, hence the step before. The
    // file must also be closed before TelvaneMain runs, or the buffered text might not yet be on
    // disk.
    FILE* pf = std::fopen((m_strBase + "/config/telvane/profiles.ini").c_str(), "w");
    ASSERT_NE(pf, nullptr);
    std::fputs("this is not\n[a profiles file\n", pf);
    std::fclose(pf);

    char arg0[] = "telvane";
    char* argv[] = { arg0, nullptr };
    EXPECT_EQ(TelvaneMain(1, argv), -1);
    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string prefix = StringOf(IDS_LOGONFAILED) + "\n\nError: ";
    // Only the fixed part is compared, so the test does not depend on which status the broken file
    // yields; the next check merely demands that something follows it.
    EXPECT_EQ(m_boxes[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(m_boxes[0].size(), prefix.size()); // the status name
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_FALSE(theApp.m_fMAPIInitialized);
}

TEST_F(StartupTest, DashNIsAWordOfItsOwnAndNoPartOfTheProfileName)
{
    struct Case {
        const char* cmdLine;
        const char* profile;
        bool fNewSession;
    };
    // Only a -n bounded by blanks or the ends of the text counts. Taking it out of "Jane -n Doe"
    // must leave one space between the words, not two.
    const Case cases[] = {
        { "", "", false },
        { "-n", "", true },
        { "bob -n", "bob", true },
        { "-n bob", "bob", true },
        { "Jane  Doe\t-n", "Jane  Doe", true }, // the name keeps its own spacing
        { "Jane -n Doe", "Jane Doe", true },
        { "bob-name", "bob-name", false }, // "-n" inside a word is part of the name
        { "-nx", "-nx", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmdLine);
        // Starts as the opposite of the expected value, so a function that forgot to set the flag
        // would fail in every case, including those that expect false.
        bool fNewSession = !c.fNewSession;
        EXPECT_EQ(CHeronApp::ProfileFromCommandLine(c.cmdLine, fNewSession), c.profile);
        EXPECT_EQ(fNewSession, c.fNewSession);
    }
}

TEST_F(StartupTest, ProfileNamedWithDashNIsLoggedOnWithoutTheChooser)
{
    // This initialization serves only the making of the profiles and is given back before the
    // application starts.
    ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
    ASSERT_EQ(tlv::mapi::HrCreateProfile(
                  "alice", { { "DisplayName", "Alice Default" }, { "Mailbox", "alice" } }, true),
        S_OK);
    ASSERT_EQ(
        tlv::mapi::HrCreateProfile("bob", { { "DisplayName", "Bob Named" }, { "Mailbox", "bob" } }, false),
        S_OK);
    MAPIUninitialize();

    struct Case {
        // An array and not a literal, because m_lpCmdLine points to writable text. The loop takes
        // each case by reference, so the pointer stays good until ExitInstance.
        char cmdLine[16];
        const char* self;
    };
    Case cases[] = { { "bob -n", "Bob Named" }, { "-n", "Alice Default" } };
    for (Case& c : cases) {
        SCOPED_TRACE(c.cmdLine);
        theApp.m_lpCmdLine = c.cmdLine;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(theApp.InitInstance());
        EXPECT_EQ(m_cDialogsCancelled, 0);
        ASSERT_NE(theApp.m_pEntryIDSelf, nullptr);
        ULONG ulType = 0;
        LPUNKNOWN punk = nullptr;
        ASSERT_EQ(theApp.m_pSession->OpenEntry(
                      theApp.m_cbEntryIDSelf, theApp.m_pEntryIDSelf, nullptr, 0, &ulType, &punk),
            S_OK);
        LPSPropValue pv = nullptr;
        // Both profiles have display names unlike their profile names, so the name read here
        // proves whose identity was logged on: "bob -n" gives Bob Named, and a bare "-n" falls
        // back to the default, Alice.
        ASSERT_EQ(HrGetOneProp(static_cast<LPMAPIPROP>(punk), PR_DISPLAY_NAME, &pv), S_OK);
        EXPECT_STREQ(pv->Value.lpszA, c.self);
        MAPIFreeBuffer(pv);
        punk->Release();
        // The round is undone in this order so that the second InitInstance does not meet the
        // first one's window or a stale pointer to it.
        theApp.m_pMainWnd->DestroyWindow();
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
    }
}

// A reference-counted object that is never really freed, to stand for a leaked MAPI object.
struct SCounted final : IUnknown {
    ULONG cRef = 1;
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHODIMP_(ULONG) AddRef() override { return ++cRef; }
    // Never deletes, even at zero, since the objects live on the test's stack.
    STDMETHODIMP_(ULONG) Release() override { return --cRef; }
};

TEST_F(StartupTest, ShutDownReportsTheManagedObjectsStillRegistered)
{
    SCounted folder;
    SCounted store;
    MakeIndependentObject(&folder, &store, "FOLDERVW.cpp", 42);
    // Drops earlier lines, so that the exact count below covers the shutdown alone.
    ClearTrace();
    theApp.ExitInstance();
#ifdef _DEBUG
    // The report goes through the class library's trace, which only debug builds keep.
    std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u); // the warning, then the object with its origin and the line end
    EXPECT_EQ(lines[0], "WARNING: Managed objects remaining in pool:");
    EXPECT_NE(lines[1].find("allocated at file FOLDERVW.cpp(42)"), std::string::npos);
#endif
    // The count began at 1 and one reference was added after that; shutdown leaves it in place.
    EXPECT_EQ(store.cRef, 2u); // reported, not released
    // The map is emptied all the same, so no entry is left pointing at these two locals once the
    // test returns.
    EXPECT_EQ(g_mpObjects.GetCount(), 0);
}

TEST_F(StartupTest, ReportMAPIFailureNamesTheStatusCode)
{
    struct Case {
        const char* name;
        HRESULT hr;
        const char* status;
    };
    // In the second case 0x8004010F becomes 0xFFF4010F; clearing bits 20 to 30 gives 0x8004010F
    // back, and with it the name.
    const Case cases[] = {
        { "named failure", MAPI_E_NOT_FOUND, "MAPI_E_NOT_FOUND" },
        { "bits 20 to 30 are masked", HRESULT(ULONG(MAPI_E_NOT_FOUND) | 0x7FF00000), "MAPI_E_NOT_FOUND" },
        { "a warning", MAPI_W_ERRORS_RETURNED, "MAPI_W_ERRORS_RETURNED" },
        { "no name: its hexadecimal digits", HRESULT(0x80040FFF), "80040FFF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole vector is compared below, so a box left from the previous case would fail this
        // one.
        m_boxes.clear();
        theApp.ReportMAPIFailure(IDS_LOGONFAILED, c.hr);
        EXPECT_EQ(
            m_boxes, (std::vector<std::string> { StringOf(IDS_LOGONFAILED) + "\n\nError: " + c.status }));
    }
    m_boxes.clear();
    theApp.ReportMAPIFailure(0xFFF0, MAPI_E_NOT_FOUND); // no such string: an empty first part
    EXPECT_EQ(m_boxes, (std::vector<std::string> { "\n\nError: MAPI_E_NOT_FOUND" }));
}

TEST_F(StartupTest, FullStartShowsTheMainFrameWithTheStandardResources)
{
    // Static because theApp keeps the pointer after the test function has returned.
    static char cmdLine[] = "";
    theApp.m_lpCmdLine = cmdLine;
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    ASSERT_TRUE(theApp.InitInstance());
    ASSERT_NE(theApp.m_pMainWnd, nullptr);
    EXPECT_TRUE(theApp.m_pMainWnd->IsWindowVisible());
    // A store browser is open on the default store's IPM subtree, whose name the caption carries.
    ASSERT_NE(theApp.m_ptplStore, nullptr);
    POSITION pos = theApp.m_ptplStore->GetFirstDocPosition();
    ASSERT_NE(pos, nullptr);
    // Moves pos on to the next document, which is why a null pos afterwards means there was just
    // one.
    CDocument* pStoreDoc = theApp.m_ptplStore->GetNextDoc(pos);
    EXPECT_EQ(pos, nullptr) << "one browser";
    CString strTitle;
    theApp.m_pMainWnd->GetWindowText(strTitle);
    EXPECT_EQ(std::string(strTitle), "Telvane - " + std::string(pStoreDoc->GetTitle()));
    // Without this, two empty titles would satisfy the caption check above.
    EXPECT_NE(std::string(pStoreDoc->GetTitle()), "");
    EXPECT_NE(theApp.m_pDefaultStore, nullptr);
    EXPECT_NE(theApp.m_pfldrInBox, nullptr);
    EXPECT_NE(theApp.m_pAdrBook, nullptr);
    EXPECT_NE(theApp.m_hcurSizeColumn, nullptr);
    EXPECT_EQ(theApp.m_nCmdShow, SW_SHOWNORMAL);
    BITMAP bm {};
    ASSERT_TRUE(theApp.GetBitmapFolders()->GetObject(sizeof(bm), &bm));
    EXPECT_EQ(bm.bmWidth, 48); // the folder strip, drawn twice: normal rows above, selected below
    EXPECT_EQ(bm.bmHeight, 32);
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
