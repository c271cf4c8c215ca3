// Test support for telvane-admin: a scratch home folder per test (under the test HOME) and a runner
// that starts the real binary with HOME and XDG_* pointing there, capturing its exit status and
// both output streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tlv::admin::test {

struct SRun {
    int status = -1;
    std::string out, err;
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ScratchHome {
public:
    // A fresh folder named after the running test; a suffix gives a test a second home (another
    // user's, say).
    explicit ScratchHome(const std::string& suffix = {})
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        if (!suffix.empty())
            name += "." + suffix;
        for (char& c : name)
            if (c == '/')
                c = '_';
        const char* home = std::getenv("HOME");
        m_dir = std::filesystem::path(home ? home : "/tmp") / "admin" / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }

    std::string Path(const std::string& rel = {}) const { return (m_dir / rel).string(); }

    // Runs telvane-admin with args in this home.
    SRun Run(const std::vector<std::string>& args) const { return Wait(Start(args)); }

    // Starts telvane-admin with args in this home without waiting; tag names its output files, so
    // that several can run at once.
    pid_t Start(const std::vector<std::string>& args, const std::string& tag = {}) const
    {
        const std::string outPath = Path("stdout" + tag + ".txt"), errPath = Path("stderr" + tag + ".txt");
        pid_t pid = fork();
        if (pid == 0) {
            std::string dir = m_dir.string();
            setenv("HOME", dir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir + "/.local/share").c_str(), 1);
            setenv("XDG_STATE_HOME", (dir + "/.local/state").c_str(), 1);
            unsetenv("TELVANE_DEBUG");
            if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
                _exit(127);
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TELVANE_ADMIN_PATH));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(TELVANE_ADMIN_PATH, argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for a process Start made with the same tag.
    SRun Wait(pid_t pid, const std::string& tag = {}) const
    {
        SRun r;
        int wstatus = 0;
        if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
            r.status = WEXITSTATUS(wstatus);
        r.out = ReadAll(Path("stdout" + tag + ".txt"));
        r.err = ReadAll(Path("stderr" + tag + ".txt"));
        return r;
    }

    // Runs and expects success; the output for further checks.
    std::string Ok(const std::vector<std::string>& args) const
    {
        SRun r = Run(args);
        std::string line;
        for (const std::string& a : args)
            line += " " + a;
        EXPECT_EQ(r.status, 0) << "telvane-admin" << line << "\n" << r.err;
        return r.out;
    }

    // Runs with standard error (and input and output) on a pseudo-terminal. out: what the
    // terminal showed.
    SRun RunOnTerminal(const std::vector<std::string>& args) const
    {
        SRun r;
        int master = -1;
        pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            std::string dir = m_dir.string();
            setenv("HOME", dir.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir + "/.local/share").c_str(), 1);
            setenv("XDG_STATE_HOME", (dir + "/.local/state").c_str(), 1);
            if (chdir(dir.c_str()) != 0)
                _exit(127);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TELVANE_ADMIN_PATH));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(TELVANE_ADMIN_PATH, argv.data());
            _exit(127);
        }
        if (pid < 0)
            return r;
        char buf[4096];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break; // EIO once the child has closed the terminal
            r.err.append(buf, static_cast<size_t>(n));
        }
        close(master);
        int wstatus = 0;
        if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
            r.status = WEXITSTATUS(wstatus);
        return r;
    }

private:
    std::filesystem::path m_dir;
};

} // namespace tlv::admin::test
