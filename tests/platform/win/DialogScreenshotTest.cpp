// Every dialog of the program's resources, made from its template in a light and a dark desktop
// palette: each one's background, labels, buttons and edits take that palette's system colours, and
// a screenshot of each is kept in the build tree (screenshots/light, screenshots/dark) for people to
// look at.
#include "TlvResources.h"
#include "WidgetTestSupport.h"
#include "WindowTestSupport.h"
#include "resource.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QStyle>
#include <map>
#include <set>
#include <string>

namespace {

struct DialogName {
    const char* name;
    int id;
};

// The program's dialogs; the test fails for a dialog resource missing here.
const DialogName kDialogs[] = {
    { "about", IDD_ABOUTBOX },
    { "splash", IDD_SPLASH },
    { "table", IDD_TABLEDLG },
    { "heading-page", IDD_HEADINGPAGE },
    { "properties", IDD_PROPERTIES },
    { "message-options", IDD_MSGOPTIONS },
    { "reports-page", IDD_REPORTSPAGE },
    { "tracking-page", IDD_TRACKINGPAGE },
    { "delivery-page", IDD_DELIVERYPAGE },
    { "content-page", IDD_CONTENTPAGE },
    { "rename", IDD_RENAME },
    { "new-folder", IDD_NEWFOLDER },
    { "customize-toolbar", IDD_CUSTOMIZETOOLBAR },
    { "trace-options", IDD_TRACEOPTIONS },
    { "save-attachments", IDD_ATTACHSAVE },
    { "message-form", IDD_MESSAGEFORM },
    { "search-bar", IDD_SEARCHBAR },
    { "logon", IDD_MAPI_LOGON },
    { "new-profile", IDD_MAPI_NEWPROFILE },
    { "choose-names", IDD_MAPI_CHOOSENAMES },
    { "details-user", IDD_MAPI_DETAILS_USER },
    { "details-list", IDD_MAPI_DETAILS_DL },
    { "resolve", IDD_MAPI_RESOLVE },
    { "new-entry", IDD_MAPI_NEWENTRY },
    { "receipt", IDD_MAPI_RECEIPT },
    { "password", IDD_MAPI_PASSWORD },
    { "accounts", IDD_MAPI_ACCOUNTS },
};

// A dark desktop palette, as a desktop in its dark theme gives it.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), text(230, 230, 230), base(30, 30, 32), button(58, 58, 62);
    const QColor disabled(128, 128, 128);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// The stand-in for the program's tab control, which lives above this layer: a plain child.
LRESULT CALLBACK StandInProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProc(h, m, w, l);
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT m, WPARAM, LPARAM)
{
    return m == WM_INITDIALOG ? TRUE : FALSE;
}

// The colour most of a region of the image has.
QRgb Dominant(const QImage& img, const QRegion& region)
{
    std::map<QRgb, int> count;
    for (const QRect& r : region& img.rect())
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

// A colour no window paints, so that pixels left over from whatever was on the screen before stand
// out.
constexpr QRgb kUnpainted = qRgb(255, 0, 255);

// The window and its children rendered on an image of the unpainted colour.
QImage Rendered(HWND h)
{
    QWidget* widget = WidgetOf(h);
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int UnpaintedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == kUnpainted;
    return n;
}

std::string ClassOf(HWND h)
{
    char name[64] = {};
    GetClassName(h, name, sizeof name);
    return name;
}

class DialogScreenshotTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        TlvRegisterResources();
        WNDCLASS wc {};
        wc.lpfnWndProc = StandInProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "Tab";
        RegisterClass(&wc);
        m_saved = QApplication::palette();
    }
    void TearDown() override
    {
        QApplication::setPalette(m_saved);
        WindowTest::TearDown();
    }
    QPalette m_saved;
};

