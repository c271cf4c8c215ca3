// Helpers of the tests that look into the help window: the page and status it shows, its text
// browser, and a real mouse click on a link of the page shown.
#pragma once

#include "win/Win32.h"
#include "win/detail/Window_p.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

inline std::string HelpSource(HWND hwnd)
{
    char sz[2048] = {};
    ::SendMessage(hwnd, HVM_GETSOURCE, sizeof(sz), reinterpret_cast<LPARAM>(sz));
    return sz;
}

inline std::string HelpStatus(HWND hwnd)
{
    char sz[2048] = {};
    ::SendMessage(hwnd, HVM_GETSTATUS, sizeof(sz), reinterpret_cast<LPARAM>(sz));
    return sz;
}

inline QTextBrowser* HelpBrowser(HWND hwnd)
{
    auto* w = tlv::win::detail::Lookup(hwnd);
    return w && w->content ? w->content->findChild<QTextBrowser*>() : nullptr;
}

// Clicks the middle of the first occurrence of text (a link's words) with the left button, as a
// user does. False when the text is not on the page.
inline bool ClickText(HWND hwnd, const QString& text)
{
    QTextBrowser* browser = HelpBrowser(hwnd);
    if (!browser)
        return false;
    QTextCursor found = browser->document()->find(text);
    if (found.isNull())
        return false;
    QTextCursor middle(browser->document());
    middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
    browser->setTextCursor(middle);
    browser->ensureCursorVisible();
    QPointF pt = browser->cursorRect(middle).center();
    QWidget* viewport = browser->viewport();
    QPointF global = viewport->mapToGlobal(pt);
    QMouseEvent press(QEvent::MouseButtonPress, pt, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    return true;
}
