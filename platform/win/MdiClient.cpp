// The MDICLIENT class: a QMdiArea filling the client window, MDI children as layer windows inside
// QMdiSubWindow frames, their activation, and the WM_MDI* messages.
#include "win/Mdi.h"

#include "win/Input.h"
#include "win/MenuBar.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Styles.h"
#include "win/SysColor.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/Mdi_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <map>
#include <memory>

namespace tlv::win::detail {
namespace {

// The map owns the client records. The class's widget factory adds one and WM_NCDESTROY erases it,
// so a pointer from FindMdiClient must not be kept beyond that message.
std::map<HWND, std::unique_ptr<MdiClient>>& Clients()
{
    static std::map<HWND, std::unique_ptr<MdiClient>> clients;
    return clients;
}

HWND Handle(WPARAM wParam)
{
    return reinterpret_cast<HWND>(wParam);
}

// The visible children in the Window menu's order.
std::vector<HWND> Shown(const MdiClient& c)
{
    std::vector<HWND> out;
    for (const MdiChild& ch : c.children)
        if (IsWindow(ch.hwnd) && ch.sub && !ch.sub->isHidden())
            out.push_back(ch.hwnd);
    return out;
}

// The child to activate when `leaving` stops being active: the one activated most recently before it.
HWND Successor(MdiClient& c, HWND leaving)
{
    if (c.area) {
        QList<QMdiSubWindow*> history = c.area->subWindowList(QMdiArea::ActivationHistoryOrder);
        // The history lists the latest activation last, so it is searched from the back.
        for (qsizetype i = history.size() - 1; i >= 0; --i) {
            Window* w = FromWidget(history[i]->widget());
            if (w && w->handle != leaving && !history[i]->isHidden())
                return w->handle;
        }
    }
    // When the history names no other visible child, the first one in menu order serves; null
    // means that no other child is shown.
    for (HWND h : Shown(c))
        if (h != leaving)
            return h;
    return nullptr;
}

void Forget(MdiClient& c, HWND child)
{
    auto it = std::find_if(
        c.children.begin(), c.children.end(), [&](const MdiChild& ch) { return ch.hwnd == child; });
    // A destroyed child can arrive here twice, from its widget's destroyed signal and from
    // DestroyChild; the second call finds no record and ends.
    if (it == c.children.end())
        return;
    // The frame pointer is copied because erasing the record ends the life of what the iterator
    // refers to.
    QPointer<QMdiSubWindow> sub = it->sub;
    c.children.erase(it);
    if (c.active == child)
        c.active = nullptr;
    if (sub) {
        sub->hide();
        // Deletion waits for the event loop, as this can run inside a slot whose context object is
        // this very frame.
        sub->deleteLater();
    }
    // The children keep ids from idFirstChild in creation order.
    for (std::size_t i = 0; i < c.children.size(); ++i)
        if (IsWindow(c.children[i].hwnd))
            SetWindowLongPtr(c.children[i].hwnd, GWLP_ID, static_cast<LONG_PTR>(c.idFirstChild + i));
    UpdateWindowMenu(c);
}

void SyncChildState(HWND child, Qt::WindowStates states)
{
    Window* w = Lookup(child);
    if (!w)
        return;
    // Both bits are cleared first so that a restored child carries neither. Minimized is tested
    // before maximized because the toolkit can report the two together.
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (states & Qt::WindowMinimized)
        w->style |= WS_MINIMIZE;
    else if (states & Qt::WindowMaximized)
        w->style |= WS_MAXIMIZE;
    // The toolkit resizes before it reports the new state: WM_SIZE goes again with the right kind.
    w->sentSize = QSize(-1, -1);
    SyncGeometry(*w);
}

// Carries out the show command of a child on its frame. The callback that leads here holds only
// handles, so client and child are looked up anew and a vanished one ends the call.
void ShowInFrame(HWND clientHwnd, HWND child, int cmd)
{
    MdiClient* c = FindMdiClient(clientHwnd);
    MdiChild* ch = c ? FindMdiChild(*c, child) : nullptr;
    if (!ch || !ch->sub)
        return;
    QMdiSubWindow* sub = ch->sub;
    switch (cmd) {
    case SW_HIDE:
        sub->hide();
        if (c->active == child)
            if (HWND next = Successor(*c, child))
                ActivateMdiChild(*c, next);
        UpdateWindowMenu(*c);
        return;
    case SW_SHOWMAXIMIZED:
        sub->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        sub->showMinimized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        sub->showNormal();
        break;
    default:
        sub->show();
        break;
    }
    UpdateWindowMenu(*c);
    // These four commands show or minimize a child without activating it; the others also make it
    // the active one.
    if (cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE && cmd != SW_MINIMIZE)
        ActivateMdiChild(*c, child);
}

// Creates the window bare, wraps its widget in a frame, records the pair, wires the callbacks and
// shows the child last, so that showing already finds the record and the frame in place.
HWND CreateChild(MdiClient& c, const MDICREATESTRUCT& mcs)
{
    Window* client = Lookup(c.hwnd);
    if (!client || !c.area)
        return nullptr;
    const DWORD taken = WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE | WS_HSCROLL | WS_VSCROLL | WS_DISABLED;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
    // With MDIS_ALLCHILDSTYLES on the client the caller's style is used as given, except that
    // WS_POPUP gives way to WS_CHILD. Otherwise only the bits in taken are added to the standard
    // frame styles.
    if (client->style & MDIS_ALLCHILDSTYLES)
        style = WS_CHILD | (mcs.style & ~WS_POPUP);
    style |= mcs.style & taken;
    // The new child is maximized when the active one is, as its predecessor's state carries over.
    if (IsZoomed(c.active))
        style |= WS_MAXIMIZE;
    QSize area = c.area->viewport()->size();
    int cx = mcs.cx == CW_USEDEFAULT ? area.width() * 3 / 4 : mcs.cx;
    // A default width makes the height default too, whatever cy says. In an area of 800 by 600 the
    // child becomes 600 by 450.
    int cy = mcs.cy == CW_USEDEFAULT || mcs.cx == CW_USEDEFAULT ? area.height() * 3 / 4 : mcs.cy;
    // The id continues the numbering that Forget keeps up: with idFirstChild 100 and two children,
    // the new one gets 102.
    UINT id = c.idFirstChild + static_cast<UINT>(c.children.size());
    // The child's WM_CREATE sees this local copy through lpCreateParams; it lasts only until this
    // function returns.
    MDICREATESTRUCT params = mcs;
    // The visible, maximized and minimized bits are held back, since there is no frame yet to
    // apply them to; the ShowWindow call below brings them into effect.
    HWND h = CreateWindowEx(WS_EX_MDICHILD, mcs.szClass, mcs.szTitle,
        style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE), 0, 0, cx, cy, c.hwnd,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), mcs.hOwner, &params);
    Window* w = Lookup(h);
    if (!w || !w->widget)
        return nullptr;

