// New mail while the program is in the background: mail from another profile gives exactly one
// desktop notice naming its sender and subject (or the count, for several at once), a click on it
// opens the message, and there is none while a window of the program is active or with Notify=0.
// The main window's title carries the Inbox's unread count throughout.
#include "message/TwoProfileFixture.h"
#include "support/SessionBus.h"

#include "app/MAINFRM.h"

#include <QApplication>

#include <thread>

namespace {

namespace po = tlv::mapi::postoffice;

class NoticesTest : public TwoProfileTest {
protected:
    void SetUp() override
    {
        if (bustest::CSessionBus::Skipped())
            GTEST_SKIP() << "TELVANE_SKIP_BUS_TESTS=1";
        TwoProfileTest::SetUp();
        bustest::CSessionBus::Instance()->ClearNotices();
    }

    // Bob sends these subjects to Ann; they are delivered and the program has seen them arrive.
    void MailFromBob(const std::vector<std::string>& subjects)
    {
        for (const std::string& s : subjects) {
            po::test::SOutgoing o;
            o.subject = s;
            o.to = { { MAPI_TO, "ann@localhost" } };
            ASSERT_EQ(m_pB->Send(o), S_OK);
        }
        PumpUntilIdle();
        Settle();
    }
    // Another application takes the activation away from the program. The splash window, which
    // the toolkit activates when it shows, goes first, as the first input would take it.
    static void Deactivate()
    {
        Settle();
        if (theApp.m_splash.m_hWnd)
            theApp.m_splash.DestroyWindow();
        Settle();
        QApplication::setActiveWindow(nullptr);
        Settle();
        ASSERT_EQ(::GetActiveWindow(), nullptr);
    }
    static void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            HrDispatchNotifications(0);
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static std::vector<std::string> Notices() { return bustest::CSessionBus::Instance()->Notices(); }
    static std::string Title()
    {
        CString str;
        theApp.m_pMainWnd->GetWindowText(str);
        return std::string(str);
    }
    // What the title says after its last " - ": "Inbox (2 unread)" while mail is unread.
    static std::string TitleEnd()
    {
        std::string s = Title();
        size_t at = s.rfind(" - ");
        return at == std::string::npos ? s : s.substr(at + 3);
    }
};

TEST_F(NoticesTest, MailInTheBackgroundGivesOneNoticeWhoseClickOpensTheMessage)
{
    EXPECT_EQ(Title().find("unread"), std::string::npos) << Title();
    Deactivate();
    MailFromBob({ "Lunch on Friday" });
    EXPECT_EQ(
        Notices(), (std::vector<std::string> { "1\tTelvane\tNew mail from Bob Baker\tLunch on Friday" }));
    EXPECT_EQ(TitleEnd(), "Inbox (1 unread)");

    ASSERT_EQ(FormCount(), 0);
    bustest::CSessionBus::Instance()->Click(1);
    for (int i = 0; i < 100 && FormCount() == 0; ++i)
        Settle();
    ASSERT_EQ(FormCount(), 1) << "the click opens the message";
    EXPECT_EQ(Field(ActiveForm(), IDC_SUBJECT), "Lunch on Friday");
    // Opening it read it.
    Settle();
    EXPECT_EQ(Title().find("unread"), std::string::npos) << Title();
}

TEST_F(NoticesTest, SeveralAtOnceGiveOneNoticeWithTheirCount)
{
    Deactivate();
    MailFromBob({ "One", "Two", "Three" });
    EXPECT_EQ(Notices(), (std::vector<std::string> { "1\tTelvane\t3 new messages\tIn your Inbox" }));
    EXPECT_EQ(TitleEnd(), "Inbox (3 unread)");
}

TEST_F(NoticesTest, NoneWhileAWindowIsActiveOrWithNotifyOff)
{
    theApp.m_pMainWnd->SetActiveWindow();
    Settle();
    ASSERT_NE(::GetActiveWindow(), nullptr);
    MailFromBob({ "Seen at once" });
    EXPECT_EQ(Notices(), std::vector<std::string> {});
    EXPECT_EQ(TitleEnd(), "Inbox (1 unread)");

    theApp.WriteProfileInt("Settings", "Notify", 0);
    Deactivate();
    MailFromBob({ "Quietly" });
    EXPECT_EQ(Notices(), std::vector<std::string> {});
    EXPECT_EQ(TitleEnd(), "Inbox (2 unread)");

    // Reports are no mail to be told of.
    theApp.WriteProfileInt("Settings", "Notify", 1);
    po::test::SOutgoing o;
    o.subject = "To nobody";
    o.to = { { MAPI_TO, "nobody@localhost" } };
    ASSERT_EQ(m_pB->Send(o), S_OK);
    PumpUntilIdle();
    Settle();
    EXPECT_EQ(Notices(), std::vector<std::string> {});
}

} // namespace
