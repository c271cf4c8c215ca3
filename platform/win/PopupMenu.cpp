// TrackPopupMenu: a modal toolkit menu bound to the menu model, placed by the alignment flags.
#include "win/PopupMenu.h"

#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Window.h"
#include "win/detail/MenuView_p.h"

#include <QMenu>

using namespace tlv::win::detail;

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*)
{
    if (!IsMenu(hMenu) || !IsWindow(hWnd))
        return FALSE;
    UINT chosen = 0;
    QMenu menu;
    // Filled (after WM_INITMENUPOPUP) before it runs, so its size is known and the corner the flags
    // name can be placed at the point.
    BindMenu(
        menu, hMenu, hWnd, 0, (uFlags & TPM_NONOTIFY) ? MenuNotify::None : MenuNotify::Owner,
        [&chosen](UINT id) { chosen = id; }, MenuFill::Now);
    if (!IsWindow(hWnd))
        return FALSE;
    QSize size = menu.sizeHint();
    QPoint at(x, y);
    if (uFlags & TPM_RIGHTALIGN)
        at.rx() -= size.width();
    else if (uFlags & TPM_CENTERALIGN)
        at.rx() -= size.width() / 2;
    if (uFlags & TPM_BOTTOMALIGN)
        at.ry() -= size.height();
    else if (uFlags & TPM_VCENTERALIGN)
        at.ry() -= size.height() / 2;
    menu.exec(at);
    if (!(uFlags & TPM_NONOTIFY) && IsWindow(hWnd))
        SendMenuClosed(hWnd);
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && IsWindow(hWnd))
        PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}
