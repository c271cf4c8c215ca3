// Test support: a Dovecot of the test's own (tests/mail/dovecot.sh) with the users asked for, a
// password made for the run, started by the constructor and stopped by the destructor; mail is
// delivered to it from outside any client.
#pragma once

#include "mapi/imap/ImapClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace tlv::mapi::imap::test {

class CDovecot {
public:
    // ok() is false when it could not start; why() says why. capabilities (optional): all that the
    // server claims after login.
    CDovecot(const std::vector<std::string>& users, bool tls, const std::string& capabilities = {})
    {
        static int n = 0;
        std::string id = std::to_string(getpid()) + "." + std::to_string(++n);
        m_dir = (std::filesystem::temp_directory_path() / ("tlv-dovecot." + id)).string();
        std::mt19937_64 rng(std::random_device {}());
        m_password = "pw-" + std::to_string(rng()) + "-" + std::to_string(rng());
        std::string passwordFile
            = (std::filesystem::temp_directory_path() / ("tlv-dovecot-pw." + id)).string();
        {
            std::ofstream out(passwordFile);
            std::filesystem::permissions(
                passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            out << m_password << "\n";
        }
        m_users = users;
        m_start = "DOVECOT_TLS=" + std::string(tls ? "1 " : "0 ") + "DOVECOT_CAPABILITIES='" + capabilities
            + "' ";
        m_fOk = Start("", passwordFile);
    }
    ~CDovecot() { std::system((std::string(TLV_DOVECOT_SCRIPT) + " stop " + m_dir).c_str()); }
    CDovecot(const CDovecot&) = delete;
    CDovecot& operator=(const CDovecot&) = delete;

    bool ok() const { return m_fOk; }
    const std::string& why() const { return m_why; }
    static bool skipped()
    {
        const char* skip = std::getenv("TLV_SKIP_SERVER_TESTS");
        return skip && std::string(skip) == "1";
    }
    const std::string& password() const { return m_password; }
    int port() const { return std::atoi(Env("PORT").c_str()); }
    int tlsPort() const { return std::atoi(Env("TLS_PORT").c_str()); }
    std::string CaFile() const { return Env("CA"); }
    const std::string& dir() const { return m_dir; }

    // The server for user over plain text to 127.0.0.1.
    SImapServer Plain(const std::string& user) const
    {
        SImapServer s;
        s.host = "127.0.0.1";
        s.port = port();
        s.security = smtp::Security::None;
        s.user = user;
        s.password = m_password;
        s.timeoutSeconds = 20;
        return s;
    }

    // Stores message into the user's folder as mail from outside would arrive.
    bool Deliver(
        const std::string& user, const std::string& message, const std::string& folder = "INBOX") const
    {
        std::string file = m_dir + "/deliver.eml";
        {
            std::ofstream out(file, std::ios::binary);
            out.write(message.data(), static_cast<std::streamsize>(message.size()));
        }
        std::string why;
        return Run(std::string(TLV_DOVECOT_SCRIPT) + " deliver " + m_dir + " " + user + " '" + folder + "' <"
                       + file,
                   why)
            == 0;
    }

    // Starts the killed server again on its folder and its ports, its mail kept.
    bool StartAgain()
    {
        std::string passwordFile = m_dir + ".pw";
        {
            std::ofstream out(passwordFile);
            std::filesystem::permissions(
                passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            out << m_password << "\n";
        }
        std::string ports = "DOVECOT_PORT=" + Env("PORT") + " ";
        if (tlsPort())
            ports += "DOVECOT_TLS_PORT=" + Env("TLS_PORT") + " ";
        m_why.clear();
        return m_fOk = Start(ports, passwordFile);
    }

    // Stops the server, its folder kept: every open connection is cut.
    void Kill() const
    {
        std::system((std::string(TLV_DOVECOT_SCRIPT) + " kill " + m_dir + " >/dev/null 2>&1").c_str());
    }

private:
    bool Start(const std::string& more, const std::string& passwordFile)
    {
        std::string cmd = "DOVECOT_PASSWORD_FILE='" + passwordFile + "' " + more + m_start
            + TLV_DOVECOT_SCRIPT + " start " + m_dir;
        for (const std::string& u : m_users)
            cmd += " " + u;
        const bool ok = Run(cmd, m_why) == 0;
        std::filesystem::remove(passwordFile);
        if (!ok)
            return false;
        std::ifstream env(m_dir + "/env");
        std::string line;
        m_env.clear();
        while (std::getline(env, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos)
                m_env[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return true;
    }
    static int Run(const std::string& cmd, std::string& output)
    {
        FILE* p = popen((cmd + " 2>&1").c_str(), "r");
        if (!p)
            return -1;
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            output += buf;
        return pclose(p);
    }
    std::string Env(const std::string& key) const
    {
        auto it = m_env.find(key);
        return it == m_env.end() ? std::string() : it->second;
    }

    std::string m_dir, m_why, m_password, m_start;
    std::vector<std::string> m_users;
    std::map<std::string, std::string> m_env;
    bool m_fOk = false;
};

// A test with its own server for the users ann and bob: SetUp fails the test when it cannot
// start, or skips it when the run asked to skip server tests.
class DovecotTest : public ::testing::Test {
protected:
    virtual bool WithTls() const { return false; }
    virtual std::string Capabilities() const { return {}; }
    void SetUp() override
    {
        m_dovecot = std::make_unique<CDovecot>(
            std::vector<std::string> { "ann", "bob" }, WithTls(), Capabilities());
        if (!m_dovecot->ok()) {
            if (CDovecot::skipped())
                GTEST_SKIP() << "Dovecot could not start: " << m_dovecot->why();
            FAIL() << "Dovecot could not start (TLV_SKIP_SERVER_TESTS=1 skips these tests): "
                   << m_dovecot->why();
        }
    }
    CDovecot& Server() { return *m_dovecot; }

    // A client logged in as user, with INBOX selected.
    std::unique_ptr<CImapClient> Open(const std::string& user, const std::string& folder = "INBOX")
    {
        auto c = std::make_unique<CImapClient>();
        HRESULT hr = c->Connect(Server().Plain(user));
        EXPECT_EQ(hr, S_OK) << c->LastError();
        if (!folder.empty() && SUCCEEDED(hr)) {
            SImapStatus st;
            EXPECT_EQ(c->Select(folder, st), S_OK) << c->LastError();
        }
        return c;
    }

private:
    std::unique_ptr<CDovecot> m_dovecot;
};

} // namespace tlv::mapi::imap::test
