// The items of a control bar (a status bar's panes, a tool bar's buttons), found by index or command.
#pragma once

#include "win/Types.h"

#include <cstddef>
#include <vector>

namespace tlv::afx::detail {

// The item at nIndex, null when nIndex is out of range.
template<typename Item> Item* BarItemAt(std::vector<Item>& items, int nIndex)
{
    return nIndex >= 0 && std::size_t(nIndex) < items.size() ? &items[std::size_t(nIndex)] : nullptr;
}

template<typename Item> const Item* BarItemAt(const std::vector<Item>& items, int nIndex)
{
    return nIndex >= 0 && std::size_t(nIndex) < items.size() ? &items[std::size_t(nIndex)] : nullptr;
}

// The index of the first item with the command nID, -1 when none has it.
template<typename Item> int BarIndexOfCommand(const std::vector<Item>& items, UINT nID)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].nID == nID)
            return int(i);
    return -1;
}

} // namespace tlv::afx::detail
