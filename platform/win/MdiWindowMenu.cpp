// The Window menu of an MDI client: a separator and one "&n title" item per visible child, numbered
// from idFirstChild in creation order, the active child checked.
#include "win/detail/Mdi_p.h"

#include "win/Window.h"

#include <QMdiSubWindow>

#include <string>
#include <vector>

namespace tlv::win::detail {
namespace {

// The Window menu lists at most this many children, as the classic system does.
constexpr int kMaxListed = 9;

void RemoveListed(MdiClient& c)
{
    HMENU menu = c.listedIn;
    c.listedIn = nullptr;
    int listed = c.listed;
    c.listed = 0;
    if (!IsMenu(menu) || listed == 0)
        return;
    // Ours are the last `listed` items: the separator and the children.
    int count = GetMenuItemCount(menu);
    for (int i = count - 1; i >= 0 && i >= count - listed; --i)
        DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
}

} // namespace

void UpdateWindowMenu(MdiClient& c)
{
    RemoveListed(c);
    if (!IsMenu(c.windowMenu))
        return;
    std::vector<std::pair<HWND, UINT>> shown;
    for (std::size_t i = 0; i < c.children.size(); ++i) {
        const MdiChild& ch = c.children[i];
        if (IsWindow(ch.hwnd) && ch.sub && !ch.sub->isHidden() && static_cast<int>(shown.size()) < kMaxListed)
            shown.emplace_back(ch.hwnd, c.idFirstChild + static_cast<UINT>(i));
    }
    if (shown.empty())
        return;
    AppendMenu(c.windowMenu, MF_SEPARATOR, 0, nullptr);
    int n = 1;
    for (const auto& [hwnd, id] : shown) {
        std::string text = "&" + std::to_string(n++) + " ";
        int length = GetWindowTextLength(hwnd);
        std::string title(static_cast<std::size_t>(length) + 1, '\0');
        title.resize(static_cast<std::size_t>(GetWindowText(hwnd, title.data(), length + 1)));
        for (char ch : title)
            text += ch == '&' ? std::string("&&") : std::string(1, ch); // a title's & is no mnemonic
        AppendMenu(
            c.windowMenu, MF_STRING | (hwnd == c.active ? MF_CHECKED : MF_UNCHECKED), id, text.c_str());
    }
    c.listedIn = c.windowMenu;
    c.listed = static_cast<int>(shown.size()) + 1;
}

} // namespace tlv::win::detail
