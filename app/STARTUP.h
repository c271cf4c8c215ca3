// The program's entry: the options a Linux user expects (--help, --version, --debug) are taken
// from the command line, and the rest of it goes to the application object as the profile name.
#pragma once

#include <string>
#include <vector>

struct SStartOptions {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    bool fDebug = false; // debug output to standard error
    std::vector<char*> argv; // the program name and the words left for the application
};

// --help or --version anywhere asks for that and nothing else; --debug is taken out wherever it
// stands. Every other word stays, in order.
SStartOptions ParseStartOptions(int argc, char** argv);

// The usage text and the version line, as --help and --version print them.
std::string UsageText();
std::string VersionText();

// What main runs: registers the resources, answers --help and --version (exit code 0), and
// otherwise runs the application object; -1 when its start-up failed.
int TelvaneMain(int argc, char** argv);
