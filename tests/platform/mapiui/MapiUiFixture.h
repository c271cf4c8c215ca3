// The fixture of the dialog tests: a scratch configuration and data folder under the test HOME,
// the program's resources and the dialogs registered, a post office shared by a few profiles
// (their mailboxes make the directory's entries), and a session of the first profile with its
// address book.
#pragma once

#include "DialogDriver.h"
#include "TlvResources.h"
#include "afx/Afx.h"
#include "mapi/Provider.h"
#include "mapiui/MapiUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mapiuitest {

struct SUser {
    const char* profile;
    const char* displayName;
    const char* mailbox;
};

class MapiUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TlvRegisterResources();
        const char* home = std::getenv("HOME");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_dir = std::filesystem::path(home ? home : "/tmp") / "mapiui-tests" / name;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        ASSERT_EQ(MapiUIRegisterDialogs(), S_OK);
    }
    void TearDown() override
    {
        if (m_adrBook)
            m_adrBook->Release();
        if (m_session) {
            m_session->Logoff(0, 0, 0);
            m_session->Release();
        }
        MapiUIUnregisterDialogs();
        MAPIUninitialize();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string PostOffice() const { return (m_dir / "postoffice").string(); }

    void MakeProfiles(const std::vector<SUser>& users)
    {
        bool fFirst = true;
        for (const SUser& u : users) {
            ASSERT_EQ(tlv::mapi::HrCreateProfile(u.profile,
                          { { "DisplayName", u.displayName }, { "Mailbox", u.mailbox },
                              { "PostOffice", PostOffice() } },
                          fFirst),
                S_OK)
                << u.profile;
            fFirst = false;
        }
    }

    // Profiles of five users (two of them named Ann) and a session of the first.
    void LogOnWithDirectory()
    {
        MakeProfiles({ { "ann", "Ann Smith", "ann" }, { "bob", "Bob Smith", "bob" },
            { "carol", "Carol Jones", "carol" }, { "dave", "Dave Brown", "dave" },
            { "annj", "Ann Jones", "annj" } });
        ASSERT_EQ(MAPILogon(0, "ann", nullptr, MAPI_NEW_SESSION, 0, &m_session), S_OK);
        ASSERT_EQ(m_session->OpenAddressBook(0, nullptr, 0, &m_adrBook), S_OK);
    }

    // Runs body with the dialog script; fails the test when the script did not run to its end.
    template<class Body> void Drive(std::vector<CDialogDriver::Step> steps, Body body)
    {
        CDialogDriver driver(std::move(steps));
        body();
        EXPECT_TRUE(driver.Finished()) << driver.Failure();
    }

    std::filesystem::path m_dir;
    IMAPISession* m_session = nullptr;
    IAddrBook* m_adrBook = nullptr;
};

// A step that waits until the top modal window has this caption (and, when nNeedId is not 0,
// the control nNeedId, for dialogs that share a caption), then does action on it.
inline CDialogDriver::Step WhenUp(std::string caption, std::function<void(HWND)> action, int nNeedId = 0)
{
    return [caption, action, nNeedId]() {
        HWND h = CDialogDriver::Current() ? CDialogDriver::Current()->Dialog(caption) : nullptr;
        if (!h || (nNeedId && !::GetDlgItem(h, nNeedId)))
            return false;
        action(h);
        return true;
    };
}

// A step that answers the next message box (one not answered before) with the button id; the
// box's buttons are the toolkit's own, pressed through the layer.
inline CDialogDriver::Step AnswerBox(int id)
{
    static HWND s_hLast = nullptr;
    return [id]() {
        HWND h = CDialogDriver::Current() ? CDialogDriver::Current()->Top() : nullptr;
        if (!h || h == s_hLast || !tlv::win::PressMessageBoxButton(h, id))
            return false;
        s_hLast = h;
        return true;
    };
}

// Steps that wait for the effect of the input before them (keys reach the dialog through the
// message queue): the focus on a control, a control's text, a list's item count.
inline CDialogDriver::Step WaitFocus(std::string caption, int nID)
{
    return [caption, nID]() {
        HWND h = CDialogDriver::Current() ? CDialogDriver::Current()->Dialog(caption) : nullptr;
        return h && ::GetFocus() == ::GetDlgItem(h, nID);
    };
}
// The text compares without case: a capital typed first into a freshly focused field may reach
// it as a small letter (the layer reads Shift from the keyboard state, which the test does not
// press), and the dialogs' finding of names ignores case anyway.
inline CDialogDriver::Step WaitText(std::string caption, int nID, std::string text)
{
    return [caption, nID, text]() {
        HWND h = CDialogDriver::Current() ? CDialogDriver::Current()->Dialog(caption) : nullptr;
        if (!h)
            return false;
        std::string have = TextOf(::GetDlgItem(h, nID));
        return have.size() == text.size()
            && std::equal(have.begin(), have.end(), text.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a))
                       == std::tolower(static_cast<unsigned char>(b));
               });
    };
}
inline CDialogDriver::Step WaitCount(std::string caption, int nID, int count)
{
    return [caption, nID, count]() {
        HWND h = CDialogDriver::Current() ? CDialogDriver::Current()->Dialog(caption) : nullptr;
        return h && ::SendDlgItemMessage(h, nID, LB_GETCOUNT, 0, 0) == count;
    };
}

} // namespace mapiuitest
