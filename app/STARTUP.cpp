// The program's entry: options, resources, and the application object's run.
#include "app/STARTUP.h"

#include "TlvResources.h"
#include "afx/Afx.h"
#include "app/heron.h"
#include "resource.h"

#include <cstdio>
#include <cstring>

// Turns the command line into one of three outcomes: usage text, version text, or a run of the
// application object. TelvaneMain registers the resources, has ParseStartOptions sort the words
// into an action, a debug flag and a leftover list, then either prints and returns 0 or hands that
// list to AfxWinMain. VersionText reads string resources, so it needs the registration done first;
// UsageText does not.
SStartOptions ParseStartOptions(int argc, char** argv)
{
    SStartOptions options;
    for (int i = 0; i < argc; ++i) {
        // Index 0 is exempt from the option tests, so the program name stays first in the list
        // whatever it is.
        if (i > 0 && std::strcmp(argv[i], "--help") == 0) {
            options.action = SStartOptions::Action::Help;
        } else if (i > 0 && std::strcmp(argv[i], "--version") == 0) {
            // Help wins in either order: "--version --help" overwrites Version above, and "--help
            // --version" fails this test.
            if (options.action == SStartOptions::Action::Run)
                options.action = SStartOptions::Action::Version;
        } else if (i > 0 && std::strcmp(argv[i], "--debug") == 0) {
            options.fDebug = true;
        } else {
            options.argv.push_back(argv[i]);
        }
    }
    options.argv.push_back(nullptr);
    return options;
}

std::string UsageText()
{
    return "Usage: telvane [--debug] [PROFILE] [-n]\n"
           "       telvane --help | --version\n"
           "\n"
           "Starts Telvane on the messaging profile PROFILE (all words after the program name,\n"
           "joined by blanks). Without one the default profile is used, made on the first run;\n"
           "a profile that does not exist brings up the logon dialog, which says so. \"-n\" as a\n"
           "word of its own, anywhere, asks for a new session and is not part of the name.\n"
           "\n"
           "  --debug    write the debug output to standard error instead of the log file\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n";
}

std::string VersionText()
{
    CString strVersion;
    strVersion.LoadString(IDS_VERSION);
    CString strLine;
    AfxFormatString1(strLine, IDS_VERSIONFORMAT, strVersion);
    return std::string(static_cast<LPCSTR>(strLine)) + "\n";
}

int TelvaneMain(int argc, char** argv)
{
    TlvRegisterResources();
    SStartOptions options = ParseStartOptions(argc, argv);
    switch (options.action) {
    case SStartOptions::Action::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case SStartOptions::Action::Version:
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    case SStartOptions::Action::Run:
        break;
    }
    // Set before AfxWinMain, whose InitInstance starts with DbgInitialize.
    if (options.fDebug)
        tlv::win::SetDebugToStderr(true);
    // Naming theApp here also links it in: AfxWinMain finds it only as the registered application.
    if (AfxGetApp() != &theApp)
        return -1;
    // AfxWinMain keeps argv for the toolkit, so the filtered list lives until the end of the run.
    static std::vector<char*> s_argv;
    s_argv = options.argv;
    // The closing null is not counted: "telvane --debug bob -n" leaves telvane, bob, -n and null,
    // size 4, so 3 is passed.
    return AfxWinMain(static_cast<int>(s_argv.size()) - 1, s_argv.data());
}
