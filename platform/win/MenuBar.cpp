// The menu bar of top-level windows: rows of QMenuBars above the client area built from the window's HMENU,
// the menu session's WM_INITMENU and closing WM_MENUSELECT, and the menu check of accelerators.
#include "win/MenuBar.h"

#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Window.h"
#include "win/detail/MenuBar_p.h"
#include "win/detail/MenuView_p.h"
#include "win/detail/Menu_p.h"
#include "win/detail/WindowWidget_p.h"
#include "win/detail/Window_p.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <set>
#include <vector>

namespace tlv::win::detail {
namespace {

// Windows in a menu session: WM_INITMENU was sent and the closing WM_MENUSELECT is still due.
std::set<HWND>& InSession()
{
    static std::set<HWND> windows;
    return windows;
}

// Posts instead of sending, so the command handler runs from the message loop and not inside the
// toolkit's signal, where it might change the very bar that is emitting. The zero high word marks
// a menu command.
void PostCommand(HWND hwnd, UINT id)
{
    PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The bar keeps itself across the top of its window when the window is resized. Its items wrap onto
// as many rows as the window's width needs, as the classic menu bar does: each row is a toolkit
// menu bar holding the items that fit, so no item hides behind an extension button and every popup
// opens below its own title.
class LayerMenuBar : public QWidget {
public:
    LayerMenuBar(HWND hwnd, QWidget* window)
        : QWidget(window)
        , hwnd_(hwnd)
    {
        window->installEventFilter(this);
    }
    HWND Handle() const { return hwnd_; }
    // The rows, top to bottom.
    const std::vector<QMenuBar*>& Rows() const { return rows_; }
    void SetItems(QList<QAction*> items)
    {
        items_ = std::move(items);
        Place();
    }
    void Clear()
    {
        for (QMenuBar* row : rows_)
            row->clear();
        for (QAction* a : items_)
            if (!a->menu())
                a->deleteLater();
        items_.clear();
    }
    void Place()
    {
        Window* w = Lookup(hwnd_);
        if (!w || !w->widget)
            return;
        int f = FrameWidth(*w);
        int width = std::max(0, w->widget->width() - 2 * f);
        Flow(width);
        int y = 0;
        for (QMenuBar* row : rows_) {
            int h = row->sizeHint().height();
            row->setGeometry(0, y, width, h);
            y += h;
        }
        setGeometry(f, f, width, y);
    }
    bool rebuildPending = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::Resize)
            Place();
        else if (e->type() == QEvent::KeyPress && rows_.size() > 1)
            if (auto* popup = qobject_cast<QMenu*>(watched))
                return CrossRows(*popup, static_cast<QKeyEvent&>(*e));
        return false;
    }

private:
    QMenuBar* NewRow()
    {
        auto* row = new QMenuBar(this);
        row->setNativeMenuBar(false);
        HWND hwnd = hwnd_;
        connect(row, &QMenuBar::hovered, this, [row, hwnd](QAction* a) {
            // The toolkit reports its popups' items here too; those are the popups' own business.
            if (!a || !row->actions().contains(a))
                return;
            if (Window* w = Lookup(hwnd); w && a->data().isValid())
                SendMenuSelect(hwnd, w->menu, a->data().toInt());
        });
        row->show();
        rows_.push_back(row);
        return row;
    }
    // Left on a row's first title and Right on its last go on to the row before or after (the
    // toolkit would wrap round within the row), so the arrows walk every title as on one bar.
    bool CrossRows(QMenu& popup, const QKeyEvent& key)
    {
        bool right = key.key() == Qt::Key_Right;
        if ((!right && key.key() != Qt::Key_Left) || key.modifiers() != Qt::NoModifier)
            return false;
        if (right && popup.activeAction() && popup.activeAction()->menu())
            return false; // Right opens the item's own submenu
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            QList<QAction*> titles = rows_[r]->actions();
            int at = static_cast<int>(titles.indexOf(popup.menuAction()));
            if (at < 0)
                continue;
            if (right ? at != titles.size() - 1 : at != 0)
                return false;
            QMenuBar* next = rows_[(right ? r + 1 : r + rows_.size() - 1) % rows_.size()];
            QList<QAction*> there = next->actions();
            if (there.isEmpty())
                return false;
            popup.hide();
            next->setActiveAction(right ? there.front() : there.back());
            return true;
        }
        return false;
    }
    // Deals the items out to rows: each row takes items while they fit its width (at least one).
    void Flow(int width)
    {
        std::vector<QList<QAction*>> dealt(1);
        {
            QMenuBar* probe = rows_.empty() ? NewRow() : rows_.front();
            // The row's own margins, and a little room so that the toolkit never needs its extension.
            int margin = probe->style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, probe)
                + probe->style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, probe);
            int room = width - 2 * margin - 4;
            int used = 0;
            for (QAction* a : items_) {
                int w = ItemWidth(probe, a);
                if (!dealt.back().isEmpty() && used + w > room) {
                    dealt.emplace_back();
                    used = 0;
                }
                dealt.back().append(a);
                used += w;
            }
        }
        while (rows_.size() < dealt.size())
            NewRow();
        while (rows_.size() > dealt.size()) {
            QMenuBar* last = rows_.back();
            rows_.pop_back();
            last->clear();
            last->hide();
            last->deleteLater();
        }
        for (std::size_t i = 0; i < dealt.size(); ++i)
            if (rows_[i]->actions() != dealt[i]) {
                rows_[i]->clear();
                rows_[i]->addActions(dealt[i]);
            }
    }
    // The width one item takes in a row: its title's width with the style's item padding and spacing.
    static int ItemWidth(QMenuBar* probe, QAction* a)
    {
        QStyleOptionMenuItem opt;
        opt.initFrom(probe);
        opt.menuItemType = QStyleOptionMenuItem::Normal;
        opt.text = a->text();
        QSize text = probe->fontMetrics().size(Qt::TextShowMnemonic, a->text());
        QSize item = probe->style()->sizeFromContents(QStyle::CT_MenuBarItem, &opt, text, probe);
        return item.width() + probe->style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, probe);
    }

    HWND hwnd_;
    QList<QAction*> items_;
    std::vector<QMenuBar*> rows_;
};

