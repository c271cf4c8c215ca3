// telvane-rc: compiles a resource script into a C++ source, or lists what the script holds.
// Usage: telvane-rc [-I dir]... [--function NAME] [--depfile FILE] (-o OUT.cpp | --list) SCRIPT.rc
#include "Compiler.h"

#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// Parses the command line, compiles the script, then prints a listing, writes the generated
// source, or does both. The exit code is 2 for bad arguments, 1 when compiling or writing the
// source fails, and 0 otherwise. A dependency file is produced only along with a source file,
// after that has been written.
int Usage()
{
    std::cerr << "usage: telvane-rc [-I dir]... [--function NAME] [--depfile FILE] (-o OUT.cpp | --list) "
                 "SCRIPT.rc\n";
    return 2;
}

// An unchanged file keeps its modification time, so a build tool that compares times won't
// recompile it.
bool WriteIfChanged(const std::string& path, const std::string& text)
{
    {
        // The inner scope closes this stream before the same path is reopened for truncation.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == text)
                return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first makes a failure to write buffered data show in the result.
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv)
{
    tlv::rc::CompileOptions options;
    std::string output, script, depfile, function = "TlvRegisterResources";
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the next argument by advancing i; with none left it returns an empty string,
        // which the check after the loop rejects for --function.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "-I")
            options.includeDirs.push_back(value());
        else if (a.rfind("-I", 0) == 0)
            options.includeDirs.push_back(a.substr(2));
        else if (a == "-o")
            output = value();
        else if (a == "--list")
            list = true;
        else if (a == "--function")
            function = value();
        else if (a == "--depfile")
            depfile = value();
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else if (script.empty())
            script = a;
        else
            return Usage();
    }
    if (script.empty() || (output.empty() && !list) || function.empty())
        return Usage();

    tlv::rc::CompileResult result = tlv::rc::CompileFile(script, options);
    if (!result.ok()) {
        std::cerr << result.error << "\n";
        return 1;
    }
    if (list)
        std::cout << tlv::rc::ListResources(result.resources);
    if (!output.empty()) {
        if (!WriteIfChanged(output, tlv::rc::GenerateSource(result.resources, script, function))) {
            std::cerr << output << ": cannot write: " << std::strerror(errno) << "\n";
            return 1;
        }
        // Writes a make rule: the output, a colon, then one continued line per dependency.
        if (!depfile.empty()) {
            std::ofstream dep(depfile, std::ios::trunc);
            dep << output << ":";
            for (const std::string& f : result.dependencies)
                dep << " \\\n  " << f;
            dep << "\n";
        }
    }
    return 0;
}
