// Test support: a Postfix of the test's own (tests/mail/postfix.sh) with the mailboxes asked for
// under test.example, started by the constructor and stopped by the destructor, and the messages
// its maildirs hold read through the MIME codec.
#pragma once

#include "mapi/mime/MailFiles.h"
#include "mapi/mime/MimeReports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tlv::mapi::smtp::test {

class CPostfix {
public:
    // ok() is false when it could not start; why() says why, and skipped() whether the run asked
    // to skip server tests (TLV_SKIP_SERVER_TESTS=1) rather than fail.
    // passwordFile (optional): the server demands STARTTLS and a login with this password.
    explicit CPostfix(const std::vector<std::string>& mailboxes, const std::string& passwordFile = {})
    {
        static int n = 0;
        m_dir = (std::filesystem::temp_directory_path()
            / ("tlv-postfix." + std::to_string(getpid()) + "." + std::to_string(++n)))
                    .string();
        std::string cmd = std::string(TLV_POSTFIX_SCRIPT) + " start " + m_dir;
        if (!passwordFile.empty())
            cmd = "POSTFIX_SASL_PASSWORD_FILE='" + passwordFile + "' " + cmd;
        for (const std::string& box : mailboxes)
            cmd += " " + box;
        FILE* p = popen((cmd + " 2>&1").c_str(), "r");
        char line[512];
        while (p && fgets(line, sizeof line, p))
            m_why += line;
        if (!p)
            m_why = std::string("the script could not be run: ") + std::strerror(errno);
        int status = p ? pclose(p) : -1;
        m_fOk = status == 0;
        if (p && !m_fOk)
            m_why += " (the script ended with status " + std::to_string(status) + ")";
        if (m_fOk)
            m_port = std::atoi(m_why.c_str());
    }
    ~CPostfix() { std::system((std::string(TLV_POSTFIX_SCRIPT) + " stop " + m_dir).c_str()); }
    CPostfix(const CPostfix&) = delete;
    CPostfix& operator=(const CPostfix&) = delete;

    bool ok() const { return m_fOk; }
    const std::string& why() const { return m_why; }
    static bool skipped()
    {
        const char* skip = std::getenv("TLV_SKIP_SERVER_TESTS");
        return skip && std::string(skip) == "1";
    }
    int port() const { return m_port; }
    // From now on the server answers RCPT TO for these addresses with a temporary failure; an
    // empty list takes every address again.
    bool Refuse(const std::vector<std::string>& addresses) const
    {
        std::string cmd = std::string(TLV_POSTFIX_SCRIPT) + " refuse " + m_dir;
        for (const std::string& a : addresses)
            cmd += " " + a;
        return std::system(cmd.c_str()) == 0;
    }
    // Stops the server (connections are refused) and starts it again on the same port.
    bool Halt() const
    {
        return std::system((std::string(TLV_POSTFIX_SCRIPT) + " halt " + m_dir).c_str()) == 0;
    }
    bool Resume() const
    {
        return std::system((std::string(TLV_POSTFIX_SCRIPT) + " resume " + m_dir).c_str()) == 0;
    }
    // From now on the server takes mail for unknown mailboxes too and bounces it by mail (a
    // delivery status notification to the sender), as a server does that learns of the failure
    // only when it delivers.
    bool AcceptUnknown() const
    {
        return std::system((std::string(TLV_POSTFIX_SCRIPT) + " accept-unknown " + m_dir).c_str()) == 0;
    }
    std::string Maildir(const std::string& box) const { return m_dir + "/mail/" + box; }
    // The certificate authority of a server that demands TLS.
    std::string CaFile() const { return m_dir + "/ca.pem"; }

    // The messages of a mailbox once it holds count of them (or after 20 s).
    std::vector<postoffice::SMessageImage> Mailbox(const std::string& box, size_t count) const
    {
        std::vector<postoffice::SMessageImage> out;
        for (int i = 0; i < 200; ++i) {
            out.clear();
            std::string error;
            if (std::filesystem::exists(Maildir(box) + "/new"))
                mime::HrReadMail(
                    Maildir(box), mime::MailFormat::Maildir,
                    [&](mime::SMailItem& item) {
                        std::vector<postoffice::SMessageImage> ms;
                        EXPECT_EQ(mime::HrDecodeMail(item.bytes.data(), item.bytes.size(), ms), S_OK);
                        for (auto& m : ms)
                            out.push_back(std::move(m));
                        return true;
                    },
                    error);
            if (count == 0 || out.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return out;
    }

private:
    std::string m_dir, m_why;
    bool m_fOk = false;
    int m_port = 0;
};

// A test that has its own server with the mailboxes ann and bob: SetUp fails the test when it
// cannot start, or skips it when the run asked to skip server tests.
class PostfixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_postfix = std::make_unique<CPostfix>(std::vector<std::string> { "ann", "bob" });
        if (!m_postfix->ok()) {
            if (CPostfix::skipped())
                GTEST_SKIP() << "Postfix could not start: " << m_postfix->why();
            FAIL() << "Postfix could not start (TLV_SKIP_SERVER_TESTS=1 skips these tests): "
                   << m_postfix->why();
        }
    }
    CPostfix& Server() { return *m_postfix; }

private:
    std::unique_ptr<CPostfix> m_postfix;
};

} // namespace tlv::mapi::smtp::test
