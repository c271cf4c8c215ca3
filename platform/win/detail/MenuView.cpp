// Binding toolkit menus to the menu model: filling on open after WM_INITMENUPOPUP, WM_MENUSELECT on
// highlight, choosing, and following model changes while a menu is shown.
#include "win/detail/MenuView_p.h"

#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Window.h"
#include "win/detail/MenuBar_p.h"
#include "win/detail/Menu_p.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <vector>

namespace tlv::win::detail {
namespace {

// Ties QMenu objects to HMENU models, so that a menu shows the model's items as they are when it
// opens. BindMenu records the pair and connects the signals; on opening, the owner gets
// WM_INITMENUPOPUP first and Fill then builds the actions. Each non-separator action carries its
// item's position as data, through which highlighting finds the item in the model again. Model
// changes arrive through one hook, which refreshes visible bound menus and passes the change on to
// the menu bar code.
void ApplyState(QAction& a, const MenuItem& item)
{
    a.setText(MenuItemText(item.text.c_str()));
    a.setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    // The toolkit toggles a checkable action itself when it is chosen; the next fill or refresh
    // sets the model's state again.
    a.setCheckable(item.flags & MF_CHECKED);
    a.setChecked(item.flags & MF_CHECKED);
}

void DeleteSubmenus(QMenu& menu)
{
    // QMenu::clear does not delete submenus, so they are disposed of separately. findChildren
    // returns its own list, which stays usable while the menu changes.
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        DisposeMenu(menu, *sub);
}

// Shared by the signal handlers, the hover filter and the binding list, so it lives as long as the
// last of them.
struct BoundMenu {
    HMENU hMenu;
    HWND owner;
    MenuNotify notify;
    MenuCommand onCommand;
};

struct Binding {
    // Turns null when the menu is destroyed, which marks the entry for removal at the next
    // pruning.
    QPointer<QMenu> menu;
    std::shared_ptr<BoundMenu> bound;
};

std::vector<Binding>& Bindings()
{
    static std::vector<Binding> bindings;
    return bindings;
}

void Fill(QMenu& menu, const BoundMenu& b)
{
    DeleteSubmenus(menu);
    // Clearing comes before the lookup, so a menu whose HMENU is no longer live ends up empty.
    menu.clear();
    const std::vector<MenuItem>* items = MenuItems(b.hMenu);
    if (!items)
        return;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const MenuItem& item = (*items)[i];
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (item.submenu) {
            // The parent makes the submenu findable for DeleteSubmenus and deletes it along with
            // the menu.
            auto* sub = new QMenu(&menu);
            // OnShow keeps this from recursing: a submenu is filled only when it opens. Its index
            // i becomes the position in its WM_INITMENUPOPUP.
            BindMenu(
                *sub, item.submenu, b.owner, static_cast<UINT>(i), b.notify, b.onCommand, MenuFill::OnShow);
            a = menu.addMenu(sub);
        } else {
            a = menu.addAction(QString());
            UINT id = item.id;
            MenuCommand onCommand = b.onCommand;
            QObject::connect(a, &QAction::triggered, a, [onCommand, id] {
                // Calling an empty std::function would throw, so without a callback a choice does
                // nothing.
                if (onCommand)
                    onCommand(id);
            });
        }
        // Separators skip this line, so their data stays invalid and the highlight handlers pass
        // over them.
        a->setData(static_cast<int>(i));
        ApplyState(*a, item);
    }
}

// Brings a shown menu up to date with its model: states in place when the items are the same kinds,
// a refill otherwise.
void Refresh(QMenu& menu, const BoundMenu& b)
{
    const std::vector<MenuItem>* items = MenuItems(b.hMenu);
    if (!items)
        return;
    QList<QAction*> actions = menu.actions();
    bool same = actions.size() == static_cast<qsizetype>(items->size());
    for (qsizetype i = 0; same && i < actions.size(); ++i) {
        const MenuItem& item = (*items)[static_cast<std::size_t>(i)];
        // A changed check mark keeps the kinds equal and is applied in place, which leaves open
        // submenus alone. A command that became a submenu, or a different item count, forces a
        // refill.
        same = actions[i]->isSeparator() == bool(item.flags & MF_SEPARATOR)
            && (actions[i]->menu() != nullptr) == (item.submenu != nullptr);
    }
    if (!same) {
        Fill(menu, b);
        return;
    }
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (!actions[i]->isSeparator())
            ApplyState(*actions[i], (*items)[static_cast<std::size_t>(i)]);
}

// The toolkit highlights no disabled items, but the classic menu does, and status bars show the
// prompt of a grayed command: mouse moves over a disabled item report it as highlighted.
class DisabledHover : public QObject {
public:
    DisabledHover(QMenu& menu, std::shared_ptr<BoundMenu> bound)
        : QObject(&menu)
        , bound_(std::move(bound))
    {
        menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || e->type() != QEvent::MouseMove)
            return false;
        QAction* a = menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        // Reports an item once while the pointer stays on it; leaving and coming back reports it
        // again. Enabled items are left to the hovered signal.
        if (a && a != last_ && !a->isEnabled() && !a->isSeparator() && a->data().isValid())
            SendMenuSelect(bound_->owner, bound_->hMenu, a->data().toInt());
        last_ = a;
        // The event is never consumed, so the menu still does its own mouse handling.
        return false;
    }

private:
    std::shared_ptr<BoundMenu> bound_;
    QPointer<QAction> last_;
};

} // namespace

