// The receipt question driven with keys: Send Receipt and Don't Send give their answers, and
// "Do this for all messages" asks the transport to remember the answer.
#include "MapiUiFixture.h"
#include "resource.h"

#include "mapi/postoffice/ReceiptDialog.h"

namespace mapiuitest {
namespace {

using ReceiptDialog = MapiUiTest;
using tlv::postoffice::ReceiptAnswer;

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
        tlv::postoffice::SReceiptQuestion q { "ann", "Quarterly figures", "Bob Smith", "bob@localhost" };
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
        Drive(std::move(steps), [&] { hr = tlv::postoffice::GetReceiptDialog()(0, q, answer, fRemember); });
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(fRemember, c.fTick);
    }
}

} // namespace
} // namespace mapiuitest