TEST_F(DialogScreenshotTest, EveryDialogTakesTheDesktopPaletteLightAndDark)
{
    // Every dialog resource is in the table, so that a new one gets its screenshots too.
    std::set<int> named;
    for (const DialogName& d : kDialogs)
        named.insert(d.id);
    for (int id = 1; id < 0x10000; ++id) {
        if (FindResource(nullptr, MAKEINTRESOURCE(id), RT_DIALOG)) {
            EXPECT_TRUE(named.count(id)) << "dialog resource " << id << " has no name here";
        }
    }

    const QString root = QStringLiteral(TLV_SCREENSHOT_DIR);
    struct Palette {
        const char* name;
        QPalette palette;
    };
    const Palette palettes[] = {
        { "light", QApplication::style()->standardPalette() },
        { "dark", DarkPalette() },
    };
    for (const Palette& pal : palettes) {
        QApplication::setPalette(pal.palette);
        QCoreApplication::processEvents();
        ASSERT_TRUE(QDir().mkpath(root + "/" + pal.name));
        const QRgb face = Rgb(GetSysColor(COLOR_BTNFACE));
        const QRgb window = Rgb(GetSysColor(COLOR_WINDOW));
        for (const DialogName& d : kDialogs) {
            SCOPED_TRACE(std::string(pal.name) + " " + d.name);
            // Pages and forms are children in the program: shown on a plain host window of their own.
            HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(d.id), RT_DIALOG);
            ASSERT_NE(res, nullptr);
            const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
            const DWORD dialogStyle
                = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
            HWND host = (dialogStyle & WS_CHILD) ? Top(WS_POPUP | WS_VISIBLE, "TestWnd", { 0, 0, 800, 600 })
                                                 : nullptr;
            HWND dlg = CreateDialogParam(
                GetModuleHandle(nullptr), MAKEINTRESOURCE(d.id), host, PlainDialogProc, 0);
            ASSERT_NE(dlg, nullptr);
            // The Details dialog shows one of its overlaid pages at a time: its first.
            if (d.id == IDD_MAPI_DETAILS_USER)
                for (int id = IDC_MAPI_PHONE_FIRST; id <= IDC_MAPI_PHONE_LAST; ++id)
                    if (HWND item = GetDlgItem(dlg, id))
                        ShowWindow(item, SW_HIDE);
            ShowWindow(dlg, SW_SHOWNOACTIVATE);
            UpdateWindow(dlg);
            QCoreApplication::processEvents();
            const QImage shot = Rendered(dlg);
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(UnpaintedPixels(shot), 0) << "pixels no window painted";
            EXPECT_TRUE(shot.save(root + "/" + pal.name + "/" + d.name + ".png"));

            // The client area shows through where the controls leave it: the dialog's face colour.
            POINT origin { 0, 0 };
            ClientToScreen(dlg, &origin);
            RECT frame;
            GetWindowRect(dlg, &frame);
            const QPoint offset(origin.x - frame.left, origin.y - frame.top);
            RECT client;
            GetClientRect(dlg, &client);
            QRegion uncovered(QRect(offset, QSize(client.right, client.bottom)));
            for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                RECT rc;
                GetWindowRect(c, &rc);
                if (IsWindowVisible(c))
                    uncovered -= QRect(
                        rc.left - frame.left, rc.top - frame.top, rc.right - rc.left, rc.bottom - rc.top);
            }
            EXPECT_EQ(Dominant(shot, uncovered), face) << "background";
            for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                const std::string cls = ClassOf(c);
                const LONG style = GetWindowLong(c, GWL_STYLE);
                RECT rc;
                GetWindowRect(c, &rc);
                const QRect r(QPoint(rc.left - frame.left, rc.top - frame.top),
                    QPoint(rc.right - frame.left - 1, rc.bottom - frame.top - 1));
                if (!(style & WS_VISIBLE) || r.width() < 6 || r.height() < 6)
                    continue;
                const int id = GetDlgCtrlID(c);
                const int type = style & 0x0F;
                // Labels, check boxes and radio buttons sit on the dialog's own colour; edits and
                // list boxes show the window colour inside.
                if (cls == "Static" && type <= SS_RIGHT) {
                    char text[8] = {};
                    GetWindowText(c, text, sizeof text);
                    if (text[0]) {
                        EXPECT_EQ(Dominant(shot, r), face) << "label " << id;
                    }
                } else if (cls == "Button" && (type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON)) {
                    EXPECT_EQ(Dominant(shot, r), face) << "check or radio " << id;
                } else if ((cls == "Edit" && !(style & ES_READONLY)) || cls == "ListBox") {
                    EXPECT_EQ(Dominant(shot, r.adjusted(3, 3, -3, -3)), window) << cls << " " << id;
                }
            }
            DestroyWindow(dlg);
            if (host)
                DestroyWindow(host);
        }
    }
}

} // namespace