    auto* sub = new QMdiSubWindow;
    // Closing the frame must not delete it, because Forget removes it together with its record.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowTitle(QString::fromStdString(w->text));
    sub->setWidget(w->widget);
    c.children.push_back(MdiChild { h, sub });
    w->frame = sub;
    HWND clientHwnd = c.hwnd;
    // The lambda captures handles instead of the client reference, as it may run after the
    // client's record is gone.
    w->showInFrame = [clientHwnd, h](int cmd) { ShowInFrame(clientHwnd, h, cmd); };
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
        [h](Qt::WindowStates, Qt::WindowStates now) { SyncChildState(h, now); });
    // This drops the record when the child's widget dies by a route other than DestroyChild. With
    // the frame as context, the connection ends when the frame is deleted.
    QObject::connect(w->widget, &QObject::destroyed, sub, [clientHwnd, h] {
        if (MdiClient* owner = FindMdiClient(clientHwnd))
            Forget(*owner, h);
    });
    c.area->addSubWindow(sub);
    sub->hide();
    w->widget->show(); // inside its frame; the frame's visibility is the window's
    if (mcs.x != CW_USEDEFAULT)
        sub->move(mcs.x, mcs.y);
    sub->resize(cx, cy);
    SyncGeometry(*w);

    if (style & WS_VISIBLE) {
        // Maximized wins when both bits are set, as happens when a child is requested minimized
        // while the active one is maximized.
        int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
            : (style & WS_MINIMIZE)     ? SW_SHOWMINIMIZED
                                        : SW_SHOW;
        w->widget->hide();
        ShowWindow(h, cmd);
    } else {
        w->widget->hide();
    }
    UpdateWindowMenu(c);
    // Showing the child sends it messages, and a handler may destroy it, so the handle is checked
    // once more.
    return IsWindow(h) ? h : nullptr;
}

void DestroyChild(MdiClient& c, HWND child)
{
    if (!FindMdiChild(c, child))
        return;
    if (c.active == child) {
        // Activation moves on while the child still exists, so that it receives its WM_MDIACTIVATE
        // as the deactivated child before it is destroyed.
        if (HWND next = Successor(c, child)) {
            ActivateMdiChild(c, next);
        } else {
            // Without a successor there is no child to pass to ActivateMdiChild, so the
            // deactivation is sent by hand, with 0 as the activated child.
            c.active = nullptr;
            SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        }
    }
    // The handle is copied because destroying the child runs message handlers that may end the
    // client too; the record is then looked up afresh.
    HWND clientHwnd = c.hwnd;
    DestroyWindow(child);
    if (MdiClient* still = FindMdiClient(clientHwnd))
        Forget(*still, child);
}

