// A session bus of the test process's own, with the stand-in notification service on it: started
// by the test main (BusTestMain.cpp) before the toolkit, it runs dbus-daemon on a socket in a
// temporary folder (its own configuration, nothing of the machine's), points
// DBUS_SESSION_BUS_ADDRESS at it and starts notify-stub, which records the notices it is asked to
// show. Both stop when the process's tests end. Without dbus-daemon the run fails, unless
// TELVANE_SKIP_BUS_TESTS=1 asks to skip the tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bustest {

class CSessionBus {
public:
    explicit CSessionBus(std::string strStub)
        : m_strStub(std::move(strStub))
    {
        Instance() = this;
    }
    ~CSessionBus()
    {
        Stop();
        Instance() = nullptr;
    }
    CSessionBus(const CSessionBus&) = delete;
    CSessionBus& operator=(const CSessionBus&) = delete;

    // The bus of the running test process, or null.
    static CSessionBus*& Instance()
    {
        static CSessionBus* s_p = nullptr;
        return s_p;
    }
    static bool Skipped()
    {
        const char* psz = std::getenv("TELVANE_SKIP_BUS_TESTS");
        return psz && std::string(psz) == "1";
    }

    // Starts the bus and the stub; out: what went wrong, empty when both run.
    std::string Start()
    {
        char szTemplate[] = "/tmp/telvane-bus-XXXXXX";
        if (!::mkdtemp(szTemplate))
            return "no temporary folder";
        m_dir = szTemplate;
        const std::string strConfig = (m_dir / "bus.conf").string();
        {
            std::ofstream conf(strConfig);
            conf << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir="
                 << m_dir.string()
                 << "</listen><auth>EXTERNAL</auth>"
                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        }
        const std::string strCmd
            = "dbus-daemon --config-file=" + strConfig + " --fork --print-address=1 --print-pid=1";
        FILE* p = ::popen(strCmd.c_str(), "r");
        if (!p)
            return "popen failed";
        char szLine[512] = {};
        std::string strAddress, strPid;
        if (std::fgets(szLine, sizeof szLine, p))
            strAddress = szLine;
        if (std::fgets(szLine, sizeof szLine, p))
            strPid = szLine;
        if (::pclose(p) != 0)
            return "dbus-daemon could not be started (is the dbus-daemon package installed? "
                   "TELVANE_SKIP_BUS_TESTS=1 skips these tests)";
        while (!strAddress.empty() && (strAddress.back() == '\n' || strAddress.back() == '\r'))
            strAddress.pop_back();
        if (strAddress.empty())
            return "dbus-daemon gave no address";
        m_busPid = std::atoi(strPid.c_str());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", strAddress.c_str(), 1);

        m_strRecord = (m_dir / "notices").string();
        m_stubPid = ::fork();
        if (m_stubPid == 0) {
            ::execl(m_strStub.c_str(), m_strStub.c_str(), m_strRecord.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_stubPid < 0)
            return "fork failed";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(m_strRecord + ".ready") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!std::filesystem::exists(m_strRecord + ".ready"))
            return "the notification stub did not start";
        return {};
    }

    void Stop()
    {
        if (m_stubPid > 0) {
            ::kill(m_stubPid, SIGTERM);
            ::waitpid(m_stubPid, nullptr, 0);
        }
        m_stubPid = 0;
        if (m_busPid > 0)
            ::kill(m_busPid, SIGTERM);
        m_busPid = 0;
        std::error_code ec; // the bus may still be removing its socket
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
        m_dir.clear();
    }

    // The notices shown so far, one "number\tapplication\ttitle\ttext" line each ("closed\tnumber"
    // for a notice taken away).
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> out;
        std::ifstream in(m_strRecord);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    void ClearNotices() const { std::ofstream(m_strRecord, std::ios::trunc); }

    // Clicks notice id as a user would (the stub sends ActionInvoked); waits for the stub's answer.
    void Click(unsigned id) const
    {
        const std::string strCmd
            = "dbus-send --session --print-reply --dest=org.freedesktop.Notifications /stub "
              "org.telvane.test.NotifyStub.Click uint32:"
            + std::to_string(id) + " >/dev/null";
        EXPECT_EQ(std::system(strCmd.c_str()), 0);
    }

private:
    std::string m_strStub;
    std::filesystem::path m_dir;
    std::string m_strRecord;
    pid_t m_busPid = 0;
    pid_t m_stubPid = 0;
};

} // namespace bustest
