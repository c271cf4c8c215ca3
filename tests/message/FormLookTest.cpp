// Pixel test of the message window as the user sees it: the colour the program gives its dialogs is
// the background of the form, of its labels and of the tab control's page area alike.
#include "FormFixture.h"
#include "controls/TAB.h"
#include "resource.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QImage>
#include <QWidget>
#include <map>

namespace {

// The window's pixels as the toolkit shows them, its children included.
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

std::string Hex(QRgb c)
{
    char sz[16];
    std::snprintf(sz, sizeof sz, "#%06x", c & 0xFFFFFFu);
    return sz;
}

// A child's rectangle in its parent's client coordinates.
QRect RectIn(CWnd* pParent, CWnd* pChild)
{
    CRect rc;
    pChild->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

class FormLookTest : public FormTest { };

TEST_F(FormLookTest, TheFormItsLabelsAndThePageAreaShareTheProgramsDialogColour)
{
    struct Case {
        const char* name;
        COLORREF colour;
    };
    // The program's own grey, and a colour no desktop palette has, so that a default cannot pass.
    const Case cases[] = { { "grey", RGB(192, 192, 192) }, { "blue-grey", RGB(176, 196, 222) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.SetDialogBkColor(c.colour, RGB(0, 0, 0));
        CMessageView* pView = NewForm();
        ASSERT_NE(pView, nullptr);
        // Wider than the form's template, so that the view shows beside the tab control.
        pView->GetParentFrame()->MoveWindow(0, 0, 900, 500);
        pView->GetParentFrame()->UpdateWindow();
        Pump();
        const QImage img = Grab(pView->m_hWnd);
        ASSERT_FALSE(img.isNull());
        const QRgb want = qRgb(GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour));

        CTab* pTab = pView->GetTabControl();
        const QRect tab = RectIn(pView, pTab);
        CRect rcClient;
        pView->GetClientRect(&rcClient);
        ASSERT_GT(rcClient.right, tab.right() + 20);
        // The view beside the tab control.
        EXPECT_EQ(Hex(Dominant(img, QRect(tab.right() + 5, tab.top() + 2, 10, tab.height() - 4))), Hex(want))
            << "the view";
        // The page area left of the page's controls, and the tab row.
        CRect rcPage;
        pTab->GetPageRect(&rcPage);
        const QRect page
            = QRect(rcPage.left, rcPage.top, rcPage.Width(), rcPage.Height()).translated(tab.topLeft());
        EXPECT_EQ(Hex(Dominant(img, QRect(page.left() + 1, page.top() + 1, 3, page.height() - 2))), Hex(want))
            << "the page area";
        // Every label of the shown page, the empty From and Date fields among them.
        int nLabels = 0;
        for (CWnd* pChild = pView->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
            char szClass[32] = {};
            ::GetClassName(pChild->m_hWnd, szClass, sizeof szClass);
            if (std::string(szClass) != "Static" || !pChild->IsWindowVisible())
                continue;
            ++nLabels;
            EXPECT_EQ(Hex(Dominant(img, RectIn(pView, pChild))), Hex(want)) << "label " << nLabels;
        }
        EXPECT_EQ(nLabels, 7);
        pView->GetParentFrame()->SendMessage(WM_CLOSE);
        Pump();
    }
}

} // namespace
