// Pixel tests of a dialog switching between pages of controls laid over each other, as the address
// book's Details dialog does: after each switch the screen shows exactly what a fresh painting of
// the dialog shows, with no pixels left over from the page before.
#include "TlvResources.h"
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "resource.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT m, WPARAM, LPARAM)
{
    return m == WM_INITDIALOG ? TRUE : FALSE;
}

// Shows one page's range of controls and hides the other's, as the dialog's page switcher does.
void ShowPage(HWND dlg, int page)
{
    for (int id = IDC_MAPI_GENERAL_FIRST; id <= IDC_MAPI_GENERAL_LAST; ++id)
        if (HWND item = GetDlgItem(dlg, id))
            ShowWindow(item, page == 0 ? SW_SHOWNA : SW_HIDE);
    for (int id = IDC_MAPI_PHONE_FIRST; id <= IDC_MAPI_PHONE_LAST; ++id)
        if (HWND item = GetDlgItem(dlg, id))
            ShowWindow(item, page == 1 ? SW_SHOWNA : SW_HIDE);
    SetFocus(GetDlgItem(dlg, page == 0 ? IDC_MAPI_DISPLAYNAME : IDC_MAPI_GIVENNAME));
}

// What the screen shows of the window: the toolkit's backing store, with whatever earlier paintings
// left where nothing painted since.
QImage OnScreen(HWND h)
{
    QWidget* widget = WidgetOf(h);
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window painted afresh, on an image of a colour no window paints.
QImage Fresh(HWND h)
{
    QWidget* widget = WidgetOf(h);
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class PageSwitchTest : public WindowTest { };

TEST_F(PageSwitchTest, EachSwitchOfTheDetailsPagesLeavesNoPixelsBehind)
{
    TlvRegisterResources();
    HWND dlg = CreateDialogParam(
        GetModuleHandle(nullptr), MAKEINTRESOURCE(IDD_MAPI_DETAILS_USER), nullptr, PlainDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    SetDlgItemText(dlg, IDC_MAPI_DISPLAYNAME, "Ann Varga");
    SetDlgItemText(dlg, IDC_MAPI_GIVENNAME, "Ann");
    ShowPage(dlg, 0);
    UpdateWindow(dlg);
    QCoreApplication::processEvents();
    for (int page : { 1, 0, 1 }) {
        SCOPED_TRACE(page);
        ShowPage(dlg, page);
        QCoreApplication::processEvents();
        const QImage screen = OnScreen(dlg);
        ASSERT_EQ(screen.size(), WidgetOf(dlg)->size());
        EXPECT_EQ(Differing(screen, Fresh(dlg)), 0);
    }
    DestroyWindow(dlg);
}

} // namespace
