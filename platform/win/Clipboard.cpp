// The text clipboard over QClipboard. CF_TEXT and CF_OEMTEXT are the same text (OEM conversion is
// the identity); the system's clipboard holds it with "\n" line ends, as Linux programs expect.
#include "win/Clipboard.h"

#include "win/GlobalMemory.h"
#include "win/LastError.h"
#include "win/Window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <vector>

namespace {

struct State {
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::vector<HGLOBAL> given; // blocks SetClipboardData took over, freed when the clipboard is emptied
    std::vector<HGLOBAL> made; // blocks GetClipboardData made, freed when the clipboard is closed
};

State& S()
{
    static State s;
    return s;
}

bool IsText(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT;
}

QClipboard* Board()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

void FreeAll(std::vector<HGLOBAL>& blocks)
{
    for (HGLOBAL h : blocks)
        GlobalFree(h);
    blocks.clear();
}

} // namespace

BOOL OpenClipboard(HWND hWndNewOwner)
{
    State& s = S();
    if (s.open && s.opener != hWndNewOwner)
        return FALSE;
    s.open = true;
    s.opener = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    State& s = S();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.opener = nullptr;
    FreeAll(s.made);
    return TRUE;
}

BOOL EmptyClipboard()
{
    State& s = S();
    if (!s.open)
        return FALSE;
    FreeAll(s.given);
    FreeAll(s.made);
    if (QClipboard* board = Board())
        board->clear();
    s.owner = s.opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    State& s = S();
    QClipboard* board = Board();
    if (!s.open || !board || !IsText(uFormat) || !hMem)
        return nullptr;
    const SIZE_T size = GlobalSize(hMem);
    auto* bytes = static_cast<const char*>(GlobalLock(hMem));
    if (!bytes)
        return nullptr;
    const size_t n = strnlen(bytes, size);
    QString text = QString::fromUtf8(bytes, static_cast<qsizetype>(n));
    GlobalUnlock(hMem);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    board->setText(text);
    s.given.push_back(hMem);
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    State& s = S();
    QClipboard* board = Board();
    if (!s.open || !board || !IsText(uFormat) || !IsClipboardFormatAvailable(uFormat))
        return nullptr;
    QString text = board->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray utf8 = text.toUtf8();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(utf8.size()) + 1);
    if (!h)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, utf8.constData(), static_cast<size_t>(utf8.size()));
    p[utf8.size()] = '\0';
    GlobalUnlock(h);
    s.made.push_back(h);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* board = Board();
    if (!board || !IsText(format))
        return FALSE;
    const QMimeData* data = board->mimeData();
    return data && data->hasText();
}

int CountClipboardFormats()
{
    // Text is offered as CF_TEXT and CF_OEMTEXT, as the classic clipboard synthesises one from the other.
    return IsClipboardFormatAvailable(CF_TEXT) ? 2 : 0;
}

HWND GetClipboardOwner()
{
    return IsWindow(S().owner) ? S().owner : nullptr;
}

HWND GetOpenClipboardWindow()
{
    return S().open && IsWindow(S().opener) ? S().opener : nullptr;
}
