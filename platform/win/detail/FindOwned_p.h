// Looking up the objects the layer keeps in maps of owning pointers by handle.
#pragma once

namespace tlv::win::detail {

// The object map holds for key, null when it holds none.
template<typename Map, typename Key>
auto FindOwned(Map& map, const Key& key) -> decltype(map.begin()->second.get())
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.get();
}

} // namespace tlv::win::detail
