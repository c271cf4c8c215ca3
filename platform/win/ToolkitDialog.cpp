// The stand-in windows of the toolkit's modal dialogs: a hidden window of the layer per run, which
// the modal hook receives and whose commands end the dialog; and the test calls that set a choice.
#include "win/ToolkitDialog.h"

#include "win/Dialog.h"
#include "win/Input.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/Window.h"
#include "win/WindowClass.h"
#include "win/WindowTree.h"
#include "win/detail/Focus_p.h"
#include "win/detail/FontChoice_p.h"
#include "win/detail/ModalHook_p.h"
#include "win/detail/PrintSetupDialog_p.h"
#include "win/detail/ToolkitDialog_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QDialog>
#include <QFontDialog>
#include <QPointer>
#include <QPrintDialog>
#include <map>

namespace tlv::win::detail {
namespace {

// This class name is used by RegisterStandIn to register the class and by RunToolkitDialog to
// create its windows, so both must use the same string.
constexpr const char* kStandInClass = "TlvToolkitDialog";

struct Run {
    QPointer<QDialog> dialog;
    ToolkitChoice* choice = nullptr;
};

std::map<HWND, Run>& Runs()
{
    static std::map<HWND, Run> runs;
    return runs;
}

// A run whose dialog has been deleted counts as no run, so callers can use run->dialog without
// testing it again.
Run* RunOf(HWND hwnd)
{
    auto it = Runs().find(hwnd);
    return it == Runs().end() || !it->second.dialog ? nullptr : &it->second;
}

// The messages CreateWindowEx sends arrive before the run is recorded, so they find no run and go
// to DefWindowProc. Once it is recorded, accept or reject makes the exec call in RunToolkitDialog
// return.
LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (Run* run = RunOf(hwnd)) {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            run->dialog->accept();
            return 0;
        }
        if ((msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || msg == WM_CLOSE) {
            run->dialog->reject();
            return 0;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterStandIn()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASS wc {};
    wc.lpfnWndProc = &StandInProc;
    wc.lpszClassName = kStandInClass;
    RegisterClass(&wc);
}

} // namespace

bool RunToolkitDialog(QDialog& dialog, HWND hwndOwner, ToolkitChoice* choice)
{
    RegisterStandIn();
    // The toolkit's dialog takes the toolkit's focus; the window that had the layer's focus gets
    // it back when the dialog closes, as it does after one of the layer's own dialogs.
    const HWND hwndFocus = GetFocus();
    // Child windows cannot own a dialog, so the walk climbs to the first window without WS_CHILD.
    // A null owner stays null and leaves the dialog unparented.
    HWND top = hwndOwner;
    while (top && (GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    if (Window* owner = Lookup(top); owner && owner->widget) {
        // QWidget::setParent replaces the window flags, so the existing ones are passed along with
        // Qt::Dialog to keep the dialog a separate window.
        dialog.setParent(owner->widget, dialog.windowFlags() | Qt::Dialog);
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    char title[256] = {};
    // Cutting at 255 bytes leaves the last byte of the zeroed buffer as the terminator.
    const QByteArray t = dialog.windowTitle().toUtf8().left(255);
    std::copy(t.begin(), t.end(), title);
    HWND standIn
        = CreateWindowEx(0, kStandInClass, title, WS_POPUP, 0, 0, 0, 0, top, nullptr, nullptr, nullptr);
    if (standIn)
        Runs()[standIn] = Run { &dialog, choice };
    // The hook must be scheduled before exec, which blocks until the dialog ends.
    if (standIn)
        ScheduleModalHook(standIn);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (standIn) {
        Runs().erase(standIn);
        DestroyWindow(standIn);
    }
    // The caller owns the dialog. Taking it off the owner's widget keeps Qt from deleting it as a
    // child of that widget.
    dialog.setParent(nullptr);
    if (hwndFocus && IsWindow(hwndFocus))
        RestoreFocus(hwndFocus);
    return accepted;
}

QDialog* ToolkitDialogOf(HWND hwndStandIn)
{
    Run* run = RunOf(hwndStandIn);
    return run ? run->dialog.data() : nullptr;
}

} // namespace tlv::win::detail

namespace tlv::win {

BOOL SetToolkitDialogFont(HWND hwndDialog, const LOGFONT* lplf)
{
    detail::Run* run = detail::RunOf(hwndDialog);
    // The cast gives null for other kinds of dialog, which then ends in FALSE like an unknown
    // handle.
    auto* fonts = run ? qobject_cast<QFontDialog*>(run->dialog.data()) : nullptr;
    if (!fonts || !lplf)
        return FALSE;
    fonts->setCurrentFont(detail::ScreenFontOf(*lplf));
    return TRUE;
}

BOOL SetToolkitDialogPrintFile(HWND hwndDialog, LPCSTR lpszPath)
{
    detail::Run* run = detail::RunOf(hwndDialog);
    if (!run
        || !(qobject_cast<QPrintDialog*>(run->dialog.data())
            || dynamic_cast<detail::PrintSetupDialog*>(run->dialog.data()))
        || !run->choice || !lpszPath)
        return FALSE;
    // Only the caller's ToolkitChoice is changed here, not the dialog, so a run started without
    // one is refused above.
    run->choice->printFile = lpszPath;
    return TRUE;
}

} // namespace tlv::win
