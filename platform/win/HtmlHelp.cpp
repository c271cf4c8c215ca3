// The help window behind HtmlHelp: a top-level window of the layer whose client area is a text
// browser with Contents, Back and Forward above it and a status line below. It reads only the
// files of the guide's folder: links elsewhere, and every link to a network, are refused and
// named in the status line.
#include "win/HtmlHelp.h"

#include "win/Input.h"
#include "win/LastError.h"
#include "win/Styles.h"
#include "win/Window.h"
#include "win/detail/Control_p.h"
#include "win/detail/Window_p.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tlv::win::detail {
namespace {

// The one help window, shared by all HtmlHelp calls. It stays set while the window is hidden and
// is cleared in WM_NCDESTROY.
HWND g_hwndHelp = nullptr;

// The browser of the guide: follows links, and loads images and style sheets, only inside the
// guide's folder.
class GuideBrowser final : public QTextBrowser {
public:
    explicit GuideBrowser(QWidget* parent)
        : QTextBrowser(parent)
    {
        // With link opening off, a click only emits anchorClicked, which leaves the decision to
        // HelpPane::Follow. Otherwise the browser would navigate by itself.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    // Set by HelpPane::Show before a page is loaded; while it is empty, FileInGuide refuses
    // everything.
    QString m_root; // the guide's folder, canonical

    // The local file a link or resource name leads to, or empty when it leaves the guide.
    QString FileInGuide(const QUrl& url) const
    {
        // Relative names are resolved against the current page; before the first page there is
        // none, so the URL is taken as given.
        QUrl resolved = source().isValid() ? source().resolved(url) : url;
        if (!resolved.isLocalFile() || m_root.isEmpty())
            return {};
        // The canonical path has symbolic links and ".." resolved, so the comparison sees where
        // the file really lies. It is empty for a file that does not exist.
        QString file = QFileInfo(resolved.toLocalFile()).canonicalFilePath();
        // The added slash keeps out siblings that share a prefix: with root /docs/guide,
        // /docs/guide2/a.html does not match.
        if (file.isEmpty() || !file.startsWith(m_root + QLatin1Char('/')))
            return {};
        return file;
    }

    // The browser fetches pages as well as images and style sheets through here, so history moves
    // are checked too. A refused name yields an empty variant.
    QVariant loadResource(int type, const QUrl& name) override
    {
        QString file = FileInGuide(name);
        if (file.isEmpty())
            return {};
        return QTextBrowser::loadResource(type, QUrl::fromLocalFile(file));
    }
};

// The window's widgets, made by the class's factory.
class HelpPane final : public QWidget {
public:
    explicit HelpPane(HWND hwnd, QWidget* parent)
        : QWidget(parent)
        , m_hwnd(hwnd)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(4);
        auto* buttons = new QHBoxLayout;
        m_contents = new QPushButton(QStringLiteral("&Contents"), this);
        m_back = new QPushButton(QStringLiteral("&Back"), this);
        m_forward = new QPushButton(QStringLiteral("&Forward"), this);
        for (QPushButton* b : { m_contents, m_back, m_forward }) {
            // The buttons take focus by Tab but not by click, so after a click the keys still go
            // to the page.
            b->setFocusPolicy(Qt::TabFocus);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        layout->addLayout(buttons);
        m_browser = new GuideBrowser(this);
        layout->addWidget(m_browser, 1);
        m_status = new QLabel(this);
        // The status line shows link text taken from pages, so any markup in it must appear
        // literally.
        m_status->setTextFormat(Qt::PlainText);
        layout->addWidget(m_status);
        // Both start disabled because there is no history yet; the availability signals below
        // switch them afterwards.
        m_back->setEnabled(false);
        m_forward->setEnabled(false);

        connect(m_contents, &QPushButton::clicked, this, [this] { Home(); });
        connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
        connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Follow(url); });
        connect(m_browser, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl& url) { m_status->setText(url.isEmpty() ? QString() : url.toString()); });
        // Every change of page, by link, button or history, ends in this signal, so the window
        // title is updated in one place.
        connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl&) { OnPageShown(); });
    }

    // Shows file (with its #anchor); the file's folder becomes the guide.
    void Show(const QString& file, const QString& fragment)
    {
        // The root must be set before the source, because loading the page already goes through
        // FileInGuide.
        m_browser->m_root = QFileInfo(file).canonicalPath();
        QUrl url = QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath());
        if (!fragment.isEmpty())
            url.setFragment(fragment);
        m_status->clear();
        // Setting the same source again would not read the file anew, so a repeated request
        // reloads it. The canonical path in url lets two spellings of one file compare equal.
        if (m_browser->source() == url)
            m_browser->reload();
        else
            m_browser->setSource(url, QTextDocument::HtmlResource);
    }

    // Goes to index.html in the guide's folder. FileInGuide gives an empty name when that file is
    // missing, and then the current page stays and the result is false.
    bool Home()
    {
        QString index = m_browser->FileInGuide(QUrl::fromLocalFile(m_browser->m_root + "/index.html"));
        if (index.isEmpty())
            return false;
        m_status->clear();
        m_browser->setSource(QUrl::fromLocalFile(index), QTextDocument::HtmlResource);
        return true;
    }

    bool Back()
    {
        if (!m_browser->isBackwardAvailable())
            return false;
        m_browser->backward();
        return true;
    }

    bool Forward()
    {
        if (!m_browser->isForwardAvailable())
            return false;
        m_browser->forward();
        return true;
    }

    // The local path with its anchor, such as /guide/a.html#intro; this is the text HVM_GETSOURCE
    // hands out.
    std::string Source() const
    {
        QUrl url = m_browser->source();
        std::string text = url.toLocalFile().toStdString();
        if (url.hasFragment())
            text += "#" + url.fragment().toStdString();
        return text;
    }

    std::string Status() const { return m_status->text().toStdString(); }
    GuideBrowser* Browser() const { return m_browser; }