LayerMenuBar* BarOf(const Window& w)
{
    return dynamic_cast<LayerMenuBar*>(w.menuBar.data());
}

void EndSessionLater(HWND hwnd)
{
    // Moving between neighbouring popups hides one before the next is shown, so the decision waits
    // for the event loop. A popup open by then means the session goes on, and the membership test
    // lets several queued timers send just one closing message.
    QTimer::singleShot(0, [hwnd] {
        if (QApplication::activePopupWidget() || !InSession().count(hwnd))
            return;
        // Erased before sending, so a menu opened by the handler starts a new session.
        InSession().erase(hwnd);
        SendMenuClosed(hwnd);
    });
}

void Rebuild(Window& w)
{
    LayerMenuBar* bar = BarOf(w);
    if (!bar)
        return;
    bar->rebuildPending = false;
    bar->Clear();
    for (QMenu* m : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        DisposeMenu(*bar, *m);
    QList<QAction*> shown;
    HWND hwnd = w.handle;
    HMENU hMenu = w.menu;
    if (const std::vector<MenuItem>* items = MenuItems(hMenu)) {
        for (std::size_t i = 0; i < items->size(); ++i) {
            const MenuItem& item = (*items)[i];
            if (item.flags & MF_SEPARATOR)
                continue;
            QAction* a = nullptr;
            if (item.submenu) {
                auto* popup = new QMenu(bar);
                popup->installEventFilter(bar);
                // Connected before the binding, so WM_INITMENU comes before the first WM_INITMENUPOPUP.
                QObject::connect(popup, &QMenu::aboutToShow, popup, [hwnd, hMenu] {
                    if (InSession().insert(hwnd).second)
                        SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(hMenu), 0);
                });
                QObject::connect(popup, &QMenu::aboutToHide, popup, [hwnd] { EndSessionLater(hwnd); });
                BindMenu(*popup, item.submenu, hwnd, static_cast<UINT>(i), MenuNotify::Owner,
                    [hwnd](UINT id) { PostCommand(hwnd, id); });
                a = popup->menuAction();
            } else {
                a = new QAction(bar);
                UINT id = item.id;
                QObject::connect(a, &QAction::triggered, a, [hwnd, id] { PostCommand(hwnd, id); });
            }
            a->setText(MenuItemText(item.text.c_str()));
            a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            a->setData(static_cast<int>(i));
            shown.append(a);
        }
    }
    bar->SetItems(shown);
    SyncGeometry(w);
}

