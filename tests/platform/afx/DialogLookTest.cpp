// Pixel tests of dialogs as the user sees them: the colour the program gives its dialogs is the
// background of the dialog, its labels, check boxes and the corners of its buttons alike.
#include "AfxTestSupport.h"
#include "DialogTemplateBuilder.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QImage>
#include <QWidget>
#include <map>

namespace {

// The window's pixels as the toolkit shows them.
QImage Grab(HWND h)
{
    auto* w = tlv::win::detail::Lookup(h);
    return w && w->widget ? w->widget->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The colour most of a rectangle of img has.
QRgb Dominant(const QImage& img, const QRect& r)
{
    std::map<QRgb, int> count;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++count[img.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto [c, n] : count)
        if (n > most) {
            best = c;
            most = n;
        }
    return best;
}

class DialogLookTest : public AfxWindowTest { };

TEST_F(DialogLookTest, TheDialogAndItsLabelsAndButtonsShareTheProgramsColour)
{
    DialogTemplateBuilder tmpl(WS_POPUP | WS_VISIBLE, 200, 90, "Colours");
    tmpl.Item(0x82, 130, SS_LEFT, 5, 5, 150, 10, "A label");
    tmpl.Item(0x80, 131, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 20, 150, 10, "A check box");
    tmpl.Item(0x80, 132, BS_AUTORADIOBUTTON | WS_TABSTOP, 5, 35, 150, 10, "A radio button");
    tmpl.Item(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 55, 50, 14, "OK");
    struct Case {
        const char* name;
        COLORREF colour;
    };
    // The classic grey, and a colour no desktop palette has, so that a default cannot pass.
    const Case cases[] = { { "grey", RGB(192, 192, 192) }, { "blue-grey", RGB(176, 196, 222) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWinApp app("Colours");
        app.SetDialogBkColor(c.colour, RGB(0, 0, 0));
        CDialog dlg;
        ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
        dlg.UpdateWindow();
        QCoreApplication::processEvents();
        const QImage img = Grab(dlg.m_hWnd);
        ASSERT_FALSE(img.isNull());
        const QRgb want = qRgb(GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour));
        CRect client;
        dlg.GetClientRect(&client);
        // The dialog's own background: its right part, where there are no controls.
        EXPECT_EQ(Dominant(img, QRect(client.right - 20, 5, 10, client.bottom - 10)), want) << "dialog";
        for (int nID : { 130, 131, 132 }) {
            CRect rc;
            dlg.GetDlgItem(nID)->GetWindowRect(&rc);
            dlg.ScreenToClient(&rc);
            EXPECT_EQ(Dominant(img, QRect(rc.left, rc.top, rc.Width(), rc.Height())), want)
                << "control " << nID;
        }
        CRect ok;
        dlg.GetDlgItem(IDOK)->GetWindowRect(&ok);
        dlg.ScreenToClient(&ok);
        EXPECT_EQ(img.pixel(ok.left, ok.top), want) << "the button's corner";
        dlg.DestroyWindow();
    }
}

} // namespace