private:
    // Handles each clicked link: one that leads outside the guide, or to a missing file, leaves
    // the page as it is and is named in the status line.
    void Follow(const QUrl& url)
    {
        QString file = m_browser->FileInGuide(url);
        if (file.isEmpty()) {
            m_status->setText(
                QStringLiteral("Not followed: %1 is not part of this guide.").arg(url.toString()));
            return;
        }
        QUrl target = QUrl::fromLocalFile(file);
        // FileInGuide returns a bare path, so the anchor has to be taken from the resolved link. A
        // link "#part" on a.html becomes a.html again with the fragment "part".
        QUrl resolved = m_browser->source().resolved(url);
        if (resolved.hasFragment())
            target.setFragment(resolved.fragment());
        m_status->clear();
        m_browser->setSource(target, QTextDocument::HtmlResource);
    }

    void OnPageShown()
    {
        QString title = m_browser->documentTitle();
        // A page without a title is shown under its file name.
        if (title.isEmpty())
            title = QFileInfo(m_browser->source().toLocalFile()).fileName();
        SetWindowText(m_hwnd, title.toUtf8().constData());
    }

    HWND m_hwnd;
    QPushButton* m_contents = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    GuideBrowser* m_browser = nullptr;
    QLabel* m_status = nullptr;
};

// The pane can be null when the window has no content widget, and the HVM_ requests then answer 0.
// For the navigation messages the result tells whether a page change was started.
LRESULT CALLBACK HelpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HelpPane* pane = ContentAs<HelpPane>(hwnd);
    switch (msg) {
    case WM_CLOSE:
        // Closing only hides the window: the next page opens in it again, with its history.
        ShowWindow(hwnd, SW_HIDE);
        // Returning here keeps WM_CLOSE from DefWindowProc, which would destroy the window.
        return 0;
    case WM_NCDESTROY:
        // Forgetting the handle lets the next HtmlHelp call create a new window.
        if (g_hwndHelp == hwnd)
            g_hwndHelp = nullptr;
        break;
    case HVM_GETSOURCE:
        return pane ? CopyText(pane->Source(), wParam, reinterpret_cast<LPSTR>(lParam)) : 0;
    case HVM_GETSTATUS:
        return pane ? CopyText(pane->Status(), wParam, reinterpret_cast<LPSTR>(lParam)) : 0;
    case HVM_HOME:
        return pane && pane->Home();
    case HVM_BACK:
        return pane && pane->Back();
    case HVM_FORWARD:
        return pane && pane->Forward();
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void EnsureHelpClass()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The factory makes the HelpPane that ContentAs later finds for the window.
    RegisterBuiltinClass(HELPVIEWER_CLASS, 0, HelpProc,
        [](HWND hwnd, QWidget* host) -> QWidget* { return new HelpPane(hwnd, host); });
}

} // namespace
} // namespace tlv::win::detail

using namespace tlv::win::detail;

HWND HtmlHelp(HWND /*hwndCaller*/, LPCSTR pszFile, UINT uCommand, DWORD_PTR /*dwData*/)
{
    if (uCommand == HH_CLOSE_ALL) {
        // This destroys the window directly, without the hiding done for WM_CLOSE. WM_NCDESTROY
        // clears the handle, and the history goes with the pane.
        if (g_hwndHelp)
            DestroyWindow(g_hwndHelp);
        return nullptr;
    }
    if (uCommand != HH_DISPLAY_TOPIC || !pszFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QString path = QString::fromUtf8(pszFile);
    QString fragment;
    // Splits at the first '#': "guide/a.html#top" gives the file guide/a.html and the anchor top.
    if (qsizetype hash = path.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    QFileInfo info(path);
    // Checked before any window is made or changed, so a wrong file name leaves an open help page
    // as it was.
    if (!info.isFile()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }

    if (!g_hwndHelp) {
        EnsureHelpClass();
        g_hwndHelp = CreateWindowEx(0, HELPVIEWER_CLASS, "Help", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
            CW_USEDEFAULT, 640, 560, nullptr, nullptr, nullptr, nullptr);
        if (!g_hwndHelp)
            return nullptr;
    }
    HelpPane* pane = ContentAs<HelpPane>(g_hwndHelp);
    if (!pane)
        return nullptr;
    pane->Show(info.absoluteFilePath(), fragment);
    // A minimised window would stay minimised with SW_SHOW, so it is restored instead.
    ShowWindow(g_hwndHelp, IsIconic(g_hwndHelp) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(g_hwndHelp);
    // The page gets the focus so that the keyboard scrolls it at once.
    pane->Browser()->setFocus(Qt::OtherFocusReason);
    return g_hwndHelp;
}