void Next(MdiClient& c, HWND from, bool previous)
{
    std::vector<HWND> shown = Shown(c);
    if (!from)
        from = c.active;
    auto it = std::find(shown.begin(), shown.end(), from);
    // Nothing happens when there is no second visible child or the starting child is hidden or
    // unknown.
    if (shown.size() < 2 || it == shown.end())
        return;
    std::size_t i = static_cast<std::size_t>(it - shown.begin());
    std::size_t n = shown.size();
    // Adding n - 1 steps back without taking the unsigned index below zero. With three children,
    // previous from index 0 gives (0 + 2) % 3 = 2, and next from index 2 gives 0.
    ActivateMdiChild(c, shown[previous ? (i + n - 1) % n : (i + 1) % n]);
}

LRESULT SetMenus(MdiClient& c, HMENU frameMenu, HMENU windowMenu)
{
    HWND frame = GetParent(c.hwnd);
    // The old menu is read before SetMenu replaces it, as it is the message's result.
    HMENU old = GetMenu(frame);
    if (windowMenu)
        c.windowMenu = windowMenu; // the list moves from the menu it is in to this one
    if (frameMenu && frameMenu != old)
        SetMenu(frame, frameMenu);
    UpdateWindowMenu(c);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MdiClient* c = FindMdiClient(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        // The toolkit's area scrolls itself; the window keeps no scroll bars of its own.
        SetWindowLongPtr(hwnd, GWL_STYLE, GetWindowLongPtr(hwnd, GWL_STYLE) & ~(WS_HSCROLL | WS_VSCROLL));
        break;
    case WM_CREATE:
        if (c) {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // Without creation parameters the menu and the first id keep the values the record was
            // made with.
            if (const auto* ccs = cs ? static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams) : nullptr) {
                c->windowMenu = ccs->hWindowMenu;
                c->idFirstChild = ccs->idFirstChild;
            }
        }
        return 0;
    case WM_NCDESTROY:
        // This frees the record c points to, so c must not be used after it; the message only goes
        // on to DefWindowProc.
        Clients().erase(hwnd);
        break;
    case WM_SETFOCUS:
        // The client does not hold the focus itself while it has an active child, but passes it
        // on.
        if (c && IsWindow(c->active))
            SetFocus(c->active);
        return 0;
    case WM_MDICREATE:
        return c && lParam
            ? reinterpret_cast<LRESULT>(CreateChild(*c, *reinterpret_cast<const MDICREATESTRUCT*>(lParam)))
            : 0;
    case WM_MDIDESTROY:
        if (c)
            DestroyChild(*c, Handle(wParam));
        return 0;
    case WM_MDIACTIVATE:
        if (c && FindMdiChild(*c, Handle(wParam)))
            ActivateMdiChild(*c, Handle(wParam));
        return 0;
    case WM_MDIGETACTIVE: {
        HWND active = c && IsWindow(c->active) ? c->active : nullptr;
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = active && IsZoomed(active);
        return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDINEXT:
        if (c)
            Next(*c, Handle(wParam), lParam != 0);
        return 0;
    case WM_MDIMAXIMIZE:
    case WM_MDIRESTORE:
        if (MdiChild* ch = c ? FindMdiChild(*c, Handle(wParam)) : nullptr; ch && ch->sub) {
            // Only the frame is changed here; its windowStateChanged signal then brings the
            // child's style bits and size up to date through SyncChildState.
            msg == WM_MDIMAXIMIZE ? ch->sub->showMaximized() : ch->sub->showNormal();
        }
        return 0;
    case WM_MDICASCADE:
        if (c)
            CascadeMdiChildren(*c);
        return TRUE;
    case WM_MDITILE:
        if (c)
            TileMdiChildren(*c, static_cast<UINT>(wParam));
        return TRUE;
    case WM_MDIICONARRANGE:
        if (c)
            ArrangeMdiIcons(*c);
        return 0;
    case WM_MDISETMENU:
        return c ? SetMenus(*c, reinterpret_cast<HMENU>(wParam), reinterpret_cast<HMENU>(lParam)) : 0;
    case WM_MDIREFRESHMENU:
        if (c)
            UpdateWindowMenu(*c);
        return reinterpret_cast<LRESULT>(GetMenu(GetParent(hwnd)));
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

MdiClient* FindMdiClient(HWND client)
{
    // An entry alone is not enough: the handle must also still be a live window.
    auto it = Clients().find(client);
    return it == Clients().end() || !IsWindow(client) ? nullptr : it->second.get();
}

MdiClient* MdiClientOfChild(HWND child)
{
    MdiClient* c = FindMdiClient(GetParent(child));
    return c && FindMdiChild(*c, child) ? c : nullptr;
}

MdiChild* FindMdiChild(MdiClient& client, HWND child)
{
    for (MdiChild& ch : client.children)
        if (ch.hwnd == child && child)
            return &ch;
    return nullptr;
}

// Single path for activation, whether it comes from a message, a click, a show command or the
// toolkit. It records the new child, aligns the toolkit, notifies the old and new child, then
// settles menu and focus.
void ActivateMdiChild(MdiClient& c, HWND child)
{
    MdiChild* ch = FindMdiChild(c, child);
    if (!ch || c.active == child || !IsWindow(child))
        return;
    HWND previous = IsWindow(c.active) ? c.active : nullptr;
    // The new child is recorded before the toolkit is told, because setActiveSubWindow can signal
    // back into this function; the test above then sees the child as active and ends the nested
    // call.
    c.active = child;
    if (c.area && ch->sub && c.area->currentSubWindow() != ch->sub)
        c.area->setActiveSubWindow(ch->sub);
    auto w = [](HWND h) { return reinterpret_cast<WPARAM>(h); };
    if (previous)
        SendMessage(previous, WM_MDIACTIVATE, w(previous), reinterpret_cast<LPARAM>(child));
    // A handler of the previous message may have activated another child or destroyed this one, so
    // both are tested again before each further message.
    if (c.active == child && IsWindow(child)) {
        SendMessage(child, WM_MDIACTIVATE, w(previous), reinterpret_cast<LPARAM>(child));
        if (c.active == child && IsWindow(child))
            SendMessage(child, WM_CHILDACTIVATE, 0, 0);
    }
    if (MdiClient* still = FindMdiClient(c.hwnd))
        UpdateWindowMenu(*still);
    HWND focus = GetFocus();
    // The focus stays where it is when a window inside the child already has it, so a clicked
    // control is not robbed of it.
    if (IsWindow(child) && c.active == child && focus != child && !IsChild(child, focus))
        SetFocus(child);
}

namespace {

// A click anywhere in an MDI child activates it before the click is delivered, as the classic
// WM_MOUSEACTIVATE does; the layer's windows take the clicks the toolkit's sub-window would see.
class ClickActivation : public QObject {
public:
    static void Install()
    {
        static ClickActivation* filter = nullptr;
        // Each new client calls this, but one filter serves the whole application; without an
        // application object nothing is stored and a later call tries again.
        if (!filter && QCoreApplication::instance()) {
            filter = new ClickActivation; // lives as long as the application, which owns it
            filter->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        // The walk goes from the clicked widget up through its parents and stops at the nearest
        // sub-window, so with nested clients only the innermost child is activated here.
        for (auto* p = static_cast<QWidget*>(watched); p; p = p->parentWidget()) {
            auto* sub = qobject_cast<QMdiSubWindow*>(p);
            if (!sub)
                continue;
            Window* w = FromWidget(sub->widget());
            if (MdiClient* c = w ? MdiClientOfChild(w->handle) : nullptr)
                ActivateMdiChild(*c, w->handle);
            break;
        }
        // The filter only observes: returning false lets the click travel on to its widget.
        return false;
    }
};

} // namespace

void RegisterMdiClientClass()
{
    WNDCLASS wc {};
    wc.lpfnWndProc = MdiClientProc;
    // A class background may be a system colour index plus one in place of a brush handle.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = "MDICLIENT";
    RegisterBuiltinClass(wc, [](HWND hwnd, QWidget* host) -> QWidget* {
        ClickActivation::Install();
        auto* area = new QMdiArea(host);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto c = std::make_unique<MdiClient>();
        c->hwnd = hwnd;
        c->area = area;
        // The toolkit activates sub-windows on clicks and focus; that activation becomes the layer's.
        // A null activation (the frame lost the toolkit's activation) leaves the MDI-active child.
        QObject::connect(area, &QMdiArea::subWindowActivated, area, [hwnd](QMdiSubWindow* sub) {
            MdiClient* client = FindMdiClient(hwnd);
            Window* w = sub ? FromWidget(sub->widget()) : nullptr;
            // Hidden frames are passed over, so a child that has not been shown yet does not
            // become active through the toolkit.
            if (client && w && !sub->isHidden())
                ActivateMdiChild(*client, w->handle);
        });
        Clients()[hwnd] = std::move(c);
        return area;
    });
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HWND CreateMDIWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
    int nHeight, HWND hWndParent, HINSTANCE hInstance, LPARAM lParam)
{
    MDICREATESTRUCT mcs { lpClassName, lpWindowName, hInstance, X, Y, nWidth, nHeight, dwStyle, lParam };
    // SendMessage returns only after the client has handled the message, so passing the address of
    // a local structure is enough.
    return reinterpret_cast<HWND>(SendMessage(hWndParent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}