// The path of popups from a menu to the item with command id cmd; false when it holds none.
bool PathTo(HMENU menu, UINT cmd, std::vector<std::pair<HMENU, UINT>>& path, int depth = 0)
{
    const std::vector<MenuItem>* items = MenuItems(menu);
    if (!items || depth > 32)
        return false;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const MenuItem& item = (*items)[i];
        // path then holds only the popups leading here, and is empty for an item directly on the
        // bar.
        if (!item.submenu && !(item.flags & MF_SEPARATOR) && item.id == cmd)
            return true;
        if (item.submenu) {
            path.emplace_back(item.submenu, static_cast<UINT>(i));
            if (PathTo(item.submenu, cmd, path, depth + 1))
                return true;
            // Backtracks: this submenu does not lead to cmd, so it must not stay in the path.
            path.pop_back();
        }
    }
    return false;
}

} // namespace

// Lets an accelerator through when the menu lacks its command. Otherwise it sends the messages
// that opening the menu would, so the application can update the item, and then goes by its
// enabled state.
bool MenuAllowsAccelerator(HWND hwnd, UINT cmd)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return false;
    HMENU menu = w->menu;
    std::vector<std::pair<HMENU, UINT>> path;
    if (!IsMenu(menu) || !PathTo(menu, cmd, path))
        return true;
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    for (const auto& [popup, position] : path) {
        // Any of these handlers may destroy the window, so it is checked again before each send
        // and before the final answer.
        if (!IsWindow(hwnd))
            return false;
        SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    }
    if (!IsWindow(hwnd))
        return false;
    // Read after the messages, since handlers may have grayed the item or deleted it; a deleted
    // one gives 0xFFFFFFFF and blocks the accelerator.
    UINT state = GetMenuState(menu, cmd, MF_BYCOMMAND);
    return state != 0xFFFFFFFF && !(state & (MF_GRAYED | MF_DISABLED));
}

bool OpenMenuBar(HWND hwnd)
{
    Window* w = Lookup(hwnd);
    LayerMenuBar* bar = w ? BarOf(*w) : nullptr;
    if (!bar)
        return false;
    for (QMenuBar* row : bar->Rows())
        for (QAction* a : row->actions())
            if (a->isEnabled() && a->menu()) {
                row->setFocus(Qt::MenuBarFocusReason);
                row->setActiveAction(a);
                return true;
            }
    return false;
}

void MenuBarChanged(HMENU hMenu)
{
    for (HWND h : TopLevelWindows()) {
        Window* w = Lookup(h);
        LayerMenuBar* bar = w ? BarOf(*w) : nullptr;
        // Only a change to the bar's own top-level menu counts here. The pending flag merges
        // bursts: five AppendMenu calls in a row cause one rebuild.
        if (!bar || w->menu != hMenu || bar->rebuildPending)
            continue;
        bar->rebuildPending = true;
        // With bar as context the timer is dropped if the bar is deleted, and the window is looked
        // up by handle since it may be gone too.
        QTimer::singleShot(0, bar, [h] {
            if (Window* again = Lookup(h); again && BarOf(*again) && BarOf(*again)->rebuildPending)
                Rebuild(*again);
        });
    }
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    Window* w = Lookup(hWnd);
    if (!w || !w->widget || !IsTopLevel(*w) || (hMenu && !IsMenu(hMenu)))
        return FALSE;
    WatchMenuChanges();
    // The previous menu is not destroyed, so it remains the caller's to reuse or destroy.
    w->menu = hMenu;
    if (!hMenu) {
        if (w->menuBar) {
            w->menuBar->hide();
            // Deletion is deferred because this call may come from a handler running inside the
            // bar's own signal. Clearing the pointer makes BarOf report no bar at once.
            w->menuBar->deleteLater();
            w->menuBar = nullptr;
        }
        SyncGeometry(*w);
        return TRUE;
    }
    if (!w->menuBar) {
        auto* bar = new LayerMenuBar(hWnd, w->widget);
        w->menuBar = bar;
        bar->show();
    }
    Rebuild(*w);
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    return w && IsTopLevel(*w) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hWnd)
{
    Window* w = Lookup(hWnd);
    if (!w || !IsTopLevel(*w))
        return FALSE;
    // Rebuilds at once instead of waiting for the timer that MenuBarChanged may have queued.
    Rebuild(*w);
    return TRUE;
}
