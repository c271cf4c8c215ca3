// The receipt question driven with keys: Send Receipt and Don't Send give their answers, and
// "Do this for all messages" asks the transport to remember the answer.
#include "MapiUiFixture.h"
#include "resource.h"

#include "../mapi/postoffice/PoSession.h"
#include "mapi/Hooks.h"
#include "mapi/postoffice/ReceiptDialog.h"
#include "mapi/postoffice/Transport.h"

#include <chrono>

namespace mapiuitest {
namespace {

using ReceiptDialog = MapiUiTest;
using tlv::mapi::ReceiptAnswer;

TEST_F(ReceiptDialog, AnswersAndTheRememberBox)
{
    struct Case {
        const char* name;
        bool fTick; // tick "Do this for all messages" with its mnemonic
        Qt::Key key; // Return sends (the default button), Alt+D does not
        ReceiptAnswer answer;
    };
    const Case cases[] = {
        { "send once", false, Qt::Key_Return, ReceiptAnswer::Send },
        { "never send", true, Qt::Key_D, ReceiptAnswer::DontSend },
        { "always send", true, Qt::Key_Return, ReceiptAnswer::Send },
    };
    const std::string t = "Read Receipt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tlv::mapi::SReceiptQuestion q { "ann", "Quarterly figures", "Bob Smith", "bob@localhost" };
        ReceiptAnswer answer
            = c.answer == ReceiptAnswer::Send ? ReceiptAnswer::DontSend : ReceiptAnswer::Send;
        bool fRemember = !c.fTick;
        HRESULT hr = E_FAIL;
        std::vector<CDialogDriver::Step> steps {
            WaitText(t, IDC_MAPI_RSUBJECT, "Quarterly figures"),
            WaitText(t, IDC_MAPI_SENDER, "Bob Smith <bob@localhost>"),
        };
        if (c.fTick) {
            steps.push_back(WhenUp(t, [](HWND) { CDialogDriver::Alt('a'); }));
            steps.push_back([t] {
                HWND h = CDialogDriver::Current()->Dialog(t);
                return h && ::IsDlgButtonChecked(h, IDC_MAPI_REMEMBER) == BST_CHECKED;
            });
        }
        steps.push_back(WhenUp(t, [key = c.key](HWND) {
            if (key == Qt::Key_D)
                CDialogDriver::Alt('d');
            else
                CDialogDriver::Key(key);
        }));
        Drive(std::move(steps), [&] { hr = tlv::mapi::GetReceiptDialog()(0, q, answer, fRemember); });
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(fRemember, c.fTick);
    }
}

// The whole road: a message asking for a receipt is read; the transport asks through the dialog
// from the pump; the user ticks "Do this for all messages" and sends, which the profile keeps.
TEST_F(ReceiptDialog, AskedByTheTransportWhenAMessageIsRead)
{
    using namespace tlv::mapi::postoffice;
    using namespace tlv::mapi::postoffice::test;
    SetSpoolerIdleInterval(std::chrono::milliseconds(0));
    MakeProfiles({ { "ann", "Ann Smith", "ann" }, { "bob", "Bob Smith", "bob" } });
    std::vector<BYTE> readId;
    {
        CProfileSession a("ann");
        CProfileSession b("bob");
        ASSERT_TRUE(a.Ok() && b.Ok());
        SOutgoing o;
        o.subject = "Please confirm";
        o.to = { { MAPI_TO, "bob@localhost" } };
        o.flags = { { PR_READ_RECEIPT_REQUESTED, true } };
        ASSERT_EQ(a.Send(o), S_OK);
        PumpUntilIdle();
        std::vector<SMessageImage> inbox = b.Messages(b.Inbox());
        ASSERT_EQ(inbox.size(), 1u);
        IMessage* m = b.OpenMessage(BagBinary(inbox[0].props, PR_ENTRYID));
        const std::string t = "Read Receipt";
        Drive(
            {
                WaitText(t, IDC_MAPI_RSUBJECT, "Please confirm"),
                WhenUp(t, [](HWND) { CDialogDriver::Alt('a'); }),
                [t] {
                    HWND h = CDialogDriver::Current()->Dialog(t);
                    return h && ::IsDlgButtonChecked(h, IDC_MAPI_REMEMBER) == BST_CHECKED;
                },
                WhenUp(t, [](HWND) { CDialogDriver::Key(Qt::Key_Return); }),
            },
            [&] {
                EXPECT_EQ(m->SetReadFlag(0), S_OK);
                PumpUntilIdle();
            });
        m->Release();
        PumpUntilIdle();
        bool fReport = false;
        for (SMessageImage& r : a.Messages(a.Inbox()))
            fReport |= BagString(r.props, PR_MESSAGE_CLASS) == "REPORT.IPM.Note.IPNRN";
        EXPECT_TRUE(fReport);
    }
    tlv::mapi::ProfileFile file;
    ASSERT_EQ(file.Load(), S_OK);
    EXPECT_EQ(file.Find("bob")->Get(tlv::mapi::postoffice::kReceiptsSetting), "always");
}

} // namespace
} // namespace mapiuitest