void DisposeMenu(QWidget& holder, QMenu& sub)
{
    // Taken out at once because the object lives on until the event loop runs, while Fill adds the
    // new items straight away.
    holder.removeAction(sub.menuAction());
    sub.hide();
    sub.deleteLater();
}

QString MenuItemText(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

void SendMenuSelect(HWND owner, HMENU hMenu, int index)
{
    const std::vector<MenuItem>* items = MenuItems(hMenu);
    // The index comes from an action made earlier, and the model may have shrunk since.
    if (!items || index < 0 || static_cast<std::size_t>(index) >= items->size())
        return;
    const MenuItem& item = (*items)[static_cast<std::size_t>(index)];
    UINT flags = (item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP)) | MF_HILITE;
    // A submenu is reported by position, a command by id: a submenu in third place sends 2.
    UINT id = item.submenu ? static_cast<UINT>(index) : item.id;
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(hMenu));
}

void SendMenuClosed(HWND owner)
{
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
}

void WatchMenuChanges()
{
    // Installed again on every use, so that it is in place whenever a menu is shown even if someone
    // else borrowed the model's one hook meanwhile.
    SetMenuChangeHook([](HMENU changed) {
        std::erase_if(Bindings(), [](const Binding& b) { return !b.menu; });
        // Walks a copy, because Refresh can refill a menu, and binding its submenus erases from
        // and appends to Bindings(). Hidden OnShow menus are skipped, as they are filled on their
        // next opening.
        for (const Binding& b : std::vector<Binding>(Bindings()))
            if (b.bound->hMenu == changed && b.menu && b.menu->isVisible())
                Refresh(*b.menu, *b.bound);
        MenuBarChanged(changed);
    });
}

void BindMenu(QMenu& menu, HMENU hMenu, HWND owner, UINT position, MenuNotify notify, MenuCommand onCommand,
    MenuFill fill)
{
    // Bind a given QMenu once: each call adds another list entry and further connections, which
    // last as long as the menu.
    WatchMenuChanges();
    auto bound = std::make_shared<BoundMenu>(BoundMenu { hMenu, owner, notify, std::move(onCommand) });
    std::erase_if(Bindings(), [](const Binding& b) { return !b.menu; });
    Bindings().push_back(Binding { &menu, bound });
    QPointer<QMenu> guard(&menu);
    auto open = [guard, bound, position] {
        // Sent before Fill so that changes the owner makes to the items in its handler show in
        // this opening.
        if (bound->notify == MenuNotify::Owner)
            SendMessage(bound->owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bound->hMenu),
                MAKELPARAM(position, 0));
        // The handler may have destroyed the menu while the message was being processed.
        if (guard)
            Fill(*guard, *bound);
    };
    // With Now there is no connection to aboutToShow, so later openings do not fill the menu
    // again.
    if (fill == MenuFill::Now)
        open();
    else
        QObject::connect(&menu, &QMenu::aboutToShow, &menu, open);
    if (notify == MenuNotify::Owner)
        new DisabledHover(menu, bound); // owned by the menu
    QObject::connect(&menu, &QMenu::hovered, &menu, [bound](QAction* a) {
        if (bound->notify == MenuNotify::Owner && a && a->data().isValid())
            SendMenuSelect(bound->owner, bound->hMenu, a->data().toInt());
    });
}

} // namespace tlv::win::detail
