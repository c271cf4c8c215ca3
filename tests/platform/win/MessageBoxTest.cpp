// Tests of MessageBox: the result is the button pressed (through the modal hook, by button and by
// real keys on the box), Escape only works where the classic box allows it, the owner is disabled
// while the box is up, and a missing caption reads "Error".
#include "WindowTestSupport.h"
#include "win/detail/Window_p.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

using tlv::win::PressMessageBoxButton;
using tlv::win::SetModalHook;

// Opens real modal message boxes and answers them from inside. MessageBox does not return until
// its box ends, so Run first installs a modal hook that notes the box's state and then performs
// the test's action on it. What the hook saw stays in the fixture, where the test reads it after
// Run has returned the button's id.
class MessageBoxTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }
    void TearDown() override
    {
        // The hook refers to this fixture, so it must not outlive the test.
        SetModalHook({});
        WindowTest::TearDown();
    }
    // Runs a message box whose hook calls act; a box the action did not end is ended after a while
    // with every button in turn, so a failing test fails instead of hanging.
    int Run(UINT type, std::function<void(HWND)> act, const char* caption = "Telvane")
    {
        SetModalHook([this, act](HWND h) {
            box = h;
            // GetWindowText fills a buffer of fixed size; cutting it to the returned length drops
            // the padding so that the caption compares equal to a plain string.
            boxCaption.assign(256, '\0');
            boxCaption.resize(static_cast<size_t>(GetWindowText(h, boxCaption.data(), 256)));
            // Has to be read here, because the owner is enabled again by the time MessageBox
            // returns.
            ownerEnabledWhileUp = IsWindowEnabled(owner);
            act(h);
            // The timer fires in the box's own event loop, which keeps running while MessageBox
            // blocks.
            QTimer::singleShot(2000, [h] {
                // A button the box lacks is refused, so several are tried; each box type used in
                // these tests has at least one of the four.
                for (int id : { IDCANCEL, IDOK, IDNO, IDIGNORE })
                    PressMessageBoxButton(h, id);
            });
        });
        return MessageBox(owner, "Text of the box", caption, type);
    }
    static void Key(HWND h, Qt::Key key)
    {
        // The content widget is the QMessageBox itself, so the key takes the same path as a user's
        // key press.
        QTest::keyClick(tlv::win::detail::Lookup(h)->content.data(), key);
    }
    HWND owner = nullptr;
    HWND box = nullptr;
    std::string boxCaption;
    // Starts as true so that the check fails if the hook was never called.
    bool ownerEnabledWhileUp = true;
};

TEST_F(MessageBoxTest, ReturnsTheButtonPressed)
{
    struct Case {
        const char* name;
        UINT type;
        int press;
    };
    const Case cases[] = {
        { "OK", MB_OK, IDOK },
        { "OK of OK/Cancel", MB_OKCANCEL | MB_ICONQUESTION, IDOK },
        { "Cancel of OK/Cancel", MB_OKCANCEL, IDCANCEL },
        { "Yes of Yes/No", MB_YESNO | MB_ICONQUESTION, IDYES },
        { "No of Yes/No", MB_YESNO | MB_ICONEXCLAMATION, IDNO },
        { "Yes of Yes/No/Cancel", MB_YESNOCANCEL, IDYES },
        { "No of Yes/No/Cancel", MB_YESNOCANCEL | MB_ICONSTOP, IDNO },
        { "Cancel of Yes/No/Cancel", MB_YESNOCANCEL | MB_ICONINFORMATION, IDCANCEL },
        { "Retry of Retry/Cancel", MB_RETRYCANCEL, IDRETRY },
        { "Ignore of Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, IDIGNORE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool pressed = false;
        // The result is checked on both sides: the press must report that the button exists, and
        // MessageBox must return that button's id.
        EXPECT_EQ(Run(c.type, [&](HWND h) { pressed = PressMessageBoxButton(h, c.press); }), c.press);
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(IsWindow(box));
        EXPECT_FALSE(ownerEnabledWhileUp);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    // A Yes/No box has no OK, so that press is refused and leaves the box up; No then ends it.
    EXPECT_EQ(Run(MB_YESNO,
                  [](HWND h) {
                      EXPECT_FALSE(PressMessageBoxButton(h, IDOK));
                      PressMessageBoxButton(h, IDNO);
                  }),
        IDNO);
}

TEST_F(MessageBoxTest, KeysWorkAsOnTheClassicBox)
{
    struct Case {
        const char* name;
        UINT type;
        std::vector<Qt::Key> keys;
        int result;
    };
    // In the Yes/No case Escape has to leave the box open, since only then can the N that follows
    // produce IDNO. The default button counts from the left: the second of Yes/No is No, the third
    // of Yes/No/Cancel is Cancel.
    const Case cases[] = {
        { "Escape cancels", MB_OKCANCEL, { Qt::Key_Escape }, IDCANCEL },
        { "Escape on a lone OK", MB_OK, { Qt::Key_Escape }, IDOK },
        { "Escape cancels Yes/No/Cancel", MB_YESNOCANCEL, { Qt::Key_Escape }, IDCANCEL },
        { "Escape does nothing without Cancel", MB_YESNO, { Qt::Key_Escape, Qt::Key_N }, IDNO },
        { "the mnemonic of Yes", MB_YESNO, { Qt::Key_Y }, IDYES },
        { "Enter presses the default", MB_YESNO, { Qt::Key_Return }, IDYES },
        { "Enter with the second as default", MB_YESNO | MB_DEFBUTTON2, { Qt::Key_Return }, IDNO },
        { "the third as default", MB_YESNOCANCEL | MB_DEFBUTTON3, { Qt::Key_Return }, IDCANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.type,
                      [&](HWND h) {
                          for (Qt::Key k : c.keys)
                              Key(h, k);
                      }),
            c.result);
    }
}

TEST_F(MessageBoxTest, CaptionTextAndTheCloseBox)
{
    // A null caption is passed explicitly, because leaving the argument out would use Run's own
    // default.
    EXPECT_EQ(Run(
                  MB_OK, [](HWND h) { PressMessageBoxButton(h, IDOK); }, nullptr),
        IDOK);
    EXPECT_EQ(boxCaption, "Error");
    std::string text;
    EXPECT_EQ(Run(MB_OKCANCEL,
                  [&](HWND h) {
                      text = static_cast<QMessageBox*>(tlv::win::detail::Lookup(h)->content.data())
                                 ->text()
                                 .toStdString();
                      // Where the box has a Cancel button, closing it counts as pressing Cancel.
                      SendMessage(h, WM_CLOSE, 0, 0);
                  }),
        IDCANCEL);
    EXPECT_EQ(boxCaption, "Telvane");
    EXPECT_EQ(text, "Text of the box");
    // Without Cancel the close box does nothing.
    EXPECT_EQ(Run(MB_YESNO,
                  [](HWND h) {
                      SendMessage(h, WM_CLOSE, 0, 0);
                      // SendMessage has returned, so the close request has been handled and the
                      // box is still there. Yes is then needed to end it.
                      EXPECT_TRUE(IsWindow(h));
                      PressMessageBoxButton(h, IDYES);
                  }),
        IDYES);
}

} // namespace
